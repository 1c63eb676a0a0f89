// Suppliers, purchase vouchers and the procurement documents around them (orders, goods
// receipts, supplier notes). Reads need the purchases view, every write "shop.purchase.manage".
#include <algorithm>
#include <regex>
#include <set>

#include "accounts.hpp"
#include "exact_numbers.hpp"
#include "purchase_posting.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

using purchases::Json;

// The caller's working context for a purchase change made online.
SyncContext context_of(Call& call, const ShopCaller& caller) {
    // Built afresh for each request. The handlers that open a Transaction call this first, so
    // ensure_sync_schema runs before the transaction starts, and they pass the same ctx.now_ms to
    // sync_stamp, so one request works with a single time.
    SyncContext ctx{call.db(), caller.org.org_id, caller.org.branch_id, call.service.now_ms(), false,
                    user_creator(call.db(), caller.org.who.user_id)};
    ctx.held_branch = caller.org.held_branch;
    ensure_sync_schema(call.db());
    return ctx;
}

// Saves a document under the organisation named in its own orgId. The data must therefore carry
// that key: without it, both the lookup and the save would run under an empty organisation. A
// document already stored under the id keeps its creation time, a new one gets the present time,
// and both get a new stamp.
void write(Call& call, const std::string& store, const std::string& id, Json data) {
    const int64_t now = call.service.now_ms();
    // Copied out before the data is moved into put_sync_doc, which still needs the organisation as
    // its own argument.
    const std::string org = data.value("orgId", std::string());
    auto existing = get_sync_doc(call.db(), org, store, id);
    put_sync_doc(call.db(), org, store, id, std::move(data), existing ? existing->created_ms : now, sync_stamp(call.db(), now));
}

// ---- suppliers ----------------------------------------------------------------------------

Json supplier_doc(Call& call, const ShopCaller& caller, const std::string& id) {
    // Deletion only sets a flag on the document, so the flag has to be tested here as well as
    // presence. Updates, summaries, a second delete and every new order, receipt or note come
    // through this check and treat a deleted supplier as a missing one.
    auto found = doc(call.db(), caller.org.org_id, "suppliers", id);
    if (!found || member(*found, "deleted") == true) throw ApiFailure{404, "NOT_FOUND", "Supplier not found"};
    return *found;
}

// Copies a fixed list of keys, so orgId, createdAt and the deleted flag stay out of replies. The
// supplier passed in must already hold "id", as a const lookup of an absent key is undefined in
// nlohmann::json.
Json supplier_view(const Json& supplier) {
    Json out = {{"id", supplier["id"]}};
    for (const char* key : {"name", "phone", "email", "gstNumber", "address", "notes"}) out[key] = text_or_null(supplier, key);
    return out;
}

// Counts by reading every purchase of the organisation, not just those of the caller's branches.
// Only discarded ones are left out; a cancelled purchase still counts and so still keeps its
// supplier from being deleted.
int64_t purchase_count(Call& call, const std::string& org, const std::string& supplier_id) {
    int64_t count = 0;
    for (const auto& record : docs(call.db(), org, "purchases"))
        if (field_text(record, "supplierId") == supplier_id && member(record, "status") != "DISCARDED") ++count;
    return count;
}

// The supplier's fields from a request, checked: a name, a ten-digit phone, an e-mail and a
// GSTIN of their forms (blank ones are null).
void read_supplier(const Json& body, Json& supplier, bool creating) {
    // Two digits, five letters, four digits, a letter, one of 1-9 or A-Z, a fixed Z and a last
    // digit or letter make the 15 characters: 27ABCDE1234F1Z5 fits. Only the form is tested, not
    // whether the last character agrees with the others. Being static, the pattern is compiled
    // once.
    static const std::regex gstin_form("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$");
    static const std::regex email_form("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
    // A key absent from the body leaves the supplier's field as it was, which is what makes a
    // partial update work. The name is the exception on creation, where it must be given; on an
    // update it may be absent but not blank.
    if (creating || body.contains("name")) {
        const auto name = field_text(body, "name");
        if (!name || text_length(*name) > 120) throw ApiFailure{400, "VALIDATION_ERROR", "Supplier name is required"};
        supplier["name"] = *name;
    }
    if (body.contains("phone")) {
        const auto phone = field_text(body, "phone");
        const auto digits = phone ? mobile_digits(*phone) : std::nullopt;
        // Separates two cases that both leave digits empty: a blank phone clears the field to
        // null, while text that yields no mobile number is refused.
        if (phone && !digits) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid 10-digit phone number"};
        supplier["phone"] = digits ? Json(*digits) : Json();
    }
    if (body.contains("email")) {
        const auto email = field_text(body, "email");
        if (email && !std::regex_match(*email, email_form)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid email address"};
        supplier["email"] = email ? Json(lower(*email)) : Json();
    }
    if (body.contains("gstNumber")) {
        auto gstin = field_text(body, "gstNumber");
        // Raised to capitals before the match, since the pattern takes capitals only; a GSTIN
        // typed in small letters is thus accepted and stored in capitals.
        if (gstin) std::transform(gstin->begin(), gstin->end(), gstin->begin(), ::toupper);
        if (gstin && !std::regex_match(*gstin, gstin_form)) throw ApiFailure{400, "VALIDATION_ERROR", "Enter a valid 15-character GSTIN"};
        supplier["gstNumber"] = gstin ? Json(*gstin) : Json();
    }
    for (const char* key : {"address", "notes"})
        if (body.contains(key)) supplier[key] = text_or_null(body, key);
}

Reply suppliers_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const bool counted = call.query("withPurchaseCount") == "1";
    std::vector<Json> rows;
    for (const auto& supplier : docs(call.db(), caller.org.org_id, "suppliers")) {
        if (member(supplier, "deleted") == true) continue;
        Json row = supplier_view(supplier);
        // Each count reads all purchases again, once per supplier, so it is done only when the
        // query asks for it with "1".
        if (counted) row["_count"] = {{"purchases", purchase_count(call, caller.org.org_id, id_of(supplier["id"]))}};
        rows.push_back(std::move(row));
    }
    // Sorts by name without regard to case, and suppliers of equal name keep the order they were
    // read in. Every row needs a text name, which read_supplier demands, because get<std::string>
    // throws on null.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return lower_text(a["name"].get<std::string>()) < lower_text(b["name"].get<std::string>());
    });
    return Reply::data(rows);
}

Reply supplier_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    // The optional fields start as null because read_supplier leaves alone what the body does not
    // mention. The orgId is there for write, which files the document by it.
    Json supplier = {{"orgId", caller.org.org_id}, {"phone", nullptr}, {"email", nullptr}, {"gstNumber", nullptr},
                     {"address", nullptr}, {"notes", nullptr}};
    read_supplier(call.body(), supplier, true);
    const std::string id = client_id_of(call.body());
    ensure_sync_schema(call.db());
    // Looks the id up directly and not through supplier_doc, so the id of a deleted supplier is
    // also a conflict and its document is not overwritten.
    if (doc(call.db(), caller.org.org_id, "suppliers", id)) throw ApiFailure{409, "CONFLICT", "Supplier already exists"};
    supplier["createdAt"] = sync_iso_time(call.service.now_ms());
    write(call, "suppliers", id, supplier);
    // Added after the save, for the reply alone: supplier_view reads the id from the document.
    supplier["id"] = id;
    return Reply::data(supplier_view(supplier), 201);
}

Reply supplier_update(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    Json supplier = supplier_doc(call, caller, call.params.at(0));
    // Works on the whole stored document and changes just the keys the body holds. A failed check
    // throws before the write, so a request with one bad field changes nothing.
    read_supplier(call.body(), supplier, false);
    write(call, "suppliers", call.params.at(0), supplier);
    return Reply::data(supplier_view(supplier));
}

Reply supplier_delete(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    Json supplier = supplier_doc(call, caller, call.params.at(0));
    // Purchases refer to their supplier by id, so a supplier with any purchase that is not
    // discarded stays.
    if (purchase_count(call, caller.org.org_id, call.params.at(0)) > 0)
        throw ApiFailure{409, "CONFLICT", "Supplier has purchase history and cannot be deleted"};
    // The document remains in the store with this flag set; supplier_doc and suppliers_list are
    // what hide it.
    supplier["deleted"] = true;
    write(call, "suppliers", call.params.at(0), supplier);
    return Reply::data({{"id", call.params.at(0)}, {"deleted", true}});
}

Reply supplier_summary(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const Json supplier = supplier_view(supplier_doc(call, caller, call.params.at(0)));
    SyncContext ctx = context_of(call, caller);
    return Reply::data(purchases::supplier_summary(ctx, supplier));
}

// ---- purchases ----------------------------------------------------------------------------

Json visible_purchase(Call& call, const ShopCaller& caller, const std::string& id) {
    // The check made before a purchase is shown or changed. A missing purchase, a discarded one
    // and one outside the caller's branches all give the same 404, so the answer does not tell
    // which it was. The handlers that change a purchase call it for this check and drop the
    // result.
    auto found = doc(call.db(), caller.org.org_id, "purchases", id);
    if (!found || member(*found, "status") == "DISCARDED" || !in_caller_branches(caller.org, *found))
        throw ApiFailure{404, "NOT_FOUND", "Purchase not found"};
    return *found;
}

Reply purchase_detail(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    return Reply::data(purchases::view(visible_purchase(call, caller, call.params.at(0))));
}

Reply purchases_page(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const auto query = param(call, "q");
    const auto status = param(call, "paymentStatus");
    const auto supplier = param(call, "supplierId");
    std::vector<Json> rows;
    for (const auto& record : docs(call.db(), caller.org.org_id, "purchases")) {
        if (member(record, "status") == "DISCARDED" || !in_caller_branches(caller.org, record)) continue;
        if (supplier && field_text(record, "supplierId") != *supplier) continue;
        // The row is built before the payment status is compared because that status is read from
        // list_row's result, not from the stored record. The cheaper supplier test comes first to
        // spare building rows that would be dropped.
        Json row = purchases::list_row(record);
        if (status && row["paymentStatus"] != *status) continue;
        if (query) {
            // The search text is put in small letters once here; a row stays when its supplier
            // name, bill number or purchase number contains it.
            const std::string q = lower(*query);
            if (!contains_text(row["supplier"]["name"], q) && !contains_text(row["billNumber"], q) &&
                !contains_text(row["purchaseNumber"], q))
                continue;
        }
        rows.push_back(std::move(row));
    }
    // Newest first, comparing the dates as JSON text, which gives time order as long as they share
    // one ISO form. A null date dumps without quotes, ranks above any quoted date and so comes
    // first.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a["purchaseDate"].dump() > b["purchaseDate"].dump();
    });
    // The page is cut after filtering and sorting, so it is filled from matching rows only.
    return Reply::data(cursor_page(call, rows, limit_param(call, 25, 1, 100)));
}

// A new purchase goes the way a device's pushed "purchase.create" goes, under the form's key:
// a repeat of the key is the purchase already made, never a second one.
Reply purchase_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    Json body = call.body();
    const auto key = field_text(body, "idempotencyKey");
    // A key longer than 100 bytes is passed over, not refused, and the id then comes from
    // client_id_of. Such a request does not get the protection against repeats that its key was
    // meant to give.
    const std::string id = key && key->size() <= 100 ? *key : client_id_of(body);
    // The body must name the same id that is handed to apply_change, because the purchase is read
    // back under it below.
    body["clientId"] = id;
    apply_change(call, caller, "purchase.create", id, body);
    // Reads the stored purchase instead of echoing the request, so a repeated key answers with the
    // purchase first made, again with 201.
    return Reply::data(purchases::view(visible_purchase(call, caller, id)), 201);
}

Reply purchase_update(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    // Comes before the transaction, so a purchase the caller may not see is refused before
    // anything is changed.
    visible_purchase(call, caller, call.params.at(0));
    SyncContext ctx = context_of(call, caller);
    Transaction tx(call.db());
    const Json record = purchases::update(ctx, call.params.at(0), call.body(), sync_stamp(call.db(), ctx.now_ms));
    // Reached only when the update returned normally; an exception from it skips the commit. The
    // other purchase handlers below follow the same order.
    tx.commit();
    return Reply::data(purchases::view(record));
}

Reply purchase_post(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    visible_purchase(call, caller, call.params.at(0));
    SyncContext ctx = context_of(call, caller);
    std::set<std::string> touched;
    Transaction tx(call.db());
    const Json record = purchases::post_draft(ctx, call.params.at(0), sync_stamp(call.db(), ctx.now_ms), touched);
    tx.commit();
    return Reply::data(purchases::view(record));
}

Reply purchase_delete(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    visible_purchase(call, caller, call.params.at(0));
    SyncContext ctx = context_of(call, caller);
    std::set<std::string> touched;
    Transaction tx(call.db());
    // DELETE cancels the purchase and does not remove it, so the reply is the purchase as it
    // stands after cancelling.
    const Json record = purchases::cancel(ctx, call.params.at(0), sync_stamp(call.db(), ctx.now_ms), touched);
    tx.commit();
    return Reply::data(purchases::view(record));
}

Reply purchase_payment(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    visible_purchase(call, caller, call.params.at(0));
    SyncContext ctx = context_of(call, caller);
    Transaction tx(call.db());
    // The creator found for this caller in context_of is passed along with the payment. The answer
    // goes out as add_payment built it, without purchases::view.
    const Json answer = purchases::add_payment(ctx, call.params.at(0), call.body(), ctx.creator, sync_stamp(call.db(), ctx.now_ms));
    tx.commit();
    return Reply::data(answer);
}

Reply duplicate_check(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const auto supplier = param(call, "supplierId");
    const auto bill = param(call, "billNumber");
    const auto excluded = param(call, "excludePurchaseId");
    // Without both a supplier and a bill number there is nothing to compare; null is also the
    // answer when no duplicate is found.
    if (!supplier || !bill) return Reply::data(nullptr);
    for (const auto& record : docs(call.db(), caller.org.org_id, "purchases")) {
        const std::string status = field_text(record, "status").value_or("");
        // Discarded and cancelled purchases give their bill number free again. The caller's
        // branches are not looked at, so a bill entered in another branch is reported too.
        if (status == "DISCARDED" || status == "CANCELLED" || field_text(record, "supplierId") != *supplier) continue;
        // Lets a purchase being edited keep its own bill number without matching itself.
        if (excluded && id_of(record["id"]) == *excluded) continue;
        // Case is ignored: "inv-7" matches "INV-7". The first match ends the search.
        if (lower_text(field_text(record, "billNumber").value_or("")) != lower_text(*bill)) continue;
        return Reply::data({{"billNumber", record["billNumber"]},
                            {"purchaseNumber", member(record, "purchaseNumber")},
                            {"purchaseDate", member(record, "purchaseDate")}});
    }
    return Reply::data(nullptr);
}

// ---- procurement --------------------------------------------------------------------------

// The next number of a series, never one a document of `store` already carries (the demo's
// documents, or any brought in with their numbers, hold theirs without moving the counter).
std::string next_number(Call& call, const std::string& org, const char* series, const char* store, const char* field) {
    // The counter is kept per organisation, series and fiscal year, so each series starts again at
    // 1 in a new year. The callers run ensure_sync_schema first, since the counter table has to
    // exist here.
    const std::string fy = sync_fiscal_year(call.service.now_ms());
    // Holds whole numbers with their series and year, so only a document with exactly the same
    // text blocks a number.
    std::set<std::string> taken;
    for (const auto& record : docs(call.db(), org, store))
        if (auto number = field_text(record, field)) taken.insert(*number);
    for (;;) {
        // The first use inserts 1 and later ones add 1. The counter moves on every pass of the
        // loop: with last_seq at 2 and 0003 already on a document, the first pass gives 3, which
        // is taken, and the second gives 4.
        call.db().run("INSERT INTO sync_bill_counters(org_id, series, fiscal_year, last_seq) VALUES(?, ?, ?, 1) "
                      "ON CONFLICT(org_id, series, fiscal_year) DO UPDATE SET last_seq = last_seq + 1",
                      {org, series, fy});
        // The row surely exists, as the statement above has just inserted or raised it, so the
        // result is used without a test.
        const int64_t seq = call.db()
                                .row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = ? AND fiscal_year = ?",
                                     {org, series, fy})
                                ->integer(0);
        std::string number = std::to_string(seq);
        // Pads to four digits, 7 becoming 0007, while 12345 stays as it is. The length test is
        // needed because the subtraction is unsigned and would wrap for longer numbers.
        if (number.size() < 4) number.insert(number.begin(), 4 - number.size(), '0');
        number = std::string(series) + "/" + fy + "/" + number;
        if (!taken.count(number)) return number;
    }
}

// Reads an amount and writes it back as decimal text of whole paise, so large sums do not depend
// on how a JSON reader holds numbers.
Json paise_field(const Json& value) { return std::to_string(paise_value(value)); }

// A copy of the supplier's main fields for keeping inside a document. Later edits of the supplier
// do not reach documents already written. An unknown or deleted supplier ends the request with
// 404.
Json supplier_brief(Call& call, const ShopCaller& caller, const Json& body) {
    const Json supplier = supplier_doc(call, caller, field_text(body, "supplierId").value_or(""));
    return {{"id", supplier["id"]}, {"name", supplier["name"]}, {"phone", member(supplier, "phone")},
            {"gstNumber", member(supplier, "gstNumber")}};
}

Reply order_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    const Json& body = call.body();
    Json order = {{"orgId", caller.org.org_id}, {"supplier", supplier_brief(call, caller, body)}};
    order["supplierId"] = order["supplier"]["id"];
    Json lines = Json::array();
    int64_t subtotal = 0, tax = 0;
    // Anything but an array counts as no lines at all, which the check after the loop then
    // refuses.
    for (const auto& line : member(body, "lines").is_array() ? body["lines"] : Json::array()) {
        // A line without a product name or with no positive quantity is dropped silently; the
        // order fails only if none is left.
        if (!field_text(line, "productName") || quantity_units(member(line, "qtyOrdered")) <= 0) continue;
        Json kept = {{"productName", field_text(line, "productName").value()},
                     {"hsnSac", text_or_null(line, "hsnSac")},
                     {"qtyOrdered", quantity_number(quantity_units(line["qtyOrdered"]))},
                     {"ratePaise", paise_field(member(line, "ratePaise"))},
                     {"taxablePaise", paise_field(member(line, "taxablePaise"))},
                     {"taxPaise", paise_field(member(line, "taxPaise"))},
                     {"gstRatePercent", member(line, "gstRatePercent").is_number() ? line["gstRatePercent"] : Json()},
                     {"inventoryItemId", text_or_null(line, "inventoryItemId")}};
        // Totals are summed from the kept lines, and totals sent by the client are not read. Lines
        // of 10000 and 5000 taxable with 1800 and 900 tax give a subtotal of 15000, tax of 2700
        // and a total of 17700.
        subtotal += paise_value(kept["taxablePaise"]);
        tax += paise_value(kept["taxPaise"]);
        lines.push_back(std::move(kept));
    }
    if (lines.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add at least one product"};
    ensure_sync_schema(call.db());
    const std::string id = client_id_of(body);
    // The number is drawn after the supplier and the lines have passed, so a refused request does
    // not use one up.
    order.update({{"orderNumber", next_number(call, caller.org.org_id, "PO", "purchaseOrders", "orderNumber")},
                  {"orderDate", text_or_null(body, "orderDate")},
                  {"expectedDate", text_or_null(body, "expectedDate")},
                  {"notes", text_or_null(body, "notes")},
                  {"status", "OPEN"},
                  {"lines", lines},
                  {"subtotalPaise", std::to_string(subtotal)},
                  {"taxPaise", std::to_string(tax)},
                  {"totalPaise", std::to_string(subtotal + tax)},
                  {"createdAt", sync_iso_time(call.service.now_ms())}});
    if (order["orderDate"].is_null()) order["orderDate"] = order["createdAt"];
    write(call, "purchaseOrders", id, order);
    // From here on the additions are for the reply only. The order is already saved, and its empty
    // receipt list matches the shape order_view gives.
    order["id"] = id;
    order["goodsReceipts"] = Json::array();
    return Reply::data(order, 201);
}

// The receipts are not stored in the order but gathered at each reading by their purchaseOrderId,
// so they cannot go out of step with it. The order is taken by value, so dropping orgId touches
// only this copy.
Json order_view(Call& call, const std::string& org, Json order) {
    Json receipts = Json::array();
    for (const auto& receipt : docs(call.db(), org, "goodsReceipts"))
        if (member(receipt, "purchaseOrderId") == order["id"])
            receipts.push_back({{"id", receipt["id"]}, {"receiptNumber", receipt["receiptNumber"]}});
    order["goodsReceipts"] = receipts;
    order.erase("orgId");
    return order;
}

Reply orders_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const auto supplier = param(call, "supplierId");
    std::vector<Json> rows;
    for (auto& order : docs(call.db(), caller.org.org_id, "purchaseOrders"))
        if (!supplier || field_text(order, "supplierId") == *supplier) rows.push_back(order_view(call, caller.org.org_id, order));
    sort_newest_first(rows, "orderDate");
    return Reply::data(rows);
}

Reply order_detail(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    auto order = doc(call.db(), caller.org.org_id, "purchaseOrders", call.params.at(0));
    if (!order) throw ApiFailure{404, "NOT_FOUND", "Purchase order not found"};
    return Reply::data(order_view(call, caller.org.org_id, *order));
}

Reply receipt_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    const Json& body = call.body();
    Json receipt = {{"orgId", caller.org.org_id}, {"supplier", supplier_brief(call, caller, body)}};
    receipt["supplierId"] = receipt["supplier"]["id"];
    Json order_link = nullptr;
    std::optional<Json> order;
    if (auto order_id = field_text(body, "purchaseOrderId")) {
        order = doc(call.db(), caller.org.org_id, "purchaseOrders", *order_id);
        // An order of a different supplier is answered like a missing one, so a receipt cannot be
        // linked across suppliers.
        if (!order || member(*order, "supplierId") != receipt["supplierId"])
            throw ApiFailure{404, "NOT_FOUND", "Purchase order not found"};
        order_link = {{"id", *order_id}, {"orderNumber", (*order)["orderNumber"]}};
    }
    Json lines = Json::array();
    for (const auto& line : member(body, "lines").is_array() ? body["lines"] : Json::array()) {
        if (!field_text(line, "productName") || quantity_units(member(line, "qtyReceived")) <= 0) continue;
        // A negative damaged quantity is kept as 0. Damaged goods are only noted: they are not
        // taken off qtyReceived, which is what the order's status is reckoned from.
        lines.push_back({{"productName", field_text(line, "productName").value()},
                         {"inventoryItemId", text_or_null(line, "inventoryItemId")},
                         {"hsnSac", text_or_null(line, "hsnSac")},
                         {"qtyReceived", quantity_number(quantity_units(line["qtyReceived"]))},
                         {"qtyDamaged", quantity_number(std::max<int64_t>(0, quantity_units(member(line, "qtyDamaged"))))},
                         {"ratePaise", paise_field(member(line, "ratePaise"))}});
    }
    if (lines.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add at least one product"};
    ensure_sync_schema(call.db());
    const std::string id = client_id_of(body);
    receipt.update({{"receiptNumber", next_number(call, caller.org.org_id, "GRN", "goodsReceipts", "receiptNumber")},
                    {"receiptDate", text_or_null(body, "receiptDate")},
                    {"purchaseOrderId", order_link.is_null() ? Json() : order_link["id"]},
                    {"purchaseOrder", order_link},
                    {"notes", text_or_null(body, "notes")},
                    {"status", "RECEIVED"},
                    {"lines", lines},
                    {"createdAt", sync_iso_time(call.service.now_ms())}});
    if (receipt["receiptDate"].is_null()) receipt["receiptDate"] = receipt["createdAt"];
    // Must come before the tally below, which reads all receipts of the order from the store and
    // counts this one only because it is already saved.
    write(call, "goodsReceipts", id, receipt);
    // The order follows what arrived: all of every line, or part of it.
    if (order) {
        // Sums what all receipts of this order brought, by product name. For 10 ordered, a first
        // receipt of 4 leaves the order partly received, and a second of 6 brings it to 10 and
        // completes it. A receipt line whose name differs from the order's does not count towards
        // it.
        std::map<std::string, int64_t> received;
        for (const auto& other : docs(call.db(), caller.org.org_id, "goodsReceipts"))
            if (member(other, "purchaseOrderId") == order_link["id"])
                for (const auto& line : member(other, "lines")) received[line.value("productName", "")] += quantity_units(line["qtyReceived"]);
        bool complete = true;
        // A product not received so far gets a zero entry from the map and so keeps the order
        // open. Receiving more than was ordered also counts as complete.
        for (const auto& line : (*order)["lines"])
            if (received[line.value("productName", "")] < quantity_units(line["qtyOrdered"])) complete = false;
        Json updated = *order;
        // Set again because write takes the organisation from the document itself.
        updated["orgId"] = caller.org.org_id;
        updated["status"] = complete ? "RECEIVED" : "PARTIALLY_RECEIVED";
        write(call, "purchaseOrders", id_of(updated["id"]), updated);
    }
    receipt["id"] = id;
    receipt.erase("orgId");
    return Reply::data(receipt, 201);
}

Reply receipts_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    const auto supplier = param(call, "supplierId");
    std::vector<Json> rows;
    for (auto& receipt : docs(call.db(), caller.org.org_id, "goodsReceipts")) {
        if (supplier && field_text(receipt, "supplierId") != *supplier) continue;
        receipt.erase("orgId");
        rows.push_back(std::move(receipt));
    }
    sort_newest_first(rows, "receiptDate");
    return Reply::data(rows);
}

Reply receipt_detail(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    auto receipt = doc(call.db(), caller.org.org_id, "goodsReceipts", call.params.at(0));
    if (!receipt) throw ApiFailure{404, "NOT_FOUND", "Goods receipt not found"};
    receipt->erase("orgId");
    return Reply::data(*receipt);
}

// A supplier note goes on the supplier's account at once; its tax split must add up.
Reply note_create(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseManage);
    const Json& body = call.body();
    const Json supplier = supplier_brief(call, caller, body);
    const std::string kind = field_text(body, "kind").value_or("");
    if (kind != "credit" && kind != "debit") throw ApiFailure{400, "VALIDATION_ERROR", "Choose a credit or debit note"};
    const int64_t taxable = paise_value(member(body, "taxablePaise"));
    const int64_t cgst = paise_value(member(body, "cgstPaise")), sgst = paise_value(member(body, "sgstPaise")),
                  igst = paise_value(member(body, "igstPaise")), total = paise_value(member(body, "totalPaise"));
    // The parts must equal the total to the paisa: 10000 taxable with 900 CGST and 900 SGST needs
    // a total of 11800, and 11801 is refused. A note without tax passes when its total equals the
    // taxable amount.
    if (taxable <= 0 || total <= 0 || cgst < 0 || sgst < 0 || igst < 0 || taxable + cgst + sgst + igst != total)
        throw ApiFailure{400, "VALIDATION_ERROR", "Amount must be greater than zero"};
    const auto reason = field_text(body, "reason");
    if (!reason) throw ApiFailure{400, "VALIDATION_ERROR", "Select a reason"};
    // The link to a purchase is optional, but a linked purchase must belong to the same supplier.
    if (auto purchase = field_text(body, "purchaseId")) {
        auto linked = doc(call.db(), caller.org.org_id, "purchases", *purchase);
        if (!linked || member(*linked, "supplierId") != supplier["id"]) throw ApiFailure{404, "NOT_FOUND", "Purchase not found"};
    }
    ensure_sync_schema(call.db());
    const std::string id = client_id_of(body);
    // Credit and debit notes share one store but count in separate series, SCN and SDN, whose
    // prefixes keep their numbers apart. A note without a document date takes the present time.
    Json note = {{"orgId", caller.org.org_id},
                 {"kind", kind},
                 {"noteNumber", next_number(call, caller.org.org_id, kind == "credit" ? "SCN" : "SDN", "supplierNotes", "noteNumber")},
                 {"supplierId", supplier["id"]},
                 {"supplier", supplier},
                 {"purchaseId", text_or_null(body, "purchaseId")},
                 {"documentDate", field_text(body, "documentDate").value_or(sync_iso_time(call.service.now_ms()))},
                 {"taxablePaise", std::to_string(taxable)},
                 {"cgstPaise", std::to_string(cgst)},
                 {"sgstPaise", std::to_string(sgst)},
                 {"igstPaise", std::to_string(igst)},
                 {"totalPaise", std::to_string(total)},
                 {"reason", *reason},
                 {"booksPosted", true},
                 {"createdAt", sync_iso_time(call.service.now_ms())}};
    write(call, "supplierNotes", id, note);
    note["id"] = id;
    note.erase("orgId");
    return Reply::data(note, 201);
}

Reply notes_list(Call& call) {
    const ShopCaller caller = require_shop(call, Need::PurchaseView);
    std::vector<Json> rows;
    for (auto& note : docs(call.db(), caller.org.org_id, "supplierNotes")) {
        note.erase("orgId");
        rows.push_back(std::move(note));
    }
    sort_newest_first(rows, "documentDate");
    return Reply::data(rows);
}

}  // namespace

// Each path has at most one group, which the handlers read as call.params.at(0). The group cannot
// be empty or contain a slash, so a path ending in /summary or /payments does not fit the plain id
// pattern.
void add_shop_purchase_routes(Router& router) {
    router.add("GET", "/api/v1/shop/suppliers", suppliers_list);
    router.add("POST", "/api/v1/shop/suppliers", supplier_create);
    router.add("GET", "/api/v1/shop/suppliers/([^/]+)/summary", supplier_summary);
    router.add("PATCH", "/api/v1/shop/suppliers/([^/]+)", supplier_update);
    router.add("DELETE", "/api/v1/shop/suppliers/([^/]+)", supplier_delete);
    // This path also fits the id pattern of purchase_detail, with "duplicate-check" as the id, so
    // its place ahead of that route matters wherever routes are tried in the order they were
    // added.
    router.add("GET", "/api/v1/shop/purchases/duplicate-check", duplicate_check);
    router.add("GET", "/api/v1/shop/purchases", purchases_page);
    router.add("POST", "/api/v1/shop/purchases", purchase_create);
    router.add("GET", "/api/v1/shop/purchases/([^/]+)", purchase_detail);
    router.add("PATCH", "/api/v1/shop/purchases/([^/]+)", purchase_update);
    router.add("DELETE", "/api/v1/shop/purchases/([^/]+)", purchase_delete);
    router.add("POST", "/api/v1/shop/purchases/([^/]+)/post", purchase_post);
    router.add("POST", "/api/v1/shop/purchases/([^/]+)/payments", purchase_payment);
    router.add("GET", "/api/v1/procurement/po", orders_list);
    router.add("POST", "/api/v1/procurement/po", order_create);
    router.add("GET", "/api/v1/procurement/po/([^/]+)", order_detail);
    router.add("GET", "/api/v1/procurement/grn", receipts_list);
    router.add("POST", "/api/v1/procurement/grn", receipt_create);
    router.add("GET", "/api/v1/procurement/grn/([^/]+)", receipt_detail);
    router.add("GET", "/api/v1/procurement/notes", notes_list);
    router.add("POST", "/api/v1/procurement/notes", note_create);
}

}  // namespace kx::cloud::shop
