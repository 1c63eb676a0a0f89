// Pushed changes: each item is applied at most once per client identifier (the unique index on
// sync_pushed decides), inside its own savepoint so one refused item never undoes the others.
#include <cmath>
#include <set>

#include "books_ledger.hpp"
#include "checkout_benefits.hpp"
#include "inventory_events.hpp"
#include "shop_credit.hpp"
#include "shop_floor_routes.hpp"
#include "exact_numbers.hpp"
#include "purchase_posting.hpp"
#include "shop_attendance.hpp"
#include "shop_records.hpp"
#include "reply.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

constexpr size_t kMaxPushItems = 200;
constexpr size_t kMaxClientIdLength = 100;
constexpr const char* kRetailStoreCode = "RTL";

// A refusal of one item: its result carries the code and message, the rest of the push goes on.
struct RowRefusal {
    std::string code;
    std::string message;
};

struct Applied {
    std::optional<std::string> bill_number;
    std::set<std::string> inventory_ids;
    // The branch the change's record belongs to (none: the whole shop's).
    std::optional<std::string> branch;
};

std::optional<std::string> branch_of(const nlohmann::json& record) {
    return shop::field_text(record, "branchId");
}

std::string text_of(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const nlohmann::json& object, const char* key, double fallback = 0) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
            return fallback;
        }
    }
    return fallback;
}

std::string format_bill_number(const std::string& code, const std::string& fiscal_year, int64_t sequence) {
    std::string seq = std::to_string(std::max<int64_t>(1, sequence));
    while (seq.size() < 4) seq.insert(seq.begin(), '0');
    const size_t room = std::max<size_t>(1, 16 - std::min<size_t>(15, fiscal_year.size() + seq.size() + 2));
    const std::string store = (code.empty() ? std::string("Z") : code).substr(0, std::min<size_t>(4, room));
    return store + "/" + fiscal_year + "/" + seq;
}

std::string series_code(Database& db, const std::string& org_id, bool retail) {
    return retail ? kRetailStoreCode : sync_store_code(db, org_id);
}

// The owner's chosen number: refused when a bill already carries it; the series then goes on
// after the larger of the two, so no later bill is given a number twice.
std::string chosen_bill_number(SyncContext& ctx, bool retail, int64_t sequence) {
    const std::string series = retail ? "RETAIL" : "TAX";
    const std::string fy = sync_fiscal_year(ctx.now_ms);
    const std::string number = format_bill_number(series_code(ctx.db, ctx.org_id, retail), fy, sequence);
    if (ctx.db.row("SELECT 1 FROM sync_docs WHERE org_id = ? AND store = 'sales' AND "
                   "json_extract(data, '$.billNumber') = ? LIMIT 1",
                   {ctx.org_id, number}))
        throw RowRefusal{"CONFLICT", "Bill number " + number + " is already used"};
    ctx.db.run("INSERT INTO sync_bill_counters(org_id, series, fiscal_year, last_seq) VALUES(?,?,?,?) "
               "ON CONFLICT(org_id, series, fiscal_year) DO UPDATE SET last_seq = MAX(last_seq, excluded.last_seq)",
               {ctx.org_id, series, fy, sequence});
    return number;
}

std::string next_bill_number(SyncContext& ctx, bool retail) {
    const std::string series = retail ? "RETAIL" : "TAX";
    const std::string fy = sync_fiscal_year(ctx.now_ms);
    ctx.db.run("INSERT INTO sync_bill_counters(org_id, series, fiscal_year, last_seq) VALUES(?,?,?,1) "
               "ON CONFLICT(org_id, series, fiscal_year) DO UPDATE SET last_seq = last_seq + 1",
               {ctx.org_id, series, fy});
    const int64_t seq = ctx.db
                            .row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = ? AND "
                                 "fiscal_year = ?",
                                 {ctx.org_id, series, fy})
                            ->integer(0);
    return format_bill_number(retail ? kRetailStoreCode : sync_store_code(ctx.db, ctx.org_id), fy, seq);
}

// Moves one stock row by `delta` millionths of a unit when the organisation has it, in exact
// decimals (0.1 + 0.2 kg is 0.3 kg); a line naming an unknown row moves nothing (the row may
// live only on the device).
void move_stock(SyncContext& ctx, int64_t stamp, const std::string& inventory_id, int64_t delta_units, Applied& out) {
    if (inventory_id.empty()) return;
    auto doc = get_sync_doc(ctx.db, ctx.org_id, "inventory", inventory_id);
    if (!doc) return;
    doc->data["quantity"] = quantity_number(quantity_units(doc->data.value("quantity", nlohmann::json(0))) + delta_units);
    doc->data["stockVersion"] = static_cast<int64_t>(number_of(doc->data, "stockVersion")) + 1;
    put_sync_doc(ctx.db, ctx.org_id, "inventory", inventory_id, doc->data, doc->created_ms, stamp);
    out.inventory_ids.insert(inventory_id);
}

void move_lines(SyncContext& ctx, int64_t stamp, const nlohmann::json& lines, const char* quantity_key, int64_t sign,
                Applied& out) {
    if (!lines.is_array()) return;
    for (const auto& line : lines) {
        if (!line.is_object()) continue;
        const nlohmann::json& given = line.contains(quantity_key) ? line[quantity_key] : shop::member(line, "quantity");
        const int64_t units = std::abs(quantity_units(given));
        if (units > 0) move_stock(ctx, stamp, text_of(line, "inventoryItemId"), sign * units, out);
    }
}

int64_t client_created_ms(const nlohmann::json& payload, int64_t fallback) {
    const auto at = sync_parse_time(text_of(payload, "clientCreatedAt"));
    return at ? *at : fallback;
}

Applied apply_sale(SyncContext& ctx, const std::string& id, nlohmann::json payload, int64_t stamp) {
    Applied out;
    const bool retail = lower(text_of(payload, "invoiceKind")) == "retail";
    const double chosen = number_of(payload, "billSequence", 0);
    out.bill_number = ctx.allow_bill_sequence && chosen >= 1 ? chosen_bill_number(ctx, retail, static_cast<int64_t>(chosen))
                                                              : next_bill_number(ctx, retail);
    const nlohmann::json items = payload.value("items", nlohmann::json::array());
    move_lines(ctx, stamp, items, "qty", -1, out);
    const int64_t created = client_created_ms(payload, ctx.now_ms);
    payload.erase("_pendingSync");
    payload["organizationId"] = ctx.org_id;
    payload["billNumber"] = *out.bill_number;
    payload["status"] = "COMPLETED";
    payload["createdAt"] = sync_iso_time(created);
    // The signed-in sender made the bill, whatever the device wrote; "my bills" rest on it.
    if (!ctx.creator.is_null()) payload["createdBy"] = ctx.creator;
    if (!payload.contains("branchId") && ctx.branch_id && *ctx.branch_id != "all") payload["branchId"] = *ctx.branch_id;
    out.branch = branch_of(payload);
    // The bill's customer exists at the cloud too, whether the bill was made online or offline.
    shop::settle_bill_customer(ctx.db, ctx.org_id, payload, ctx.now_ms, stamp);
    // The bill's totals in paise, as every reader of a stored bill expects them.
    for (const char* key : {"total", "gst"}) {
        const std::string paise = std::string(key) + "Paise";
        const double rupees = number_of(payload, (std::string(key) + "Rupees").c_str(), NAN);
        if (!payload.contains(paise) && std::isfinite(rupees))
            payload[paise] = std::to_string(std::llround(std::max(0.0, rupees) * 100));
    }
    // An older device sends its total before the points' value: stored as what the bill charged.
    if (payload.contains("totalPaise")) payload["totalPaise"] = shop::sale_total_paise(payload);
    shop::take_sale_benefits(ctx.db, ctx.org_id, id, payload);
    shop::note_sale_payment_qr(ctx.db, ctx.org_id, payload);
    shop::raise_credit_for_sale(ctx.db, ctx.org_id, id, payload, ctx.now_ms, stamp);
    shop::note_offer_use(ctx.db, ctx.org_id, payload, stamp);
    payload["id"] = id;
    shop::settle_bill_table(ctx.db, ctx.org_id, payload);
    shop::fire_bill_ticket(ctx.db, ctx.org_id, payload, ctx.now_ms);
    shop::add_bill_shipments(ctx.db, ctx.org_id, payload, shop::member(payload, "courierShipment"), ctx.now_ms);
    shop::auto_issue_sale_documents(ctx.db, ctx.org_id, payload, ctx.now_ms);
    put_sync_doc(ctx.db, ctx.org_id, "sales", id, std::move(payload), created, stamp);
    return out;
}

// A return is worked out from its bill as the counter's online call works it out: the refund
// from what the bill's lines are worth, never more units than the bill has left.
Applied apply_return(SyncContext& ctx, const std::string& id, const nlohmann::json& payload, int64_t stamp) {
    Applied out;
    nlohmann::json record = shop::work_out_return(ctx.db, ctx.org_id, ctx.held_branch, id, payload, ctx.now_ms);
    // An exchange billed on a new bill: that bill took the replacement off the shelf already.
    const bool replacement_billed = !text_of(payload, "linkedExchangeSaleId").empty();
    for (const auto& line : record["lines"]) {
        const bool incoming = line.value("isExchangeIn", false);
        if (incoming && replacement_billed) continue;
        nlohmann::json one = nlohmann::json::array({line});
        move_lines(ctx, stamp, one, "returnQty", incoming ? -1 : +1, out);
    }
    out.branch = shop::return_branch(ctx.db, ctx.org_id, record);
    const int64_t created = sync_parse_time(text_of(record, "createdAt")).value_or(ctx.now_ms);
    put_sync_doc(ctx.db, ctx.org_id, "returns", id, std::move(record), created, stamp);
    return out;
}

// A stock count replaces the quantity, but only over the version the device last saw: an
// older version means another device moved the stock since.
Applied apply_stock_adjust(SyncContext& ctx, const nlohmann::json& payload, int64_t stamp) {
    const std::string inventory_id = text_of(payload, "inventoryItemId");
    if (inventory_id.empty()) throw RowRefusal{"VALIDATION_ERROR", "Inventory item not found"};
    auto doc = get_sync_doc(ctx.db, ctx.org_id, "inventory", inventory_id);
    if (!doc) throw RowRefusal{"NOT_FOUND", "Inventory item not found"};
    if (!payload.contains("quantity") || !payload["quantity"].is_number())
        throw RowRefusal{"VALIDATION_ERROR", "Please check your input and try again."};
    const int64_t current = static_cast<int64_t>(number_of(doc->data, "stockVersion"));
    if (payload.contains("stockVersion") && payload["stockVersion"].is_number() &&
        static_cast<int64_t>(payload["stockVersion"].get<double>()) != current)
        throw RowRefusal{"STOCK_CONFLICT", "Stock was updated on another device"};
    const auto before = static_cast<int64_t>(std::llround(number_of(doc->data, "quantity")));
    doc->data["quantity"] = payload["quantity"];
    doc->data["stockVersion"] = current + 1;
    put_sync_doc(ctx.db, ctx.org_id, "inventory", inventory_id, doc->data, doc->created_ms, stamp);
    const std::string actor = ctx.creator.is_object() ? text_of(ctx.creator, "id") : std::string();
    record_inventory_event(ctx.db, ctx.org_id,
                           {inventory_id, "STOCK_ADJUSTED", ctx.now_ms, actor, before,
                            static_cast<int64_t>(std::llround(payload["quantity"].get<double>())), ""});
    Applied out;
    out.inventory_ids.insert(inventory_id);
    out.branch = branch_of(doc->data);
    return out;
}

// A new customer travels under its own identifier; an edit has an identifier of its own (so a
// repeated push of one edit is recognised) and names the customer it changes.
Applied apply_customer(SyncContext& ctx, const std::string& item_id, nlohmann::json payload, int64_t stamp) {
    const std::string named = text_of(payload, "customerId");
    const std::string id = named.empty() ? item_id : named;
    payload.erase("customerId");
    auto existing = get_sync_doc(ctx.db, ctx.org_id, "customers", id);
    nlohmann::json merged = existing ? existing->data : nlohmann::json::object();
    payload.erase("_pendingSync");
    merged.update(payload);
    merged["updatedAt"] = sync_iso_time(ctx.now_ms);
    put_sync_doc(ctx.db, ctx.org_id, "customers", id, std::move(merged), existing ? existing->created_ms : ctx.now_ms,
                 stamp);
    return {};
}

Applied apply_record(SyncContext& ctx, const char* store, const std::string& id, nlohmann::json payload,
                     int64_t stamp) {
    const int64_t created = client_created_ms(payload, ctx.now_ms);
    payload.erase("_pendingSync");
    if (!payload.contains("createdAt")) payload["createdAt"] = sync_iso_time(created);
    Applied out;
    out.branch = branch_of(payload);
    put_sync_doc(ctx.db, ctx.org_id, store, id, std::move(payload), created, stamp);
    return out;
}

// Attendance is one record per staff member and day (Indian Standard Time): the check-in opens
// it, the check-out closes it.
Applied apply_attendance(SyncContext& ctx, const nlohmann::json& payload, bool check_out, int64_t stamp) {
    const std::string staff_id = text_of(payload, "staffId");
    if (staff_id.empty()) throw RowRefusal{"VALIDATION_ERROR", "Staff member not found"};
    const std::string at_text = text_of(payload, "at");
    const int64_t at = sync_parse_time(at_text).value_or(ctx.now_ms);
    const std::string date = sync_iso_time(at + 19'800'000).substr(0, 10);
    const std::string id = staff_id + ":" + date;
    auto existing = get_sync_doc(ctx.db, ctx.org_id, "attendance", id);
    nlohmann::json record = existing ? existing->data
                                     : nlohmann::json{{"staffId", staff_id}, {"date", date}, {"status", "PRESENT"},
                                                      {"checkInAt", nullptr}, {"checkOutAt", nullptr}};
    // The organisation's rules decide the day: lateness at check-in, the status from the minutes
    // worked at check-out.
    auto org = ctx.db.row("SELECT settings FROM organizations WHERE id = ?", {ctx.org_id});
    const auto rules = shop::read_attendance_rules(stored_object(org ? org->text(0) : "{}"));
    if (check_out) {
        record["checkOutAt"] = sync_iso_time(at);
        shop::apply_check_out_rules(rules, record);
    } else if (record["checkInAt"].is_null()) {
        record["checkInAt"] = sync_iso_time(at);
        shop::apply_check_in_rules(rules, record, at);
    }
    put_sync_doc(ctx.db, ctx.org_id, "attendance", id, std::move(record), existing ? existing->created_ms : at, stamp);
    return {};
}

Applied apply_item(SyncContext& ctx, const std::string& kind, const std::string& id, const nlohmann::json& payload,
                   int64_t stamp) {
    if (kind == "sale.create") return apply_sale(ctx, id, payload, stamp);
    if (kind == "return.create") return apply_return(ctx, id, payload, stamp);
    if (kind == "stock.adjust") return apply_stock_adjust(ctx, payload, stamp);
    if (kind == "customer.upsert") return apply_customer(ctx, id, payload, stamp);
    if (kind == "expense.create") {
        // The signed-in sender recorded the expense, whatever the device wrote, as the cloud
        // names one sent to it directly.
        nlohmann::json expense = payload;
        if (!ctx.creator.is_null()) expense["createdBy"] = ctx.creator;
        return apply_record(ctx, "expenses", id, std::move(expense), stamp);
    }
    if (kind == "purchase.create") {
        Applied out;
        const nlohmann::json stored = purchases::create(ctx, id, payload, stamp, out.inventory_ids);
        out.branch = branch_of(stored);
        return out;
    }
    if (kind == "udhaar.payment") {
        shop::apply_udhaar_payment(ctx.db, ctx.org_id, id, payload, ctx.creator, ctx.now_ms, stamp);
        return {};
    }
    if (kind == "attendance.check_in") return apply_attendance(ctx, payload, false, stamp);
    if (kind == "attendance.check_out") return apply_attendance(ctx, payload, true, stamp);
    throw RowRefusal{"UNKNOWN_KIND", "Unknown sync action"};
}

struct Fault {
    std::string outcome;
    std::string code;
    std::string message;
    bool applied = true;
};

// The first test refusal that names this row (by identifier, kind, or neither), counted as used.
std::optional<Fault> take_fault(Database& db, const std::string& client_id, const std::string& kind) {
    auto row = db.row("SELECT id, outcome, code, message, applied, remaining FROM sync_faults "
                      "WHERE remaining != 0 AND (client_id IS NULL OR client_id = ?) AND (kind IS NULL OR kind = ?) "
                      "ORDER BY id LIMIT 1",
                      {client_id, kind});
    if (!row) return std::nullopt;
    if (row->integer(5) > 0) db.run("UPDATE sync_faults SET remaining = remaining - 1 WHERE id = ?", {row->integer(0)});
    return Fault{row->text(1), row->text(2), row->text(3), row->flag(4)};
}

nlohmann::json failure_result(const std::string& id, const std::string& code, const std::string& message) {
    return {{"id", id}, {"status", "error"}, {"code", code}, {"error", message}, {"billNumber", nullptr}};
}

std::optional<nlohmann::json> fault_result(const std::string& id, const Fault& fault) {
    if (fault.outcome == "STOCK_CONFLICT")
        return failure_result(id, fault.code.empty() ? "STOCK_CONFLICT" : fault.code,
                              fault.message.empty() ? "Stock was updated on another device" : fault.message);
    if (fault.outcome == "NOT_ENOUGH_STOCK")
        return failure_result(id, fault.code.empty() ? "STOCK_CONFLICT" : fault.code,
                              fault.message.empty() ? "Not enough stock for this bill on the server" : fault.message);
    if (fault.outcome == "DB_LOCKED")
        return failure_result(id, fault.code.empty() ? "INTERNAL_ERROR" : fault.code,
                              fault.message.empty() ? "database is locked" : fault.message);
    return failure_result(id, fault.code.empty() ? "INTERNAL_ERROR" : fault.code,
                          fault.message.empty() ? "An unexpected error occurred" : fault.message);
}

class Savepoint {
public:
    explicit Savepoint(Database& db) : m_db(db) { m_db.exec("SAVEPOINT sync_item"); }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint() {
        if (m_open) {
            try {
                m_db.exec("ROLLBACK TO sync_item");
                m_db.exec("RELEASE sync_item");
            } catch (...) {
                // The outer transaction rolls back on its own then.
            }
        }
    }
    void release() {
        m_db.exec("RELEASE sync_item");
        m_open = false;
    }

private:
    Database& m_db;
    bool m_open = true;
};

// One item's result, or nothing when a test asked for the result to go missing.
std::optional<nlohmann::json> push_item(SyncContext& ctx, const std::string& id, const std::string& kind,
                                        const nlohmann::json& given, const std::optional<std::string>& device_id,
                                        std::set<std::string>& affected) {
    const auto fault = take_fault(ctx.db, id, kind);
    const bool missing = fault && fault->outcome == "MISSING";
    if (fault && !missing) return fault_result(id, *fault);
    if (missing && !fault->applied) return std::nullopt;
    if (!given.is_object()) return failure_result(id, "VALIDATION_ERROR", "Please check your input and try again.");

    nlohmann::json payload = given;
    Savepoint item(ctx.db);
    try {
        // The caller may make this change, in this branch, as its online route would let it.
        if (ctx.admit) ctx.admit(kind, payload);
        const int64_t stamp = sync_stamp(ctx.db, ctx.now_ms);
        const bool first = ctx.db.run("INSERT INTO sync_pushed(org_id, client_id, kind, device_id, first_ms, last_ms) "
                                      "VALUES(?,?,?,?,?,?) ON CONFLICT(org_id, client_id) DO NOTHING",
                                      {ctx.org_id, id, kind, device_id, ctx.now_ms, ctx.now_ms}) == 1;
        if (!first) {
            // One key is one purchase: the same key with other content is refused, not merged.
            if (kind == "purchase.create") {
                auto earlier = get_sync_doc(ctx.db, ctx.org_id, "purchases", id);
                if (earlier && earlier->data.value("fingerprint", std::string()) != purchases::request_fingerprint(payload)) {
                    item.release();
                    return failure_result(id, "CONFLICT", "This purchase was already saved with other details");
                }
            }
            auto stored = ctx.db.row("SELECT result, kind, branch_id FROM sync_pushed WHERE org_id = ? AND client_id = ?",
                                     {ctx.org_id, id});
            item.release();
            // The identifier is the organisation's: an earlier change of another kind, or of a
            // branch this caller may not use, is not answered to it.
            const bool same_kind = stored && stored->text(1) == kind;
            const bool visible = !ctx.held_branch || !stored || stored->is_null(2) || stored->text(2) == *ctx.held_branch;
            if (!same_kind || !visible)
                return failure_result(id, "CLIENT_ID_IN_USE",
                                      "This change's identifier is already used by a record you cannot open.");
            auto result = nlohmann::json::parse(stored ? stored->text(0) : "{}", nullptr, false);
            if (!result.is_object()) result = nlohmann::json::object();
            result["id"] = id;
            result["status"] = "duplicate";
            if (missing) return std::nullopt;
            return result;
        }
        const Applied applied = apply_item(ctx, kind, id, payload, stamp);
        const nlohmann::json result = {{"id", id},
                                       {"status", "applied"},
                                       {"code", nullptr},
                                       {"error", nullptr},
                                       {"billNumber", applied.bill_number ? nlohmann::json(*applied.bill_number)
                                                                          : nlohmann::json()}};
        ctx.db.run("UPDATE sync_pushed SET result = ?, bill_number = ?, kind = ?, branch_id = ?, last_ms = ? "
                   "WHERE org_id = ? AND client_id = ?",
                   {result.dump(), applied.bill_number, kind, applied.branch, ctx.now_ms, ctx.org_id, id});
        item.release();
        affected.insert(applied.inventory_ids.begin(), applied.inventory_ids.end());
        if (missing) return std::nullopt;
        return result;
    } catch (const RowRefusal& refusal) {
        return failure_result(id, refusal.code, refusal.message);
    } catch (const ApiFailure& refusal) {
        return failure_result(id, refusal.code, refusal.message);
    }
}

}  // namespace

std::string sync_peek_bill_number(Database& db, const std::string& org_id, bool retail, int64_t now_ms) {
    ensure_sync_schema(db);
    const std::string fy = sync_fiscal_year(now_ms);
    auto row = db.row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = ? AND fiscal_year = ?",
                      {org_id, retail ? "RETAIL" : "TAX", fy});
    return format_bill_number(series_code(db, org_id, retail), fy, (row ? row->integer(0) : 0) + 1);
}

nlohmann::json sync_push(SyncContext& ctx, const nlohmann::json& body) {
    ensure_sync_schema(ctx.db);
    BodyReader reader(body);
    std::optional<std::string> device_id;
    if (body.contains("deviceId") && !body["deviceId"].is_null())
        device_id = reader.optional_text("deviceId", {.max = kMaxClientIdLength});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array())
        reader.issue("items", "invalid_type", "Invalid input: expected array",
                     {{"expected", "array"}, {"received", items == body.end() ? "undefined" : items->type_name()}});
    else if (items->size() > kMaxPushItems)
        reader.issue("items", "too_big", "Too many changes in one push",
                     {{"origin", "array"}, {"maximum", kMaxPushItems}});
    else
        for (size_t i = 0; i < items->size(); ++i) {
            const auto& item = (*items)[i];
            const bool ok = item.is_object() && item.contains("id") && item["id"].is_string() &&
                            !item["id"].get<std::string>().empty() &&
                            item["id"].get<std::string>().size() <= kMaxClientIdLength && item.contains("kind") &&
                            item["kind"].is_string();
            if (!ok) reader.issue("items", "custom", "Each change needs an id and a kind");
        }
    reader.finish();

    Transaction tx(ctx.db);
    nlohmann::json results = nlohmann::json::array();
    std::set<std::string> affected;
    for (const auto& item : *items) {
        const std::string id = item["id"].get<std::string>();
        const std::string kind = item["kind"].get<std::string>();
        const nlohmann::json payload = item.value("payload", nlohmann::json());
        if (auto result = push_item(ctx, id, kind, payload, device_id, affected)) results.push_back(std::move(*result));
    }
    tx.commit();
    return {{"results", results}, {"affected", {{"inventoryIds", affected}}}};
}

nlohmann::json sync_drain(SyncContext& ctx) {
    ensure_sync_schema(ctx.db);
    // What this drain brings into the ledger, told by the books status as its last import.
    const std::string in_branch = ctx.held_branch ? " AND (branch_id IS NULL OR branch_id = ?)" : "";
    const auto waiting = [&](const char* kind) {
        std::vector<Arg> args = {ctx.org_id, kind};
        if (ctx.held_branch) args.emplace_back(*ctx.held_branch);
        return ctx.db.row("SELECT COUNT(*) FROM sync_pushed WHERE org_id = ? AND posted = 0 AND kind = ?" + in_branch, args)
            ->integer(0);
    };
    const int64_t sales = waiting("sale.create"), purchases = waiting("purchase.create"), expenses = waiting("expense.create");
    if (sales + purchases + expenses > 0)
        ctx.db.run("INSERT OR REPLACE INTO sync_books_backfill(org_id, sales, purchases, expenses, at_ms) VALUES(?,?,?,?,?)",
                   {ctx.org_id, sales, purchases, expenses, ctx.now_ms});
    // A member held to one branch posts its branch's changes (and the whole shop's), no other's.
    const int drained =
        ctx.held_branch
            ? ctx.db.run("UPDATE sync_pushed SET posted = 1 WHERE org_id = ? AND posted = 0 AND "
                         "(branch_id IS NULL OR branch_id = ?)",
                         {ctx.org_id, *ctx.held_branch})
            : ctx.db.run("UPDATE sync_pushed SET posted = 1 WHERE org_id = ? AND posted = 0", {ctx.org_id});
    return {{"drained", drained}};
}

}  // namespace kx::cloud
