// Who may do what in a shop: the permission a call or a pushed change needs, the branches a
// caller may use, and which records a caller may read. Every shop and sync call asks here, so
// a device push, a pull and the online routes draw the same line.
#include <algorithm>
#include <map>
#include <set>

#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// VIEWER is not among these, so a need that admits viewers has to spell out its roles.
const std::vector<std::string> kBackOffice = {"OWNER", "PARTNER", "ACCOUNTANT"};

// A caller passes by holding one of the roles or, as a CASHIER, through the flags.
struct Rule {
    std::vector<std::string> roles;
    // A cashier may do this when its staff record's access holds one of these flags (none:
    // never, "*": always).
    std::vector<std::string> cashier_flags;
};

// The switch has no default, so a compiler can warn about a need without a case. Such a need falls
// through to the empty rule below, which admits nobody.
Rule rule_of(Need need) {
    switch (need) {
        // Every cashier may read the shop, but a VIEWER may not. record_view builds on this for
        // sales, returns, stock and customers.
        case Need::ShopRead: return {kBackOffice, {"*"}};
        case Need::Bill: return {kBackOffice, {"canBill"}};
        // Reading stock back comes with billing and with managing it, as the staff form says.
        case Need::StockView: return {kBackOffice, {"canViewInventoryReadOnly", "canBill", "canManageInventory"}};
        case Need::Return: return {kBackOffice, {"canProcessReturns"}};
        case Need::StockManage: return {kBackOffice, {}};
        case Need::Dashboard: return {kBackOffice, {}};
        case Need::PurchaseView: return {kBackOffice, {}};
        case Need::PurchaseManage: return {{"OWNER"}, {}};
        case Need::ExpenseView: return {kBackOffice, {}};
        case Need::ExpenseCreate: return {kBackOffice, {}};
        case Need::CreditView: return {{"OWNER", "PARTNER", "ACCOUNTANT", "VIEWER"}, {}};
        case Need::PaymentCreate: return {kBackOffice, {}};
        case Need::ActivityView: return {{"OWNER"}, {}};
        case Need::StaffView: return {{"OWNER", "PARTNER", "ACCOUNTANT", "VIEWER"}, {}};
        case Need::AttendanceView: return {{"OWNER", "ACCOUNTANT"}, {}};
        // PARTNER is absent here and from AttendanceView, so partners neither mark nor see
        // attendance.
        case Need::AttendanceMark: return {{"OWNER", "ACCOUNTANT"}, {"canMarkAttendance"}};
        case Need::MembershipView: return {{"OWNER", "PARTNER", "ACCOUNTANT", "VIEWER"}, {"*"}};
        case Need::MembershipSell: return {{"OWNER", "PARTNER"}, {"*"}};
        case Need::AnyMember: return {{"OWNER", "PARTNER", "ACCOUNTANT", "VIEWER"}, {"*"}};
        case Need::OrgManage: return {{"OWNER"}, {}};
        case Need::EngagementManage: return {{"OWNER", "PARTNER"}, {}};
        case Need::StaffManage: return {{"OWNER", "ACCOUNTANT"}, {}};
        case Need::BooksView: return {kBackOffice, {}};
        case Need::BooksPost: return {{"OWNER", "ACCOUNTANT"}, {}};
        case Need::BooksLock: return {{"OWNER"}, {}};
        case Need::ReportExport: return {kBackOffice, {}};
        case Need::PayrollManage: return {{"OWNER", "ACCOUNTANT"}, {}};
    }
    return {};
}

bool cashier_may(Database& db, const OrgContext& org, const std::vector<std::string>& flags) {
    // This must come first, because front() on an empty vector is undefined.
    if (flags.empty()) return false;
    if (flags.front() == "*") return true;
    // The flags are read from the staff record at each check, so a change to them counts from the
    // next check. A login without a linked staff record has no flags.
    auto row = db.row("SELECT s.access FROM members m JOIN staff s ON s.id = m.staff_id "
                      "WHERE m.org_id = ? AND m.user_id = ?",
                      {org.org_id, org.who.user_id});
    if (!row) return false;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const auto access = Json::parse(row->text(0), nullptr, false);
    // One matching flag is enough, and it must be the JSON boolean true; a 1 or the string "true"
    // does not count.
    return std::any_of(flags.begin(), flags.end(), [&](const std::string& flag) { return member(access, flag.c_str()) == true; });
}

[[noreturn]] void refuse_permission() { throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"}; }
[[noreturn]] void refuse_branch() {
    throw ApiFailure{403, "BRANCH_NOT_ALLOWED", "You are assigned to a different branch."};
}

// The permission the online route of a pushed change asks for.
std::vector<Need> needs_of_change(const std::string& kind) {
    // Holding any one of the listed needs is enough for change_gate. An unlisted kind gives an
    // empty list, which the gate lets through to be refused when applied.
    if (kind == "sale.create") return {Need::Bill};
    if (kind == "return.create") return {Need::Return};
    if (kind == "stock.adjust") return {Need::StockManage};
    // A customer is made at the counter, or changed by a membership sale.
    if (kind == "customer.upsert") return {Need::Bill, Need::MembershipSell};
    if (kind == "expense.create") return {Need::ExpenseCreate};
    if (kind == "purchase.create") return {Need::PurchaseManage};
    if (kind == "udhaar.payment") return {Need::PaymentCreate};
    if (kind == "attendance.check_in" || kind == "attendance.check_out") return {Need::AttendanceMark};
    return {};
}

// Answers nothing both for a missing row and for a row without a branch, and branch_allowed
// accepts either.
std::optional<std::string> branch_of_stock_row(Database& db, const std::string& org_id, const std::string& id) {
    auto row = get_sync_doc(db, org_id, "inventory", id);
    if (!row) return std::nullopt;
    return field_text(row->data, "branchId");
}

// The stock rows a change moves or counts.
std::set<std::string> stock_rows_of_change(const std::string& kind, const Json& payload) {
    // A set, so a stock row named by several lines is looked up only once.
    std::set<std::string> out;
    const auto add_lines = [&](const char* key) {
        const Json& lines = member(payload, key);
        if (!lines.is_array()) return;
        for (const auto& line : lines) {
            if (auto id = field_text(line, "inventoryItemId")) out.insert(*id);
            // A returned line may name its stock row only in its key ("inv:<row>:<price>").
            const std::string line_key = field_text(line, "lineKey").value_or("");
            // For "inv:42:9900" the last colon is at 6, so two characters from position 4 give
            // "42". Searching from the end keeps colons inside the row's identifier intact.
            // "inv:42" and "inv::9900" have no row between two colons (end is 3 and 4) and are
            // skipped.
            const size_t end = line_key.rfind(':');
            if (line_key.rfind("inv:", 0) == 0 && end != std::string::npos && end > 4)
                out.insert(line_key.substr(4, end - 4));
        }
    };
    if (kind == "sale.create") add_lines("items");
    if (kind == "return.create") {
        // An exchange also hands out goods, so the rows going out are checked along with those
        // coming back.
        add_lines("lines");
        add_lines("exchangeItems");
    }
    // A change to a single row, such as a stock adjustment, names it at the top level instead of
    // in lines.
    if (auto id = field_text(payload, "inventoryItemId")) out.insert(*id);
    return out;
}

// A staff member as the counter needs it (the sales person, an attendance scan): no wages,
// commission or notes.
Json staff_brief(const Json& record, bool with_code) {
    Json brief = Json::object();
    // Fields are copied by name, so one added to the staff record later stays out of the brief
    // until it is listed here.
    for (const char* key : {"id", "name", "designation", "branchId", "roleTitle", "status"})
        brief[key] = member(record, key);
    // The code is included only for a caller who marks attendance, since matching a scan needs it.
    if (with_code) brief["attendanceBarcode"] = member(record, "attendanceBarcode");
    return brief;
}

}  // namespace

void check_attendance_subject(Database& db, const OrgContext& org, const std::string& staff_id) {
    // Other roles may record anyone's attendance; whether they may mark it at all is decided by
    // Need::AttendanceMark.
    if (org.role != "CASHIER") return;
    auto row = db.row("SELECT m.staff_id, s.access FROM members m LEFT JOIN staff s ON s.id = m.staff_id "
                      "WHERE m.org_id = ? AND m.user_id = ?",
                      {org.org_id, org.who.user_id});
    // The left join keeps the member's row when the staff record is gone, so an unlinked login and
    // a link to a missing record both end here.
    if (!row || row->is_null(0) || row->is_null(1))
        throw ApiFailure{403, "FORBIDDEN", "Your login is not linked to a staff profile."};
    const auto access = Json::parse(row->text(1), nullptr, false);
    // A cashier linked to staff "s1" may record "s1"; recording "s2" takes the
    // canMarkOthersAttendance flag.
    if (member(access, "canMarkOthersAttendance") == true || row->text(0) == staff_id) return;
    throw ApiFailure{403, "FORBIDDEN", "Not allowed to scan: you may record your own attendance only."};
}

// The role list is tried first, so the database is read only for a cashier the role list does not
// admit.
bool holds(Database& db, const OrgContext& org, Need need) {
    const Rule rule = rule_of(need);
    if (std::find(rule.roles.begin(), rule.roles.end(), org.role) != rule.roles.end()) return true;
    return org.role == "CASHIER" && cashier_may(db, org, rule.cashier_flags);
}

ShopCaller require_shop(Call& call, Need need) {
    ShopCaller caller{require_organization(call), std::nullopt};
    // Permission is settled before ensure_shop_tables runs, so a refused caller does not reach
    // that step.
    if (!holds(call.db(), caller.org, need)) refuse_permission();
    // "all" means no particular branch, so caller.branch stays empty for it.
    if (caller.org.branch_id && *caller.org.branch_id != "all") caller.branch = caller.org.branch_id;
    ensure_shop_tables(call.db());
    return caller;
}

// For a caller held to "b1", a record of "b1" passes, one of "b2" fails, and one without a branch
// passes. A caller who is not held to a branch passes for all of them.
bool branch_allowed(const OrgContext& org, const std::optional<std::string>& branch_id) {
    return !org.held_branch || !branch_id || *branch_id == *org.held_branch;
}

bool in_caller_branches(const OrgContext& org, const Json& record) {
    return branch_allowed(org, field_text(record, "branchId"));
}

// Tries the receipt's own branch, then the branch of its sale, found by shopSaleId or by the id
// inside a nested shopSale. Nothing comes back when neither leads to a stored sale with a branch,
// and branch_allowed then accepts the receipt.
std::optional<std::string> return_branch(Database& db, const std::string& org_id, const Json& receipt) {
    if (auto own = field_text(receipt, "branchId")) return own;
    std::string sale_id = id_of(member(receipt, "shopSaleId"));
    if (sale_id.empty()) sale_id = id_of(member(member(receipt, "shopSale"), "id"));
    if (sale_id.empty()) return std::nullopt;
    auto sale = get_sync_doc(db, org_id, "sales", sale_id);
    if (!sale) return std::nullopt;
    return field_text(sale->data, "branchId");
}

bool sale_visible(Call& call, const ShopCaller& caller, const Json& sale) {
    if (!in_caller_branches(caller.org, sale)) return false;
    // A retail sale needs the retail unlock as well as the right branch; other sales need the
    // branch alone.
    return !is_retail(sale) || retail_unlocked(call, caller);
}

// The gate may write a branch into the payload, so it has to run before the change is applied. It
// copies org but keeps a reference to db, which must outlive the returned function.
std::function<void(const std::string&, Json&)> change_gate(Database& db, const OrgContext& org) {
    return [&db, org](const std::string& kind, Json& payload) {
        const auto needs = needs_of_change(kind);
        if (needs.empty()) return;  // an unknown kind is refused as such when applied
        if (std::none_of(needs.begin(), needs.end(), [&](Need need) { return holds(db, org, need); }))
            refuse_permission();
        const bool has_branch = kind == "sale.create" || kind == "expense.create" || kind == "purchase.create" ||
                                kind == "udhaar.payment";
        if (has_branch) {
            auto named = field_text(payload, "branchId");
            // A branch named by the client is refused when it is not the caller's, not quietly
            // replaced.
            if (named && !branch_allowed(org, named)) refuse_branch();
            // The record belongs to the branch the caller works in when it names none.
            if (!named) {
                // The held branch comes first, then the one selected for the organisation. When
                // that is "all", the payload stays without a branch.
                if (org.held_branch) payload["branchId"] = *org.held_branch;
                else if (org.branch_id && *org.branch_id != "all") payload["branchId"] = *org.branch_id;
            }
        }
        if (!org.held_branch) return;
        // Another branch's bill is not there for this caller, as when it is read.
        if (kind == "return.create") {
            // The sale may be named under either key; shopSaleId wins when both are present.
            std::string sale_id = id_of(member(payload, "shopSaleId"));
            if (sale_id.empty()) sale_id = id_of(member(payload, "saleId"));
            auto sale = sale_id.empty() ? std::nullopt : get_sync_doc(db, org.org_id, "sales", sale_id);
            // Answering "not found" instead of "forbidden" avoids confirming that another branch
            // has this invoice. A sale that is not stored passes here.
            if (sale && !in_caller_branches(org, sale->data)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
        }
        // The branch is read from the stored stock row, not from the payload, so a client cannot
        // claim a row for its own branch.
        for (const auto& row : stock_rows_of_change(kind, payload))
            if (!branch_allowed(org, branch_of_stock_row(db, org.org_id, row))) refuse_branch();
        if (kind == "attendance.check_in" || kind == "attendance.check_out") {
            auto staff = db.row("SELECT branch_id FROM staff WHERE org_id = ? AND id = ?",
                                {org.org_id, field_text(payload, "staffId").value_or("")});
            if (staff && !staff->is_null(0) && !branch_allowed(org, staff->text(0))) refuse_branch();
            check_attendance_subject(db, org, field_text(payload, "staffId").value_or(""));
        }
    };
}

// Answers a filter that gives back the record, a shortened one, or nothing when the caller may not
// have it. The returned function can itself be empty, meaning no filtering, so it must be tested
// before it is called: calling an empty std::function throws.
std::function<std::optional<Json>(const std::string&, Json)> record_view(Database& db, const OrgContext& org) {
    std::map<std::string, bool> may;
    for (const auto& [store, need] : std::vector<std::pair<std::string, Need>>{
             {"sales", Need::ShopRead},        {"returns", Need::ShopRead},      {"inventory", Need::ShopRead},
             {"customers", Need::ShopRead},    {"credits", Need::CreditView},    {"creditEntries", Need::CreditView},
             {"purchases", Need::PurchaseView}, {"expenses", Need::ExpenseView}, {"staff", Need::StaffView},
             {"attendance", Need::AttendanceView}})
        may[store] = holds(db, org, need);
    // A member who marks attendance at the counter keeps, on the device, what a scan needs: the
    // staff of its branch by name and code, and their attendance.
    const bool marks = holds(db, org, Need::AttendanceMark);
    // Taken before the next line widens may["staff"]; otherwise everyone let in for the brief
    // would count as entitled to the full record.
    const bool full_staff = may["staff"];
    may["staff"] = may["staff"] || marks || holds(db, org, Need::ShopRead);
    may["attendance"] = may["attendance"] || marks;
    // CreditView and StaffView admit the same roles, so a caller who passes this test for every
    // store also has full_staff. If those two rules drift apart, the shortcut below could hand out
    // full staff records where a brief is due.
    const bool sees_all = std::all_of(may.begin(), may.end(), [](const auto& entry) { return entry.second; });
    if (!org.held_branch && sees_all) return {};  // every record as it is
    // Loaded once so that each attendance record does not cost a query. It is shared because
    // std::function copies its target, and every copy then uses the same map. A staff member moved
    // later is not noticed by this function.
    auto staff_branches = std::make_shared<std::map<std::string, std::optional<std::string>>>();
    for (const auto& row : db.rows("SELECT id, branch_id FROM staff WHERE org_id = ?", {org.org_id}))
        (*staff_branches)[row.text(0)] = row.is_null(1) ? std::nullopt : std::optional<std::string>(row.text(1));
    auto sale_branches = std::make_shared<std::map<std::string, std::optional<std::string>>>();
    return [&db, org, may, marks, full_staff, staff_branches, sale_branches](const std::string& store,
                                                                            Json record) -> std::optional<Json> {
        auto allowed = may.find(store);
        // A store that is not in the table passes the role test, but a caller held to a branch
        // still goes through the branch test below.
        if (allowed != may.end() && !allowed->second) return std::nullopt;
        if (!org.held_branch) {
            if (store == "staff" && !full_staff) {
                return staff_brief(record, marks);
            }
            return record;
        }
        std::optional<std::string> branch = field_text(record, "branchId");
        if (store == "returns" && !branch) {
            const std::string sale_id = id_of(member(record, "shopSaleId"));
            auto cached = sale_branches->find(sale_id);
            if (cached == sale_branches->end())
                cached = sale_branches->emplace(sale_id, return_branch(db, org.org_id, record)).first;
            branch = cached->second;
        }
        if (store == "attendance") {
            auto staff = staff_branches->find(id_of(member(record, "staffId")));
            // The staff member's present branch replaces the one on the attendance record, even
            // when it is empty. The record's own branch counts only when the staff member is
            // unknown.
            if (staff != staff_branches->end()) branch = staff->second;
        }
        if (!branch_allowed(org, branch)) return std::nullopt;
        if (store == "staff" && !full_staff) {
            return staff_brief(record, marks);
        }
        return record;
    };
}

// Looks up whether a client identifier was already pushed. Nothing means it is new; otherwise the
// stored record comes back, so a repeated push can be answered with the first result. An
// identifier whose record this caller may not see is refused.
std::optional<Json> earlier_change(Call& call, const ShopCaller& caller, const std::string& kind,
                                   const std::string& store, const std::string& client_id) {
    auto row = call.db().row("SELECT kind, branch_id FROM sync_pushed WHERE org_id = ? AND client_id = ?",
                             {caller.org.org_id, client_id});
    if (!row) return std::nullopt;
    auto stored = doc(call.db(), caller.org.org_id, store, client_id);
    // The kind must match too, so an identifier first used for a return cannot answer for a sale.
    // A pushed identifier whose record is no longer stored also counts as not visible, and is
    // refused instead of being taken as new.
    bool visible = row->text(0) == kind && stored && (row->is_null(1) || branch_allowed(caller.org, row->text(1)));
    // Sales add the retail lock to the branch test, and returns may take their branch from the
    // sale. Both can be stricter than the branch noted when the record was pushed.
    if (visible && store == "sales") visible = sale_visible(call, caller, *stored);
    else if (visible && store == "returns") visible = branch_allowed(caller.org, return_branch(call.db(), caller.org.org_id, *stored));
    else if (visible) visible = in_caller_branches(caller.org, *stored);
    if (!visible) {
        // The noun comes from the kind being pushed now, not from the stored record, so the
        // message does not reveal what the identifier belongs to.
        const std::string noun = kind == "sale.create" ? "bill" : kind == "return.create" ? "return" : "record";
        throw ApiFailure{409, "CLIENT_ID_IN_USE",
                         "This " + noun + "'s identifier is already used by a record you cannot open. Start a new " +
                             noun + " to save it."};
    }
    return stored;
}

}  // namespace kx::cloud::shop
