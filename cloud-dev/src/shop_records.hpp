#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts.hpp"
#include "service.hpp"
#include "sync_service.hpp"
#include "validation.hpp"

namespace kx::cloud::shop {

using Json = nlohmann::json;

// The shop's records answered online: the same documents that devices push and pull
// (sync_docs), read in the shapes the device's own answers have, so a page cannot tell whether
// the device or the service answered.

// What a caller must hold for a shop call. Roles hold permissions as the pages' role table
// says; a cashier holds the counter's work only through the access flags of its staff record.
enum class Need {
    ShopRead,         // bills, stock, customers, returns: the counter and the back office
    Bill,             // a new bill, a customer made at the counter
    StockView,        // the catalogue as the stock list reads it: billers, stock keepers, viewers
    Return,           // a return or exchange
    StockManage,      // a stock count
    Dashboard,        // takings and profit
    PurchaseView,
    PurchaseManage,
    ExpenseView,
    ExpenseCreate,
    CreditView,       // udhaar accounts and their entries
    PaymentCreate,    // an udhaar payment
    ActivityView,
    StaffView,
    AttendanceView,
    AttendanceMark,
    MembershipView,
    MembershipSell,
    AnyMember,
    OrgManage,        // the owner's own work: exports, deletions, offers, balance adjustments
    EngagementManage, // programmes and gift cards: owners and partners
    StaffManage,      // adding and changing team members, their attendance codes
    BooksView,        // the ledger, its reports and queues (accounts.view)
    BooksPost,        // journals and posting shop bills (accounts.journal)
    BooksLock,        // period locks (accounts.period_lock)
    ReportExport,     // export jobs, the day-book file, the monthly close and its pack (report.export)
    PayrollManage,    // payroll runs, advances and payslips (payroll.manage)
};

struct ShopCaller {
    OrgContext org;
    // The branch the call works in: the caller's branch, never "all" (nullopt: every branch).
    std::optional<std::string> branch;
};

// Checks the organisation, branch and permission of the caller, and makes the shop tables.
// Every shop call starts here, before it reads its body: no session is 401, a role without the
// right 403, and only then is the request itself judged.
ShopCaller require_shop(Call& call, Need need);
void ensure_shop_tables(Database& db);
// Whether the caller holds what `need` asks, without refusing.
bool holds(Database& db, const OrgContext& org, Need need);

// Branches. A member held to one branch uses only that branch's records; a record that names
// no branch belongs to the whole shop. Everyone else uses every branch.
bool branch_allowed(const OrgContext& org, const std::optional<std::string>& branch_id);
bool in_caller_branches(const OrgContext& org, const Json& record);  // by its branchId
// A return belongs to its own branch, else to its bill's.
std::optional<std::string> return_branch(Database& db, const std::string& org_id, const Json& receipt);
// A bill the caller may open: in its branches, and a retail one only with the unlock code.
bool sale_visible(Call& call, const ShopCaller& caller, const Json& sale);

// The check of one change, pushed or made online, before it is applied: the permission its
// online route needs and the branch of what it touches (its own, its stock rows', its staff
// member's); a record naming no branch gets the one the caller works in. Refuses with
// ApiFailure.
std::function<void(const std::string& kind, Json& payload)> change_gate(Database& db, const OrgContext& org);
// A record of a synchronised store as the caller may read it online (nothing when it may not):
// what a pull and the change list hand out. Empty for a caller who reads every record as it is.
std::function<std::optional<Json>(const std::string& store, Json record)> record_view(Database& db,
                                                                                   const OrgContext& org);
// The record an earlier change with this client identifier made in `store`, when the caller may
// see it; a change the caller may not see, or one of another kind, is refused (409). Nothing when
// the identifier is new.
std::optional<Json> earlier_change(Call& call, const ShopCaller& caller, const std::string& kind,
                                   const std::string& store, const std::string& client_id);

// Every record of one store of the organisation in identifier order: the order a device keeps
// them in, and the catalogue pull's, so "stored order" means the same on both sides.
std::vector<Json> docs(Database& db, const std::string& org_id, const std::string& store);
std::optional<Json> doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id);

// Record fields read as the device reads them.
std::optional<std::string> text_of(const Json& value);                       // trimmed, non-empty
std::optional<std::string> field_text(const Json& record, const char* key);  // text_of(record[key])
std::string id_of(const Json& value);                                        // text or ""
Json text_or_null(const Json& record, const char* key);
std::optional<double> number_of(const Json& value);
std::optional<double> field_number(const Json& record, const char* key);
// Whole paise as text, or null when the value is no number.
Json paise_text(const Json& value);
std::optional<int64_t> time_ms(const Json& value);
std::string lower_text(const std::string& text);
bool contains_text(const Json& value, const std::string& lowered_query);
const Json& member(const Json& record, const char* key);  // the member or null
// An Indian mobile number as its ten digits (a leading 91 or 0 dropped), or nothing.
std::optional<std::string> mobile_digits(const Json& value);

// Query parameters.
std::optional<std::string> param(Call& call, const char* name);  // trimmed, non-empty
int limit_param(Call& call, int fallback, int lo, int hi, const char* name = "limit");
// {items, nextCursor, hasMore}: the page after the row the cursor names (from the start when
// none has it).
Json cursor_page(const std::vector<Json>& rows, const std::optional<std::string>& cursor, int limit);
Json cursor_page(Call& call, const std::vector<Json>& rows, int limit);

// Newest first by a time member; unreadable times last.
void sort_newest_first(std::vector<Json>& rows, const char* time_key);

// Retail bills are shown only to a caller holding the organisation's unlock code.
bool retail_unlocked(Call& call, const ShopCaller& caller);

// A branch's head: the staff member the owner named for it, if any (kept in a table made on
// first use). `heads_caller_branch`: the caller's own staff record heads the branch the call
// works in ("All branches" is no branch, so nobody heads it).
std::optional<std::string> branch_head(Database& db, const std::string& branch_id);
void set_branch_head(Database& db, const std::string& org_id, const std::string& branch_id,
                     const std::optional<std::string>& staff_id);
bool heads_caller_branch(Call& call, const ShopCaller& caller);
bool is_retail(const Json& sale);

// Applies one change the way a device push does: de-duplicated on its client identifier, so a
// repeated write stores nothing twice. Answers the push result ({id, status, code, error,
// billNumber}); a refused change raises its code and message. `allow_bill_sequence`: the caller
// checked that this bill may carry the owner's own sequence.
Json apply_change(Call& call, const ShopCaller& caller, const std::string& kind, const std::string& client_id,
                  const Json& payload, bool allow_bill_sequence = false);
// Work that a change does the same way whether a device pushed it or an online call made it.
// A bill's customer: the one it names when the shop has it, else the one of its mobile number,
// else a new customer of that number (under the named identifier, as the device made it).
void settle_bill_customer(Database& db, const std::string& org_id, Json& bill, int64_t now_ms, int64_t stamp);
// A return as it is stored: its lines priced from the bill's returnable lines (no more units
// than are left: refused), the refund or the extra payment, the customer from the bill. A bill
// outside the caller's branch (`held_branch`) is not found.
Json work_out_return(Database& db, const std::string& org_id, const std::optional<std::string>& held_branch,
                     const std::string& id, const Json& request, int64_t now_ms);
// The key a return names a bill line by: its stock row (else its name) and its price as the pages
// print a number ("inv:<id>:100", "inv:<id>:45.5").
std::string sale_line_key(const Json& item);
// The body's clientId when it is a usable text, else a new identifier.
std::string client_id_of(const Json& body);

// Bills: the stored lines (`itemsJson` as a list or its text, else `items`), the bill-list row,
// and the list of one caller's bills it may see.
std::vector<Json> sale_items(const Json& sale);
Json sale_list_row(const Json& sale, int64_t now_ms);
// The bill's lines as the bill list shows them: name, quantity and what tells the variant apart.
Json sale_list_items(const Json& sale);
std::string sale_total_paise(const Json& sale);
// Midnight in Indian Standard Time of the day holding `ms`.
int64_t ist_day_start(int64_t ms);

// The shop block of the organisation's settings, and a customer's engagement as stored with the
// customer record (membership sales), before checkout's balances are laid over it.
Json shop_settings(Call& call, const std::string& org_id);
// The categories the shop added itself ("Add category"), oldest first, as the category list
// gives them; devices pull them to list them offline too.
Json shop_custom_categories(Database& db, const std::string& org_id);
Json engagement_of(const Json& customer, const Json& settings);
// The membership programme as the pages read it, from the shop settings.
Json membership_program(const Json& settings);
// A member's discount on priced lines ({membershipDiscountRupees, lineDiscountRupees}).
Json membership_preview_of(const Json* engagement, const Json& lines, const std::map<std::string, Json>& stock);

void add_shop_sales_routes(Router& router);
// Revenue and cost of goods of the bills between two times (inclusive), counted as the dashboard
// counts them.
struct DashboardBills {
    int64_t revenue_paise = 0;
    int64_t cost_paise = 0;
    int64_t count = 0;
};
DashboardBills dashboard_bills(Call& call, const ShopCaller& caller, int64_t start, int64_t end);
// Expenses, their categories, recurring bills and the profit figures.
void add_shop_expense_routes(Router& router);
// The demo shop's week of expenses and its recurring bills (the seed's "expenses").
void seed_expense_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms);
// The demo shop's last month of attendance, its open advances and its paid payroll (the seed's "attendanceDemo").
void seed_payroll_demo(Database& db, const std::string& org_id, const Json& org_seed, int64_t now_ms);
void add_shop_settings_routes(Router& router);
void add_shop_payment_setup_routes(Router& router);
// GET /api/v1/shop/staff-upi without resolve=1: one member's accounts, for the owner or that member.
Reply list_staff_upi_accounts(Call& call, const ShopCaller& caller);
void add_shop_return_routes(Router& router);
void add_shop_stock_routes(Router& router);
// The catalogue's products and variant maintenance; before the stock routes, whose reads take
// any path under /api/v1/shop/inventory.
void add_shop_product_routes(Router& router);
// The stock rows the caller works with (its branch's, or every row on shared stock).
std::vector<Json> scoped_stock_rows(Call& call, const ShopCaller& caller);
// PATCH /api/v1/shop/inventory {itemId, …}: a bare count goes to `count`, anything else is the
// whole edit of the variant. Both need the inventory right.
Reply patch_inventory_collection(Call& call, const std::function<Reply(Call&)>& count);
// New products from import rows, one savepoint each inside the caller's transaction: a row that
// is refused leaves nothing behind and gives its reason at its index ("" when created).
std::vector<std::string> import_catalog_products(Call& call, const ShopCaller& caller, const std::vector<Json>& bodies);
// A fresh barcode for every stock row of the caller's that has none; answers how many.
int generate_missing_barcodes(Call& call, const ShopCaller& caller);
// The inventory page's bulk tools (POST /api/v1/shop/inventory/tools).
void add_shop_inventory_tool_routes(Router& router);
// A stock transfer between two branches as the transfer list answers it, kept once per id (the
// stock it moved is the caller's to write). A branch of the organisation as {id, name, code}.
void record_stock_transfer(Database& db, const std::string& org_id, const Json& transfer, int64_t created_ms);
std::optional<Json> branch_named(Database& db, const std::string& org_id, const std::string& id);
void add_shop_customer_routes(Router& router);
void add_shop_engagement_routes(Router& router);
void add_shop_team_routes(Router& router);
void add_shop_staff_routes(Router& router);
// A new organisation, the tour mark, the person's own profile and password.
void add_shop_org_profile_routes(Router& router);
// The organisation as GET /api/v1/organizations answers it.
Json organization_profile_json(Call& call, const std::string& org_id);
// The profile fields of PATCH /api/v1/organizations (name, type, sectors, completion days, logo check).
void apply_org_profile_patch(Call& call, const std::string& org_id, const Json& body, Json& settings);
// The organisation's staff the caller's branches hold, as GET /api/v1/staff answers them.
std::vector<Json> staff_list_rows(Call& call, const ShopCaller& caller);
// A staff member's month (year, month 1..12, India days): the counting bills credited to them,
// their eligible sales and the commission their plan earns on them, as
// {invoiceCount, eligibleSalesPaise, commissionPaise, config {commissionType, commissionPercent}}.
Json staff_month_performance(Call& call, const std::string& org, const Json& staff, int year, int month);
// The rights a member of this designation signs in with: the owner's template, else the preset.
Json staff_access_for_role(Database& db, const std::string& org_id, const std::string& role_key);
// A cashier recording attendance for a member: refused when its login has no staff profile, or
// when it may mark only its own attendance and the member is someone else.
void check_attendance_subject(Database& db, const OrgContext& org, const std::string& staff_id);
void add_shop_purchase_routes(Router& router);
void add_shop_counter_routes(Router& router);
void add_shop_cashier_routes(Router& router);
// The general ledger, its statements, journals, posting queue and period locks.
void add_shop_books_routes(Router& router);
// Brings the ledger up to date: every document not yet posted and no longer waiting to sync.
void post_books_documents(Database& db, const std::string& org_id, int64_t now_ms);

// The counter's own records (held bills, kitchen tickets, opening sales per customer), made on
// first use; the demo shop then gets its held bill and its customer's sales of the year.
void ensure_counter_schema(Call& call);

// What the counter's rules make of a new bill before it is stored: the question about tax
// collected at source to answer instead (nothing stored), and whether the owner's own sequence
// may number it. The body is changed in place (the owner's date, the recorded TCS).
struct CounterBillPlan {
    std::optional<Json> tcs_question;
    bool allow_bill_sequence = false;
};
CounterBillPlan plan_counter_bill(Call& call, const ShopCaller& caller, Json& body, const std::string& kind,
                                  const std::optional<std::string>& customer_id);
// The organisation's settings object ({} when none or unreadable), and the owner's policy for
// saved bills in it: {allowEdit, editWindow (30, 45 or "all"), allowCustomDateAndSequence}.
Json organization_settings(Call& call, const std::string& org_id);
Json invoice_admin_policy(Call& call, const std::string& org_id);
// Gives a stored bill with menu lines its kitchen ticket (once), kept with the bill and answered.
void add_kitchen_ticket(Call& call, const ShopCaller& caller, const std::string& sale_id, Json& answer);
// All of the above, in the order they must be tried.
void add_shop_routes(Router& router);
// Test controls: POST /_test/shop/records writes shop records and the retail unlock code.
void add_shop_test_routes(Router& router);

}  // namespace kx::cloud::shop
