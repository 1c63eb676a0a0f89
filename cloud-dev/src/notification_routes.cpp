// The organisation's notifications: the list with each one's read time for the caller, the
// unread count, marking one read, and (for tests) adding one.
#include "accounts.hpp"
#include "secrets.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"
#include "validation.hpp"
#include "workspace_routes.hpp"

namespace kx::cloud {

namespace {

// Keeps an organisation's notifications in one table and who has read them in another, so a
// message meant for everybody still has its own read time per user. The signed-in handlers find
// out the caller and organisation first, then make sure the tables exist (the first such call also
// fills in the demo rows), and then query through the shared kVisible condition. That condition
// carries two placeholders, organisation then user, and each query must bind its values in the
// order its text puts them. Being unread is the absence of a read row, so there is no counter to
// keep in step.
constexpr const char* kNotificationSchema = R"SQL(
CREATE TABLE notifications(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, user_id TEXT, type TEXT NOT NULL, title TEXT NOT NULL,
  body TEXT NOT NULL DEFAULT '', metadata TEXT NOT NULL DEFAULT '{}', created_ms INTEGER NOT NULL);
CREATE INDEX notifications_by_org ON notifications(org_id, created_ms);
CREATE TABLE notification_reads(
  notification_id TEXT NOT NULL, user_id TEXT NOT NULL, read_ms INTEGER NOT NULL,
  PRIMARY KEY(notification_id, user_id));
)SQL";

// The list answers the newest ones only, as a bell needs.
constexpr int kListLimit = 100;

// An empty user_id addresses the whole organisation, a set one that user alone. The creation time
// is a parameter so that the seed can date its rows in the past, and the new id is returned for
// callers that must refer to the row.
std::string add_notification(Database& db, const std::string& org_id, const std::optional<std::string>& user_id,
                      const std::string& type, const std::string& title, const std::string& body,
                      const nlohmann::json& metadata, int64_t created_ms) {
    const std::string id = secrets::random_uuid();
    db.run("INSERT INTO notifications(id, org_id, user_id, type, title, body, metadata, created_ms) "
           "VALUES(?,?,?,?,?,?,?,?)",
           {id, org_id, user_id, type, title, body, metadata.dump(), created_ms});
    return id;
}

// The demo shops start with two alerts in their bell.
void seed_demo_notifications(Database& db, int64_t now_ms) {
    // This runs once, when the tables are made, so a shop added afterwards starts without these
    // rows.
    for (const auto& org : db.rows("SELECT id FROM organizations WHERE business_type = 'SHOPKEEPER'")) {
        add_notification(db, org.text(0), std::nullopt, "shop.inventory.low_stock", "Low stock: Toor Dal 1 kg",
                         "Only 3 left at Main Bazaar.\nReorder level is 10.", {{"href", "/shop/inventory?filter=low"}},
                         now_ms - 2 * 3600 * 1000);
        add_notification(db, org.text(0), std::nullopt, "shop.udhaar.payment_due", "Udhaar payment due",
                         "Ramesh Kumar owes ₹1,250 since 12 days.", {{"href", "/shop/udhaar"}},
                         now_ms - 26 * 3600 * 1000);
        // A books reminder points nowhere in particular; an older alert has been read already.
        add_notification(db, org.text(0), std::nullopt, "gst.gstr1.due", "GSTR-1 due on the 11th",
                         "File last month's sales return before the 11th.", nlohmann::json::object(),
                         now_ms - 5 * 3600 * 1000);
        // The id is kept because the read rows below have to name this notification.
        const std::string seen = add_notification(db, org.text(0), std::nullopt, "shop.inventory.no_barcode",
                                                  "2 items have no barcode", "Print labels for them from the inventory.",
                                                  {{"href", "/shop/inventory"}}, now_ms - 50 * 3600 * 1000);
        // One read row is written per present member, dated 49 hours ago for a message of 50 hours
        // ago. Each of them therefore starts with three unread notifications out of four.
        db.run("INSERT INTO notification_reads(notification_id, user_id, read_ms) "
               "SELECT ?, user_id, ? FROM members WHERE org_id = ?",
               {seen, now_ms - 49 * 3600 * 1000, org.text(0)});
    }
}

void ensure_notification_schema(Database& db, int64_t now_ms) {
    // The table's presence also stands for "already seeded": without this return a second call
    // would fail on CREATE TABLE, and the demo rows would be at risk of being added twice.
    if (db.row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notifications'")) return;
    db.exec(kNotificationSchema);
    seed_demo_notifications(db, now_ms);
}

// Notifications of the organisation meant for everyone in it or for the caller.
const char* kVisible = "n.org_id = ? AND (n.user_id IS NULL OR n.user_id = ?)";

Reply list_notifications(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    ensure_notification_schema(call.db(), call.service.now_ms());
    nlohmann::json list = nlohmann::json::array();
    // The caller's id is bound first because the join's placeholder comes before those of
    // kVisible. The user test belongs in the join: moved to WHERE it would drop every unread
    // message. Ordering by id as well keeps messages of the same millisecond in a stable order.
    for (const auto& row : call.db().rows(
             std::string("SELECT n.id, n.type, n.title, n.body, n.metadata, r.read_ms, n.created_ms FROM notifications n "
                         "LEFT JOIN notification_reads r ON r.notification_id = n.id AND r.user_id = ? WHERE ") +
                 kVisible + " ORDER BY n.created_ms DESC, n.id LIMIT ?",
             {ctx.who.user_id, ctx.org_id, ctx.who.user_id, kListLimit})) {
        // A message without a read row comes out of the left join with a null read_ms, which the
        // client gets as a null readAt.
        list.push_back({{"id", row.text(0)},
                        {"type", row.text(1)},
                        {"title", row.text(2)},
                        {"body", row.text(3)},
                        {"metadata", stored_object(row.text(4))},
                        {"readAt", row.is_null(5) ? nlohmann::json() : nlohmann::json(sync_iso_time(row.integer(5)))},
                        {"createdAt", sync_iso_time(row.integer(6))}});
    }
    return Reply::data(list);
}

Reply unread_count(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    ensure_notification_schema(call.db(), call.service.now_ms());
    // Counts over all visible messages, not just the newest 100 of the list, so the number can be
    // larger than what the list shows.
    auto row = call.db().row(std::string("SELECT COUNT(*) FROM notifications n WHERE ") + kVisible +
                                 " AND NOT EXISTS (SELECT 1 FROM notification_reads r WHERE r.notification_id = n.id "
                                 "AND r.user_id = ?)",
                             {ctx.org_id, ctx.who.user_id, ctx.who.user_id});
    return Reply::data({{"count", row ? row->integer(0) : 0}});
}

Reply mark_read(Call& call) {
    const OrgContext ctx = require_organization(call, BranchHeader::Ignored);
    BodyReader reader(call.body());
    const std::string id = reader.text("id", {.min = 1, .max = 100});
    reader.finish();
    ensure_notification_schema(call.db(), call.service.now_ms());
    // The insert below checks nothing itself, so this lookup is what stops a caller from marking a
    // message of another organisation or user. Such a message answers 404 exactly as an unknown id
    // does.
    if (!call.db().row(std::string("SELECT 1 FROM notifications n WHERE n.id = ? AND ") + kVisible,
                       {id, ctx.org_id, ctx.who.user_id}))
        throw ApiFailure{404, "NOT_FOUND", "Notification not found"};
    // The primary key allows one row per message and user, and OR IGNORE keeps the first one:
    // marking again succeeds and leaves the original read time.
    call.db().run("INSERT OR IGNORE INTO notification_reads(notification_id, user_id, read_ms) VALUES(?,?,?)",
                  {id, ctx.who.user_id, call.service.now_ms()});
    return Reply::data({{"ok", true}});
}

// Takes the organisation from the body instead of from a signed-in caller, so a test can add a
// message to any organisation.
Reply test_add_notification(Call& call) {
    const nlohmann::json& body = call.body();
    BodyReader reader(body);
    const std::string org = reader.text("organizationId", {.min = 1, .max = 100});
    const auto user = reader.optional_text("userId", {.max = 100});
    const std::string type = reader.text("type", {.min = 1, .max = 100});
    const std::string title = reader.text("title", {.min = 1, .max = 300});
    const std::string text = reader.optional_text("body", {.max = 4000, .trim = false}).value_or("");
    nlohmann::json metadata = nlohmann::json::object();
    // Metadata may be left out and is then an empty object. A wrong type is reported through the
    // reader, next to the issues of the other fields, which is why finish() comes after this.
    if (auto it = body.find("metadata"); it != body.end()) {
        if (it->is_object()) metadata = *it;
        else reader.issue("metadata", "invalid_type", "metadata must be an object");
    }
    reader.finish();
    // The notifications table has no foreign key, so an unknown organisation has to be refused
    // here.
    if (!call.db().row("SELECT 1 FROM organizations WHERE id = ?", {org}))
        throw ApiFailure{404, "NOT_FOUND", "Organization not found"};
    ensure_notification_schema(call.db(), call.service.now_ms());
    return Reply::data({{"id", add_notification(call.db(), org, user, type, title, text, metadata, call.service.now_ms())}},
                       201);
}

}  // namespace

void add_notification_routes(Router& router) {
    router.add("GET", "/api/v1/notifications", list_notifications);
    router.add("PATCH", "/api/v1/notifications", mark_read);
    router.add("GET", "/api/v1/notifications/unread-count", unread_count);
}

// Registered apart from the normal routes, so the caller decides whether the test route exists at
// all.
void add_notification_test_routes(Router& router) { router.add("POST", "/_test/notifications", test_add_notification); }

}  // namespace kx::cloud
