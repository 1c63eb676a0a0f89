// A restaurant's floor: tables that waiters move from free to occupied to billed, the kitchen's
// tickets that only ever move forward, and net sales by floor area. Only shops of the restaurant
// sector with the module on reach these calls; back-office members and cashiers who bill do.
#include <algorithm>
#include <cmath>
#include <map>

#include "secrets.hpp"
#include "shop_floor_routes.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Each statement is IF NOT EXISTS, so the whole text can run again on a database that already has
// the tables. The unique index on sale_id skips nulls: one sale gets at most one ticket, while
// tickets without a sale are unlimited. Move times sit in their own table, keyed by table id, so a
// table that has never moved simply has no row there.
const char* const kFloorSchema = R"SQL(
CREATE TABLE IF NOT EXISTS restaurant_tables(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, branch_id TEXT, name TEXT NOT NULL, area TEXT,
  seats INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'FREE', sort_order INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS restaurant_tables_org ON restaurant_tables(org_id);
CREATE TABLE IF NOT EXISTS restaurant_table_moves(table_id TEXT PRIMARY KEY, at_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS restaurant_tickets(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, branch_id TEXT, status TEXT NOT NULL, table_id TEXT, table_name TEXT,
  round_number INTEGER NOT NULL, channel TEXT NOT NULL, items_json TEXT NOT NULL, sale_id TEXT, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS restaurant_tickets_org ON restaurant_tickets(org_id, created_ms);
CREATE UNIQUE INDEX IF NOT EXISTS restaurant_tickets_sale ON restaurant_tickets(sale_id) WHERE sale_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS deliveries(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, branch_id TEXT, data TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS deliveries_org ON deliveries(org_id, created_ms);
CREATE TABLE IF NOT EXISTS floor_test_settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL";

// Used only to check input. Its order carries no meaning, since a table may go from any of these
// to any other.
const std::vector<std::string> kTableStatuses = {"FREE", "OCCUPIED", "RESERVED", "BILLED"};
// The order is the rule here: patch_ticket compares positions in this list to tell forward from
// back, so a new status must be placed where it falls in the kitchen's work.
const std::vector<std::string> kTicketStatuses = {"NEW", "PREPARING", "READY", "SERVED"};
constexpr int64_t kDayMs = 86'400'000;
// Counts the lines kept, not the lines sent. Whatever follows the 200th kept line is left out
// without an error.
constexpr size_t kMaxTicketLines = 200;

// Parses without throwing: malformed text gives a null value, so callers check for the array or
// object they need instead of catching an exception.
Json parsed(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    return value.is_discarded() ? Json() : value;
}

// The business type is checked first and rules out everything but SHOPKEEPER and SERVICE. After
// that either source is enough: the shop_sector column, or RESTAURANT anywhere in the settings
// list. A SHOPKEEPER with another sector but settings of {"shop":{"businessTypes":["RESTAURANT"]}}
// therefore passes.
bool is_restaurant(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT business_type, shop_sector, settings FROM organizations WHERE id = ?", {org_id});
    if (!row) return false;
    const std::string type = row->text(0);
    if (type != "SHOPKEEPER" && type != "SERVICE") return false;
    if (row->text(1) == "RESTAURANT") return true;
    // Kept in a variable: a reference into the parsed temporary would dangle.
    const Json settings = parsed(row->text(2));
    const Json& sectors = member(member(settings, "shop"), "businessTypes");
    return sectors.is_array() && std::find(sectors.begin(), sectors.end(), Json("RESTAURANT")) != sectors.end();
}

// The restaurant's members who may work the floor: the back office, and cashiers who bill.
ShopCaller require_floor(Call& call, const char* module, const char* module_name) {
    // Must come first, as the later checks all use the organization it resolves. The sector is
    // tested before the module, so a shop that is no restaurant gets FORBIDDEN even when the
    // module is also off.
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    if (!is_restaurant(call.db(), caller.org.org_id))
        throw ApiFailure{403, "FORBIDDEN", "Restaurant tables are only for restaurants"};
    if (!module_on(call.db(), caller.org.org_id, module))
        throw ApiFailure{403, "MODULE_DISABLED", std::string(module_name) + " module is not enabled for this organization."};
    // The canBill flag is looked up for cashiers alone; other roles that got through require_shop
    // need no staff record here.
    if (caller.org.role == "CASHIER" && !staff_self(call.db(), caller.org).flag("canBill"))
        throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    // Runs after the checks, so a refused call never touches the schema, and before returning, so
    // handlers can query the floor tables straight away.
    ensure_floor_tables(call.db());
    return caller;
}

// A missing branch on either side counts as a match. A caller tied to branch b1 sees rows of b1
// and rows with no branch, but not those of b2; a caller with no branch sees them all.
bool in_branch(const ShopCaller& caller, const std::optional<std::string>& branch) {
    return !caller.branch || !branch || *branch == *caller.branch;
}

// Reads by position, so it depends on the column order in kTableColumns. Column 6, the branch, is
// there for the in_branch check and is not sent.
Json table_json(const Row& r) {
    return {{"id", r.text(0)},   {"name", r.text(1)},
            {"area", r.is_null(2) ? Json() : Json(r.text(2))},
            {"seats", r.integer(3)}, {"status", r.text(4)}, {"sortOrder", r.integer(5)}};
}

// When a table last changed status: a bill made before that (pushed late by a device that was
// offline) leaves the floor as the waiters have since set it.
void note_table_move(Database& db, const std::string& table_id, int64_t at_ms) {
    // MAX keeps the later time whatever order the writes arrive in: with 2000 stored, a write of
    // 1500 leaves 2000. The stored time can never go backwards.
    db.run("INSERT INTO restaurant_table_moves(table_id, at_ms) VALUES(?, ?) "
           "ON CONFLICT(table_id) DO UPDATE SET at_ms = MAX(at_ms, excluded.at_ms)",
           {table_id, at_ms});
}

// table_json and the in_branch checks read these by index. Add new columns at the end, or renumber
// every reader.
const char* const kTableColumns = "id, name, area, seats, status, sort_order, branch_id";

Reply list_tables(Call& call) {
    const ShopCaller caller = require_floor(call, "restaurant_tables", "Restaurant tables");
    Json list = Json::array();
    for (const auto& r : call.db().rows(std::string("SELECT ") + kTableColumns +
                                            " FROM restaurant_tables WHERE org_id = ? ORDER BY rowid",
                                        {caller.org.org_id}))
        if (in_branch(caller, r.optional_text(6))) list.push_back(table_json(r));
    return Reply::data(list_answer(call.db(), std::move(list), "tables"));
}

Reply patch_table(Call& call) {
    const ShopCaller caller = require_floor(call, "restaurant_tables", "Restaurant tables");
    // A missing status turns into empty text, which is not in the list, so it gets the same 400 as
    // a wrong one.
    const std::string status = field_text(call.body(), "status").value_or("");
    if (std::find(kTableStatuses.begin(), kTableStatuses.end(), status) == kTableStatuses.end())
        throw ApiFailure{400, "VALIDATION_ERROR", "Status must be FREE, OCCUPIED, RESERVED or BILLED"};
    auto row = call.db().row(std::string("SELECT ") + kTableColumns + " FROM restaurant_tables WHERE id = ? AND org_id = ?",
                             {call.params.at(0), caller.org.org_id});
    // A table of another branch answers exactly like one that does not exist, so the reply does
    // not reveal it.
    if (!row || !in_branch(caller, row->optional_text(6))) throw ApiFailure{404, "NOT_FOUND", "Table not found"};
    call.db().run("UPDATE restaurant_tables SET status = ? WHERE id = ?", {status, call.params.at(0)});
    // Stamped with the server's clock. settle_bill_table compares bills with this time, so without
    // it a bill made before the waiter's change could set the table back to BILLED.
    note_table_move(call.db(), call.params.at(0), call.service.now_ms());
    // The row was read before the update and still holds the old status, hence the overwrite on
    // the next line.
    Json answer = table_json(*row);
    answer["status"] = status;
    return Reply::data(answer);
}

// Reads by position from kTicketColumns. The items go out as a real array, not as text, and stored
// text that is not an array becomes an empty one, so clients can loop over it without a check.
Json ticket_json(const Row& r) {
    return {{"id", r.text(0)},
            {"status", r.text(1)},
            {"tableName", r.is_null(2) ? Json() : Json(r.text(2))},
            {"roundNumber", r.integer(3)},
            {"channel", r.text(4)},
            {"createdAt", sync_iso_time(r.integer(5))},
            {"itemsJson", parsed(r.text(6)).is_array() ? parsed(r.text(6)) : Json::array()}};
}

// ticket_json reads indexes 0 to 6 and the branch checks read index 7, so the order must not
// change without them.
const char* const kTicketColumns = "id, status, table_name, round_number, channel, created_ms, items_json, branch_id";

// The queue: every ticket not yet served, and those served since the start of the day.
Reply list_tickets(Call& call) {
    const ShopCaller caller = require_floor(call, "restaurant_kitchen", "Kitchen");
    // The day test is on created_ms, not on the time of serving: a ticket fired at 23:50 and
    // served at 00:10 leaves the list as soon as it is SERVED, while an unserved one stays however
    // old it is.
    const int64_t day = ist_day_start(call.service.now_ms());
    Json list = Json::array();
    for (const auto& r : call.db().rows(std::string("SELECT ") + kTicketColumns +
                                            " FROM restaurant_tickets WHERE org_id = ? AND (status <> 'SERVED' OR created_ms >= ?) "
                                            "ORDER BY created_ms, rowid",
                                        {caller.org.org_id, day}))
        if (in_branch(caller, r.optional_text(7))) list.push_back(ticket_json(r));
    return Reply::data(list_answer(call.db(), std::move(list), "tickets"));
}

Reply patch_ticket(Call& call) {
    const ShopCaller caller = require_floor(call, "restaurant_kitchen", "Kitchen");
    const std::string status = field_text(call.body(), "status").value_or("");
    const auto to = std::find(kTicketStatuses.begin(), kTicketStatuses.end(), status);
    if (to == kTicketStatuses.end()) throw ApiFailure{400, "VALIDATION_ERROR", "Status must be NEW, PREPARING, READY or SERVED"};
    // The read, the comparison and the update belong to one transaction, so the move is judged
    // against the status it replaces.
    Transaction tx(call.db());
    auto row = call.db().row(std::string("SELECT ") + kTicketColumns + " FROM restaurant_tickets WHERE id = ? AND org_id = ?",
                             {call.params.at(0), caller.org.org_id});
    if (!row || !in_branch(caller, row->optional_text(7))) throw ApiFailure{404, "NOT_FOUND", "Ticket not found"};
    // Positions run from NEW at 0 to SERVED at 3. NEW to SERVED (0 to 3) is allowed and skips the
    // steps between; READY to PREPARING (2 to 1) is a conflict. A stored status outside the list
    // lands past SERVED, so every move from it is refused.
    const auto from = std::find(kTicketStatuses.begin(), kTicketStatuses.end(), row->text(1));
    // Two cooks tapping the same button is one move; a step back would undo someone's work.
    if (to < from) throw ApiFailure{409, "CONFLICT", "This ticket is already " + row->text(1) + "; tickets only move forward"};
    if (to > from) call.db().run("UPDATE restaurant_tickets SET status = ? WHERE id = ?", {status, call.params.at(0)});
    tx.commit();
    // Built from the row as it was before the update, so the new status is put in by hand.
    Json answer = ticket_json(*row);
    answer["status"] = status;
    return Reply::data(answer);
}

// Bills linked to a table in the range, by the table's area; orders are the kitchen tickets of
// those tables in the same range. Net is the bill total without its tax.
Reply area_report(Call& call) {
    const ShopCaller caller = require_floor(call, "restaurant_tables", "Restaurant tables");
    const auto from = time_ms(Json(param(call, "from").value_or("")));
    const auto to = time_ms(Json(param(call, "to").value_or("")));
    // Both ends belong to the range, so equal from and to are accepted and cover that single
    // instant.
    if (!from || !to || *to < *from) throw ApiFailure{400, "VALIDATION_ERROR", "Choose a valid date range"};
    // Maps each table to the area it has now, so moving a table to another area also moves its
    // past bills in the report. A null or blank area counts as Main floor, together with tables
    // that carry that very name.
    std::map<std::string, std::string> area_of;
    for (const auto& r : call.db().rows("SELECT id, COALESCE(NULLIF(TRIM(area), ''), 'Main floor') FROM restaurant_tables WHERE org_id = ?",
                                        {caller.org.org_id}))
        area_of[r.text(0)] = r.text(1);
    struct Figures {
        int64_t orders = 0, sales = 0, net = 0;
    };
    // Keeps areas in the order they first turn up, which the map alone would lose by sorting them
    // by name. Areas with bills come first, then those that have only tickets.
    std::vector<std::string> order;
    std::map<std::string, Figures> by_area;
    // Creates an area's figures on first use and records its place in the order once. The returned
    // reference stays valid while other areas are added, because std::map does not move its
    // entries.
    auto figures = [&](const std::string& area) -> Figures& {
        if (!by_area.count(area)) order.push_back(area);
        return by_area[area];
    };
    for (const auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        const std::string table = id_of(member(sale, "tableId"));
        if (table.empty() || !area_of.count(table) || !sale_visible(call, caller, sale)) continue;
        // A sale with no status counts as completed. Voided, deleted and draft bills, and those
        // with a deletion time, add neither to the count nor to the net.
        const std::string status = field_text(sale, "status").value_or("COMPLETED");
        if (status == "VOID" || status == "DELETED" || status == "DRAFT" || field_text(sale, "deletedAt")) continue;
        const auto at = time_ms(member(sale, "createdAt"));
        if (!at || *at < *from || *at > *to) continue;
        Figures& f = figures(area_of[table]);
        f.sales += 1;
        const int64_t total = std::stoll(sale_total_paise(sale));
        // Tax in paise is preferred; the rupee figure is the fallback. It is rounded rather than
        // cut off because 0.29 * 100 comes out just under 29 in floating point. With a total of
        // 10500 paise and 5 rupees of tax, the net is 10500 - 500 = 10000.
        const int64_t gst = paise_text(member(sale, "gstPaise")).is_string() ? std::stoll(paise_text(member(sale, "gstPaise")).get<std::string>())
                                                                             : std::llround(field_number(sale, "gstRupees").value_or(0) * 100);
        f.net += total - gst;
    }
    // Tickets without a table are left out, as they belong to no area. An area with tickets but no
    // bills still gets a row, with zero sales and zero net.
    for (const auto& r : call.db().rows("SELECT table_id FROM restaurant_tickets WHERE org_id = ? AND table_id IS NOT NULL "
                                        "AND created_ms BETWEEN ? AND ?",
                                        {caller.org.org_id, *from, *to}))
        if (area_of.count(r.text(0))) figures(area_of[r.text(0)]).orders += 1;
    Json rows = Json::array();
    for (const auto& area : order) {
        const Figures& f = by_area[area];
        rows.push_back({{"area", area}, {"orderCount", f.orders}, {"saleCount", f.sales}, {"netSalesPaise", std::to_string(f.net)}});
    }
    return Reply::data(list_answer(call.db(), std::move(rows), "rows"));
}

// A new ticket: the round is the table's next one today (takeaways count among themselves).
Json insert_ticket(Database& db, const std::string& org, const std::optional<std::string>& branch, const std::string& channel,
                   const std::optional<std::string>& table_id, const Json& items, const std::optional<std::string>& sale_id,
                   int64_t now_ms, const std::string& status = "NEW") {
    // Stays empty when no table is given or when the id is unknown to this organization.
    // Everything below tests the name, not the id, so a ticket for an unknown table is stored and
    // numbered as a takeaway.
    std::optional<std::string> table_name;
    if (table_id)
        if (auto t = db.row("SELECT name FROM restaurant_tables WHERE id = ? AND org_id = ?", {*table_id, org})) table_name = t->text(0);
    // The day comes from the now_ms passed in, so a ticket dated in the past is numbered from the
    // start of its own day.
    const int64_t day = ist_day_start(now_ms);
    // Counts the tickets already there, and the new one takes the next number: two earlier today
    // make this round 3. Takeaways share one count across the organization.
    auto round = table_name ? db.row("SELECT COUNT(*) FROM restaurant_tickets WHERE org_id = ? AND table_id = ? AND created_ms >= ?",
                                     {org, *table_id, day})
                            : db.row("SELECT COUNT(*) FROM restaurant_tickets WHERE org_id = ? AND table_id IS NULL AND created_ms >= ?",
                                     {org, day});
    const std::string id = secrets::random_uuid();
    // The table id and name are stored together or are both null. The name is a copy, so renaming
    // the table later leaves old tickets as they were printed.
    db.run("INSERT INTO restaurant_tickets(id, org_id, branch_id, status, table_id, table_name, round_number, channel, items_json, "
           "sale_id, created_ms) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
           {id, org, branch, status, table_name ? table_id : std::nullopt, table_name, round->integer(0) + 1, channel, items.dump(),
            sale_id, now_ms});
    return {{"id", id}, {"tableName", table_name ? Json(*table_name) : Json()}, {"roundNumber", round->integer(0) + 1}};
}

// Turns loose input into the stored line format. Anything but an array gives an empty result, and
// lines without a name are skipped, so callers must check for empty before making a ticket.
Json ticket_lines(const Json& lines) {
    Json items = Json::array();
    if (!lines.is_array()) return items;
    for (const auto& line : lines) {
        if (items.size() >= kMaxTicketLines) break;
        const auto name = field_text(line, "name");
        if (!name) continue;
        // Takes quantity, then qty, then 1. So 2.0 is stored as 2 and 1.5 stays 1.5; the 1e12
        // limit below keeps the cast well inside int64_t.
        const double qty = field_number(line, "quantity").value_or(field_number(line, "qty").value_or(1));
        // Whole counts stay whole numbers on the wire ("2", not "2.0").
        const Json quantity = qty == std::floor(qty) && std::abs(qty) < 1e12 ? Json(static_cast<int64_t>(qty)) : Json(qty);
        items.push_back({{"quantity", quantity}, {"name", *name}, {"notes", text_or_null(line, "notes")}});
    }
    return items;
}

// POST /_test/restaurant/tickets {orgId?, channel?, tableId?, items [{quantity, name, notes}]}
Reply fire_test_ticket(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    // This call does not go through require_floor, which creates the tables for the others.
    ensure_floor_tables(call.db());
    const Json items = ticket_lines(member(body, "items"));
    if (items.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "A ticket needs at least one line"};
    // With no sale id the unique index does not apply, so sending the same body twice makes two
    // tickets, with rising round numbers.
    const Json made = insert_ticket(call.db(), org, field_text(body, "branchId"), field_text(body, "channel").value_or("DIRECT"),
                                    field_text(body, "tableId"), items, std::nullopt, call.service.now_ms());
    return Reply::data(made, 201);
}

// PUT /_test/floor/list-shape {shape: "bare" | "wrapped"}
Reply put_list_shape(Call& call) {
    const std::string shape = field_text(call.body(), "shape").value_or("");
    if (shape != "bare" && shape != "wrapped") throw ApiFailure{400, "VALIDATION_ERROR", "Shape is bare or wrapped"};
    ensure_floor_tables(call.db());
    // One row holds the setting for the whole database, so it changes list_answer for every
    // organization until it is set again.
    call.db().run("INSERT INTO floor_test_settings(name, value) VALUES('listShape', ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                  {shape});
    return Reply::data({{"shape", shape}});
}

}  // namespace

bool is_restaurant_shop(Database& db, const std::string& org_id) { return is_restaurant(db, org_id); }

// Cheap to repeat, but it only creates what is absent. A column added to kFloorSchema will not
// reach a database where the table already exists.
void ensure_floor_tables(Database& db) { db.exec(kFloorSchema); }

// Either place can switch a module on, and a false in one does not cancel a true in the other.
// Only a JSON true counts; the text "true" or the number 1 does not.
bool module_on(Database& db, const std::string& org_id, const std::string& key) {
    auto row = db.row("SELECT enabled_modules, settings FROM organizations WHERE id = ?", {org_id});
    if (!row) return false;
    return member(parsed(row->text(0)), key.c_str()) == true || member(member(parsed(row->text(1)), "modules"), key.c_str()) == true;
}

// Wraps the list under its key, as in {"tables": [...]}, unless the stored shape is bare. With no
// setting stored, the answer is wrapped.
Json list_answer(Database& db, Json list, const char* key) {
    ensure_floor_tables(db);
    auto row = db.row("SELECT value FROM floor_test_settings WHERE name = 'listShape'");
    if (row && row->text(0) == "bare") return list;
    return Json{{key, std::move(list)}};
}

// The join finds a row only for a member linked to a staff record. Without one the default
// StaffSelf is returned, with no error, so callers must be ready for it.
StaffSelf staff_self(Database& db, const OrgContext& org) {
    StaffSelf self;
    auto row = db.row("SELECT s.id, s.access FROM members m JOIN staff s ON s.id = m.staff_id WHERE m.org_id = ? AND m.user_id = ?",
                      {org.org_id, org.who.user_id});
    if (!row) return self;
    self.staff_id = row->text(0);
    const Json access = parsed(row->text(1));
    // Access that is missing, malformed or not an object leaves the default in place.
    if (access.is_object()) self.access = access;
    return self;
}

// Turns a bill into a kitchen ticket, or quietly does nothing when the shop, the module or the
// bill does not call for one, so the bill itself is not refused over it.
void fire_bill_ticket(Database& db, const std::string& org_id, const Json& sale, int64_t now_ms) {
    if (!is_restaurant(db, org_id) || !module_on(db, org_id, "restaurant_kitchen")) return;
    ensure_floor_tables(db);
    const std::string sale_id = id_of(member(sale, "id"));
    // Makes the call repeatable: a sale that arrives again finds its ticket and stops here,
    // instead of running into the unique index on sale_id.
    if (sale_id.empty() || db.row("SELECT 1 FROM restaurant_tickets WHERE sale_id = ?", {sale_id})) return;
    const Json items = ticket_lines(Json(sale_items(sale)));
    if (items.empty()) return;
    // The ticket takes the current time, not the bill's, so a bill that arrives late joins today's
    // queue and today's round count.
    insert_ticket(db, org_id, field_text(sale, "branchId"), "DIRECT", field_text(sale, "tableId"), items, sale_id, now_ms);
}

// The same branch rule as in_branch, with the bill's branch in place of the caller's: a table or a
// bill without a branch fits either way.
bool bill_table_known(Database& db, const std::string& org_id, const std::string& table_id, const std::optional<std::string>& branch) {
    ensure_floor_tables(db);
    auto row = db.row("SELECT branch_id FROM restaurant_tables WHERE id = ? AND org_id = ?", {table_id, org_id});
    if (!row) return false;
    const auto table_branch = row->optional_text(0);
    return !table_branch || !branch || *table_branch == *branch;
}

// Changes the caller's sale in place. A table id that is empty, unknown or of another branch is
// erased, so the bill is kept but no longer points at a table.
void settle_bill_table(Database& db, const std::string& org_id, Json& sale) {
    if (!sale.is_object() || !sale.contains("tableId")) return;
    const std::string table = id_of(member(sale, "tableId"));
    if (table.empty() || !bill_table_known(db, org_id, table, field_text(sale, "branchId"))) {
        sale.erase("tableId");
        return;
    }
    sale["tableId"] = table;
    const auto billed_at = time_ms(member(sale, "createdAt"));
    auto moved = db.row("SELECT at_ms FROM restaurant_table_moves WHERE table_id = ?", {table});
    // With a last move at 2000, a bill created at 1500 keeps its table link but leaves the status
    // alone; one created at 2000 or later sets BILLED. A bill with no readable creation time never
    // moves the table.
    if (!billed_at || (moved && moved->integer(0) > *billed_at)) return;
    db.run("UPDATE restaurant_tables SET status = 'BILLED' WHERE id = ? AND org_id = ?", {table, org_id});
    // Records the bill's own time, not the time of arrival, so a waiter's change made after the
    // bill but before it arrived would still have won above.
    note_table_move(db, table, *billed_at);
}

void seed_floor_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms) {
    const Json& demo = member(org_seed, "floorDemo");
    if (!demo.is_object()) return;
    ensure_floor_tables(db);
    // The tables stand as seeded now: the demo's week of bills behind them moves none.
    for (const auto& t : member(demo, "tables")) {
        // A plain insert: seeding the same table ids a second time violates the primary key, so
        // this is meant for a database that does not hold them yet.
        db.run("INSERT INTO restaurant_tables(id, org_id, branch_id, name, area, seats, status, sort_order) VALUES(?,?,?,?,?,?,?,?)",
               {t.value("id", ""), org_id, field_text(t, "branchId"), t.value("name", ""), field_text(t, "area"),
                t.value("seats", int64_t{0}), t.value("status", "FREE"), t.value("sortOrder", int64_t{0})});
        note_table_move(db, t.value("id", ""), now_ms);
    }
    // Tickets must follow the tables, because insert_ticket looks up the table's name and would
    // otherwise store them as takeaways. Their order in the seed also decides the round numbers.
    for (const auto& k : member(demo, "tickets"))
        insert_ticket(db, org_id, field_text(k, "branchId"), k.value("channel", "DIRECT"), field_text(k, "tableId"),
                      ticket_lines(member(k, "items")), std::nullopt, now_ms - k.value("minutesAgo", int64_t{0}) * 60'000,
                      k.value("status", "NEW"));
    for (const auto& d : member(demo, "deliveries")) {
        // A copy, so the relative keys can be removed from what is stored while d still has them
        // for the reads below.
        Json data = d;
        const int64_t created = now_ms - d.value("minutesAgo", int64_t{0}) * 60'000;
        data.erase("minutesAgo");
        for (const char* key : {"scheduledInDays", "dispatchedDaysAgo"}) data.erase(key);
        // Counted in whole days from the start of today, plus 6 h 30 min: 0 means today, 1 means
        // 24 hours later. The key is optional, and without it scheduledAt is left as the seed has
        // it.
        if (d.contains("scheduledInDays"))
            data["scheduledAt"] = sync_iso_time(ist_day_start(now_ms) + d.value("scheduledInDays", int64_t{0}) * kDayMs + 6 * 3'600'000 + 30 * 60'000);
        // Taken from the same value as the created_ms column, so the document and the column
        // agree.
        data["createdAt"] = sync_iso_time(created);
        db.run("INSERT INTO deliveries(id, org_id, branch_id, data, created_ms) VALUES(?,?,?,?,?)",
               {d.value("id", ""), org_id, field_text(d, "branchId"), data.dump(), created});
    }
}

// The group in the two PATCH paths captures one path segment, which the handlers read as
// call.params.at(0).
void add_shop_floor_routes(Router& router) {
    router.add("GET", "/api/v1/restaurant/tables", list_tables);
    router.add("PATCH", "/api/v1/restaurant/tables/([^/]+)", patch_table);
    router.add("GET", "/api/v1/restaurant/kot", list_tickets);
    router.add("PATCH", "/api/v1/restaurant/kot/([^/]+)", patch_ticket);
    router.add("GET", "/api/v1/restaurant/reports/area", area_report);
    add_shop_delivery_routes(router);
}

// Separate from add_shop_floor_routes, so a router has these control calls only if this function
// is called on it as well.
void add_shop_floor_test_routes(Router& router) {
    router.add("POST", "/_test/restaurant/tickets", fire_test_ticket);
    router.add("PUT", "/_test/floor/list-shape", put_list_shape);
    add_shop_delivery_test_routes(router);
}

}  // namespace kx::cloud::shop
