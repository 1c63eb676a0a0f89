/*
 * Turns a supplier's bill into a stored purchase and carries it from draft through posting,
 * payment and cancelling. A request is priced, totalled and tied to its order and receipt as a
 * JSON record; posting then raises stock line by line, takes a voucher number, settles the
 * documents and books the first payment. Posting leaves in each line a "posting" note of what it
 * changed, and cancelling works back from those notes. The steps change the record in memory and
 * the public calls write it back at the end, so a posted record still has to be stored by its
 * caller. Money is held as whole paise, written to JSON as text.
 */
#include "purchase_posting.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "exact_numbers.hpp"
#include "inventory_events.hpp"
#include "reply.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::purchases {

namespace {

using shop::field_text;
using shop::member;
using shop::text_or_null;

constexpr const char* kStore = "purchases";

ApiFailure not_found() { return ApiFailure{404, "NOT_FOUND", "Purchase not found"}; }

// Folds a missing field into "", so callers can test with empty() or compare directly. Where a
// missing value must stay apart from a present one, the code uses field_text itself.
std::string text(const Json& record, const char* key) { return field_text(record, key).value_or(""); }

// Amounts go into records as decimal text of whole paise: 123.45 rupees is 12345 paise and is
// stored as "12345". Reading one back for arithmetic goes through paise_value.
Json paise_json(int64_t paise) { return std::to_string(paise); }

// Reads a purchase for a change to it. A missing record, a discarded draft and a purchase of
// another branch all get the same 404, so the answer does not tell a caller held to one branch
// that the purchase exists.
Json load(SyncContext& ctx, const std::string& id) {
    auto doc = get_sync_doc(ctx.db, ctx.org_id, kStore, id);
    if (!doc || member(doc->data, "status") == "DISCARDED") throw not_found();
    if (ctx.held_branch) {
        const auto branch = field_text(doc->data, "branchId");
        // A purchase without a branchId belongs to no single branch and stays open to callers held
        // to one.
        if (branch && *branch != *ctx.held_branch) throw not_found();
    }
    return doc->data;
}

void store(SyncContext& ctx, const std::string& id, Json record, int64_t stamp) {
    // The record itself carries no creation time in milliseconds, so the existing document is read
    // again for it. A first write takes the current time; later writes keep the first one.
    auto existing = get_sync_doc(ctx.db, ctx.org_id, kStore, id);
    put_sync_doc(ctx.db, ctx.org_id, kStore, id, std::move(record), existing ? existing->created_ms : ctx.now_ms, stamp);
}

Json supplier_of(SyncContext& ctx, const std::string& supplier_id) {
    if (supplier_id.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Supplier not found"};
    auto doc = get_sync_doc(ctx.db, ctx.org_id, "suppliers", supplier_id);
    // Only a literal true marks a supplier as deleted; a missing field leaves the supplier usable.
    // A deleted one answers like an unknown one.
    if (!doc || member(doc->data, "deleted") == true) throw ApiFailure{404, "NOT_FOUND", "Supplier not found"};
    return doc->data;
}

// The first two digits of a GSTIN are its state code, so "27..." gives "27". Text that is too
// short or does not start with two digits gives "", which supply_type takes as an unknown state.
std::string state_code(const std::string& gstin) {
    if (gstin.size() < 2 || !isdigit(static_cast<unsigned char>(gstin[0])) || !isdigit(static_cast<unsigned char>(gstin[1])))
        return {};
    return gstin.substr(0, 2);
}

// Works out the first payment in paise. post_record passes the stored record here, not the
// request, so a draft posted later still pays as its form asked. With a total of 50000, "partial"
// and 700 rupees come to 70000 and are cut to 50000. The clamp needs a total that is not negative;
// post_record has refused totals of zero or less by then. An unknown or missing intent pays
// nothing.
int64_t paid_for_intent(const Json& request, int64_t total) {
    const std::string intent = text(request, "paymentIntent");
    if (intent == "full") return total;
    if (intent == "partial") return std::clamp<int64_t>(rupees_to_paise(member(request, "paidRupees")), 0, total);
    return 0;
}

std::string payment_status(int64_t paid, int64_t total) {
    // Without the test on total, a bill of zero with nothing paid would read as PAID, since 0 >=
    // 0.
    if (paid >= total && total > 0) return "PAID";
    return paid > 0 ? "PARTIAL" : "UNPAID";
}

// Takes the next number in the organization's PURCHASE series for the fiscal year. The first call
// of a year inserts 1 and later ones add 1, so numbering restarts with each year; the value is
// then read back. Sequence 7 ends in "/0007". Each call uses up a number, so it belongs to posting
// and not to saving drafts.
std::string next_voucher_number(SyncContext& ctx) {
    const std::string fy = sync_fiscal_year(ctx.now_ms);
    ctx.db.run("INSERT INTO sync_bill_counters(org_id, series, fiscal_year, last_seq) VALUES(?, 'PURCHASE', ?, 1) "
               "ON CONFLICT(org_id, series, fiscal_year) DO UPDATE SET last_seq = last_seq + 1",
               {ctx.org_id, fy});
    const int64_t seq = ctx.db
                            .row("SELECT last_seq FROM sync_bill_counters WHERE org_id = ? AND series = 'PURCHASE' AND "
                                 "fiscal_year = ?",
                                 {ctx.org_id, fy})
                            ->integer(0);
    std::string number = std::to_string(seq);
    // The size test also guards the unsigned subtraction, which would wrap for a number longer
    // than four digits. 12345 is kept at full length.
    if (number.size() < 4) number.insert(number.begin(), 4 - number.size(), '0');
    return "PV/" + fy + "/" + number;
}

// The request's lines as the record keeps them: the valid ones (a name, a quantity above 0, a
// rate of at least 0) priced in paise. The form sends `lines`; older callers `items`.
Json priced_items(const std::string& id, const Json& request, int64_t& subtotal, int64_t& line_tax) {
    // An empty `lines` array still counts as given, so `items` is looked at only when `lines` is
    // not an array. When neither is one, the result is empty and record_from refuses the bill.
    const Json& given = member(request, "lines").is_array() ? request["lines"] : member(request, "items");
    Json items = Json::array();
    subtotal = 0;
    line_tax = 0;
    if (!given.is_array()) return items;
    for (const auto& line : given) {
        if (!line.is_object()) continue;
        const auto name = field_text(line, "productName");
        const int64_t units = quantity_units(member(line, "quantity"));
        const auto rate = scaled_half_up(member(line, "rateRupees"), 2);
        // A line that fails is dropped without an error, and its amounts stay out of both sums.
        if (!name || units <= 0 || !rate || *rate < 0) continue;
        // The amounts come from the rate as sent, not from the rounded ratePaise stored below. A
        // quantity of 8 at 10.125 rupees totals 8100 paise, whereas the stored rate of 1013 paise
        // times 8 would give 8104. Do not recompute a line total from ratePaise.
        const LineAmounts amounts = line_amounts(line);
        subtotal += amounts.taxable;
        line_tax += amounts.tax;
        const auto percent = shop::field_number(line, "gstRatePercent");
        const Json sell = member(line, "sellRupees");
        const std::string action = text(line, "resolveAction");
        // Ids count the lines kept, not the lines sent: if the second of three is dropped, the
        // others become -L1 and -L2. post_line cuts the purchase id off the front of this id to
        // name new stock rows, so the prefix must stay.
        items.push_back({{"id", id + "-L" + std::to_string(items.size() + 1)},
                         {"inventoryItemId", text_or_null(line, "inventoryItemId")},
                         {"productName", *name},
                         {"hsnSac", text_or_null(line, "hsnSac")},
                         {"quantity", quantity_number(units)},
                         {"ratePaise", paise_json(*rate)},
                         {"gstRatePercent", percent && *percent > 0 ? Json(*percent) : Json()},
                         {"lineTotalPaise", paise_json(amounts.taxable)},
                         {"taxPaise", paise_json(amounts.tax)},
                         {"sellPricePaise", decimal_text(sell) ? paise_json(rupees_to_paise(sell)) : Json()},
                         {"lineSize", text_or_null(line, "size")},
                         {"costCodeLetter", text_or_null(line, "costCodeLetter")},
                         {"resolveAction", action.empty() ? Json() : Json(action)},
                         {"productId", text_or_null(line, "productId")},
                         {"resolvedProductId", nullptr},
                         {"taxInclusive", member(line, "taxInclusive") == true}});
    }
    return items;
}

// The order and the goods receipt a bill names must be its supplier's. A receipt is billed once:
// the goods it records raise stock through one bill only, never again through a second.
void link_documents(SyncContext& ctx, const std::string& id, const Json& request, Json& record) {
    // The supplier is read from the record, so record_from has to set supplierId before it calls
    // this.
    const std::string supplier_id = text(record, "supplierId");
    std::string order_id = text(request, "purchaseOrderId");
    const std::string receipt_id = text(request, "goodsReceiptId");
    record["purchaseOrder"] = nullptr;
    record["goodsReceipt"] = nullptr;
    if (!receipt_id.empty()) {
        auto receipt = get_sync_doc(ctx.db, ctx.org_id, "goodsReceipts", receipt_id);
        if (!receipt || text(receipt->data, "supplierId") != supplier_id)
            throw ApiFailure{404, "NOT_FOUND", "Goods receipt not found"};
        const std::string receipt_order = text(receipt->data, "purchaseOrderId");
        // The two can clash only when both name an order; a receipt without one may be billed
        // along with whichever order the request names.
        if (!order_id.empty() && !receipt_order.empty() && receipt_order != order_id)
            throw ApiFailure{409, "CONFLICT", "This goods receipt belongs to another purchase order"};
        for (const auto& other : shop::docs(ctx.db, ctx.org_id, kStore)) {
            const std::string status = text(other, "status");
            // The purchase's own id is skipped so that saving a draft again does not clash with
            // itself. Discarded and cancelled bills release their receipt, while another draft
            // holds it as firmly as a posted bill does.
            if (status == "DISCARDED" || status == "CANCELLED" || shop::id_of(other["id"]) == id) continue;
            if (text(other, "goodsReceiptId") != receipt_id) continue;
            const auto number = field_text(other, "purchaseNumber");
            throw ApiFailure{409, "CONFLICT",
                             "Goods receipt " + text(receipt->data, "receiptNumber") + " is already billed on " +
                                 (number ? "purchase " + *number : std::string("a draft purchase"))};
        }
        record["goodsReceipt"] = {{"id", receipt_id}, {"receiptNumber", member(receipt->data, "receiptNumber")}};
        // A receipt against an order brings its order along.
        if (order_id.empty()) order_id = receipt_order;
    }
    // These replace the ids record_from copied from the request, because the order may have come
    // from the receipt just above. settle_documents later reads both from the record.
    record["goodsReceiptId"] = receipt_id.empty() ? Json() : Json(receipt_id);
    record["purchaseOrderId"] = order_id.empty() ? Json() : Json(order_id);
    if (!order_id.empty()) {
        auto order = get_sync_doc(ctx.db, ctx.org_id, "purchaseOrders", order_id);
        if (!order || text(order->data, "supplierId") != supplier_id)
            throw ApiFailure{404, "NOT_FOUND", "Purchase order not found"};
        if (text(order->data, "status") == "CANCELLED") throw ApiFailure{409, "CONFLICT", "This purchase order was cancelled"};
        record["purchaseOrder"] = {{"id", order_id}, {"orderNumber", member(order->data, "orderNumber")}};
    }
}

std::string lower_text_of(std::string name) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for bytes outside ASCII. The change goes byte by byte.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The names a billed line answers to: its own, and its stock row's and product's (a bill names
// "Loose Sugar — per kg" where the order said "Loose Sugar").
std::vector<std::set<std::string>> billed_names(SyncContext& ctx, const Json& items) {
    // One set per item, in the order of the items: match_status looks up names[i] for items[i], so
    // an item may not be skipped here even when it has no name at all.
    std::vector<std::set<std::string>> out;
    for (const auto& item : items) {
        std::set<std::string> names{lower_text_of(text(item, "productName"))};
        const std::string row_id = text(item, "inventoryItemId");
        if (auto row = row_id.empty() ? std::nullopt : get_sync_doc(ctx.db, ctx.org_id, "inventory", row_id)) {
            names.insert(lower_text_of(text(row->data, "name")));
            names.insert(lower_text_of(text(member(row->data, "product"), "name")));
        }
        // Without this, a billed line lacking a name would match every document line lacking one.
        names.erase("");
        out.push_back(std::move(names));
    }
    return out;
}

// The order match: each line of the receipt (else of the order) against the bill's lines, by
// stock row where both know it, else by name; every billed line must be accounted for.
std::string match_status(SyncContext& ctx, const Json& items, const Json& lines, const char* quantity_key) {
    const auto names = billed_names(ctx, items);
    // Marks billed lines already taken, so that none counts towards two document lines. Any left
    // unmarked at the end is something billed but not on the document, and that is a mismatch too.
    std::vector<bool> used(items.size(), false);
    for (const auto& line : lines) {
        const std::string row = text(line, "inventoryItemId");
        const std::string name = lower_text_of(text(line, "productName"));
        int64_t billed = 0;
        bool found = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (used[i]) continue;
            const bool same_row = !row.empty() && text(items[i], "inventoryItemId") == row;
            // Either test is enough: a billed line with a different stock row can still match by
            // name. The loop goes on after a match, so a bill may split a document line: 6 and 4
            // billed against 10 received add up and match.
            if (!same_row && !names[i].count(name)) continue;
            used[i] = true;
            found = true;
            billed += quantity_units(items[i]["quantity"]);
        }
        if (!found || billed != quantity_units(member(line, quantity_key))) return "MISMATCH";
    }
    return std::all_of(used.begin(), used.end(), [](bool u) { return u; }) ? "MATCHED" : "MISMATCH";
}

// A posted bill settles the documents it names: the match is worked out and the order and the
// receipt read "BILLED" (their statuses before are kept, for a cancel to give back).
void settle_documents(SyncContext& ctx, Json& record, int64_t stamp) {
    // Runs after the lines are posted, so items already carry the ids of rows the bill created and
    // billed_names can read those rows. The status stays null for a bill that names neither
    // document.
    record["matchStatus"] = nullptr;
    Json before = Json::object();
    const std::string receipt_id = text(record, "goodsReceiptId"), order_id = text(record, "purchaseOrderId");
    auto receipt = receipt_id.empty() ? std::nullopt : get_sync_doc(ctx.db, ctx.org_id, "goodsReceipts", receipt_id);
    auto order = order_id.empty() ? std::nullopt : get_sync_doc(ctx.db, ctx.org_id, "purchaseOrders", order_id);
    // The receipt is compared first because it says what arrived; the order's quantities count
    // only when there is no receipt.
    if (receipt) record["matchStatus"] = match_status(ctx, record["items"], member(receipt->data, "lines"), "qtyReceived");
    else if (order) record["matchStatus"] = match_status(ctx, record["items"], member(order->data, "lines"), "qtyOrdered");
    const auto bill = [&](std::optional<SyncDoc>& doc, const char* store, const std::string& id) {
        if (!doc) return;
        // The old status has to be noted before it is overwritten. It is filed under the store's
        // name, the key unsettle_documents looks it up by.
        before[store] = member(doc->data, "status");
        doc->data["status"] = "BILLED";
        put_sync_doc(ctx.db, ctx.org_id, store, id, doc->data, doc->created_ms, stamp);
    };
    bill(receipt, "goodsReceipts", receipt_id);
    bill(order, "purchaseOrders", order_id);
    record["documentStatusBefore"] = std::move(before);
}

// A cancelled bill gives its order and receipt their statuses back, unless they moved on since.
void unsettle_documents(SyncContext& ctx, const Json& record, int64_t stamp) {
    const Json& before = member(record, "documentStatusBefore");
    for (const auto& [store, key] : {std::pair{"goodsReceipts", "goodsReceiptId"}, std::pair{"purchaseOrders", "purchaseOrderId"}}) {
        const auto id = field_text(record, key);
        // No text status was kept if the document was missing at posting or had none then, and
        // such a document is left alone.
        if (!id || !member(before, store).is_string()) continue;
        auto doc = get_sync_doc(ctx.db, ctx.org_id, store, *id);
        if (!doc || text(doc->data, "status") != "BILLED") continue;
        doc->data["status"] = before[store];
        put_sync_doc(ctx.db, ctx.org_id, store, *id, doc->data, doc->created_ms, stamp);
    }
}

// The purchase's content from a request: supplier, dates, lines and totals (no stock yet).
Json record_from(SyncContext& ctx, const std::string& id, const Json& request, Json record) {
    // Fills in the record it is given: an empty one from create, the stored draft from update, so
    // fields not set here, such as createdAt and branchId, survive an edit. It writes nothing to
    // the database, so a refused request leaves a stored draft as it was.
    const Json supplier = supplier_of(ctx, text(request, "supplierId"));
    int64_t subtotal = 0, line_tax = 0;
    Json items = priced_items(id, request, subtotal, line_tax);
    if (items.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Add at least one product"};
    const int64_t discount = std::max<int64_t>(0, rupees_to_paise(member(request, "discountRupees")));
    const int64_t tax = std::max<int64_t>(0, rupees_to_paise(member(request, "taxRupees")));
    const int64_t extra = std::max<int64_t>(0, rupees_to_paise(member(request, "extraChargesRupees")));
    // The tax added is the bill's own taxRupees; the sum of the line taxes is only kept beside it
    // as lineTaxPaise. With lines of 10000, discount 500, tax 1710 and no extras, the total is
    // 11210. A discount larger than the rest stops at 0, which a draft may hold but post_record
    // refuses.
    const int64_t total = std::max<int64_t>(0, subtotal - discount + tax + extra);
    const std::string type = supply_type(text(supplier, "gstNumber"), shop_gstin(ctx.db, ctx.org_id));
    // Half the tax rounded down, with SGST taking the remainder so that the two add up exactly:
    // 1711 splits into 855 and 856. Between states the whole tax goes to IGST instead.
    const int64_t cgst = type == "INTER" ? 0 : tax / 2;
    for (const char* key : {"supplierId", "purchaseDate", "billNumber", "dueDate", "notes", "purchaseOrderId",
                            "goodsReceiptId", "paymentIntent", "paymentMethod"})
        record[key] = text_or_null(request, key);
    record["id"] = id;
    // A copy of the supplier as it stands now. Later changes to the supplier reach a draft when it
    // is next saved, but not a posted purchase, since update then changes only the notes.
    record["supplier"] = {{"id", supplier["id"]},
                          {"name", text(supplier, "name")},
                          {"gstNumber", text_or_null(supplier, "gstNumber")},
                          {"address", text_or_null(supplier, "address")},
                          {"phone", text_or_null(supplier, "phone")}};
    if (record["purchaseDate"].is_null()) record["purchaseDate"] = sync_iso_time(ctx.now_ms).substr(0, 10);
    record["paymentTerms"] = field_text(request, "paymentTerms").value_or("COD");
    record["paymentMethod"] = field_text(request, "paymentMethod").value_or("CASH");
    record["items"] = std::move(items);
    record["subtotalPaise"] = paise_json(subtotal);
    record["discountPaise"] = paise_json(discount);
    record["taxPaise"] = paise_json(tax);
    record["lineTaxPaise"] = paise_json(line_tax);
    record["extraChargesPaise"] = paise_json(extra);
    record["totalPaise"] = paise_json(total);
    record["supplyType"] = type;
    record["cgstPaise"] = paise_json(cgst);
    record["sgstPaise"] = paise_json(type == "INTER" ? 0 : tax - cgst);
    record["igstPaise"] = paise_json(type == "INTER" ? tax : 0);
    record["fingerprint"] = request_fingerprint(request);
    record["lines"] = member(request, "lines");
    // Kept for posting: paid_for_intent reads it from the record, perhaps long after the request
    // that sent it.
    record["paidRupees"] = member(request, "paidRupees");
    // Must follow the field copying above, because it reads the record's supplierId and replaces
    // the two document ids.
    link_documents(ctx, id, request, record);
    return record;
}

// Stock row, product and cost for one line: a linked row takes in the quantity at the weighted
// average; an unlinked line becomes a new row (and product, unless it adds a variant to one).
// Each line that raises stock leaves an event in its row's history: "Stock added" on a row the
// shop had, its creation on a new one.
void post_line(SyncContext& ctx, const std::string& purchase_id, Json& item, int64_t stamp, std::set<std::string>& touched,
               bool already_in_stock, std::vector<InventoryEvent>& received) {
    const std::string actor = ctx.creator.is_object() ? text(ctx.creator, "id") : std::string();
    // Only the history events take quantities as floating point; the stock and cost sums below
    // stay in whole units.
    const auto quantity_of = [](int64_t units) { return static_cast<double>(units) / kQuantityScale; };
    const int64_t units = quantity_units(item["quantity"]);
    const int64_t taxable = paise_value(item["lineTotalPaise"]);
    const std::string linked = text(item, "inventoryItemId");
    const Json sell = item["sellPricePaise"];
    // A line linked to a row that cannot be found leaves this empty and is treated like an
    // unlinked one: it gets a new row, and its inventoryItemId is replaced.
    auto row = linked.empty() ? std::nullopt : get_sync_doc(ctx.db, ctx.org_id, "inventory", linked);
    // What cancel needs to undo this line: the units and value that went in, and further down the
    // row, its prices before and its version after.
    Json posting = {{"quantityUnits", units}, {"taxablePaise", taxable}};
    // This spares only rows that exist; an unlinked line still creates stock, even with the flag
    // set. The row's present version is noted as the version after, so cancel sees the row as
    // unchanged for as long as that version stands.
    if (row && already_in_stock) {
        // A purchase the shop's opening stock already holds: the row stays as it is.
        posting.update({{"inventoryItemId", linked},
                        {"costBeforePaise", member(row->data, "costPaise")},
                        {"sellBeforePaise", member(row->data, "sellPaise")},
                        {"stockVersionAfter", member(row->data, "stockVersion")}});
        item["resolvedProductId"] = text_or_null(row->data, "productId");
    } else if (row) {
        Json& data = row->data;
        const int64_t before_units = quantity_units(member(data, "quantity"));
        const int64_t before_cost = paise_value(member(data, "costPaise"));
        const int64_t after_units = before_units + units;
        // The average in paise per whole unit, from the value before tax. 10 pieces at 5000 joined
        // by 5 worth 30000 give (50000 + 30000) / 15, so 5333. Units are scaled by kQuantityScale,
        // hence the factor on the value, and the products are widened first because they can pass
        // 64 bits. If the row held nothing or less, its old cost has no weight and the bill's own
        // unit cost is taken.
        const int64_t cost = before_units > 0
                                 ? divide_half_up(static_cast<wide_int>(before_units) * before_cost +
                                                      static_cast<wide_int>(taxable) * kQuantityScale,
                                                  after_units)
                                 : divide_half_up(static_cast<wide_int>(taxable) * kQuantityScale, units);
        posting["inventoryItemId"] = linked;
        // Both prices are saved before the lines below overwrite them, since data refers to the
        // row itself.
        posting["costBeforePaise"] = member(data, "costPaise");
        posting["sellBeforePaise"] = member(data, "sellPaise");
        data["quantity"] = quantity_number(after_units);
        data["costPaise"] = paise_json(cost);
        // A line without a selling price leaves the row's price as it was.
        if (!sell.is_null()) data["sellPaise"] = sell;
        // Marks this change to the row. Cancel compares it with the row's version then, and gives
        // the old cost back exactly only if nothing has raised it since.
        const int64_t version = paise_value(member(data, "stockVersion")) + 1;
        data["stockVersion"] = version;
        posting["stockVersionAfter"] = version;
        // Written at once rather than after the loop, because a second line of the same bill on
        // this row reads it again and must start from the new quantity, cost and version.
        put_sync_doc(ctx.db, ctx.org_id, "inventory", linked, data, row->created_ms, stamp);
        received.push_back({linked, "STOCK_RECEIVED", ctx.now_ms, actor, quantity_of(before_units), quantity_of(after_units), ""});
        touched.insert(linked);
        item["resolvedProductId"] = text_or_null(data, "productId");
    } else {
        // For purchase P7 and line P7-L3 this is "-L3", so the new row is P7-L3-stock and a new
        // product P7-L3-product. The ids follow from the line alone and differ between lines.
        const std::string index = text(item, "id").substr(purchase_id.size());
        const std::string inventory_id = purchase_id + index + "-stock";
        std::string product_id = text(item, "productId");
        // A variant is added only if the line asks for it and the product it names exists;
        // otherwise the line gets its own product, so the stock row does not point at a missing
        // one.
        const bool new_product = text(item, "resolveAction") != "add_variant" || product_id.empty() ||
                                 !get_sync_doc(ctx.db, ctx.org_id, "products", product_id);
        if (new_product) {
            product_id = purchase_id + index + "-product";
            put_sync_doc(ctx.db, ctx.org_id, "products", product_id,
                         {{"name", item["productName"]},
                          {"itemKind", "PRODUCT"},
                          {"gstRatePercent", item["gstRatePercent"]},
                          {"hsnSac", item["hsnSac"]},
                          {"unit", "pcs"},
                          {"createdAt", sync_iso_time(ctx.now_ms)}},
                         ctx.now_ms, stamp);
        }
        const Json size = item["lineSize"];
        Json data = {{"productId", product_id},
                     {"product", {{"id", product_id}, {"name", item["productName"]}, {"itemKind", "PRODUCT"}}},
                     {"name", item["productName"]},
                     {"size", size},
                     {"variantLabel", size},
                     {"barcode", "29" + std::to_string(100000000 + (stamp % 900000000))},
                     {"barcodeAliases", Json::array()},
                     {"unit", "pcs"},
                     {"quantity", quantity_number(units)},
                     {"costPaise", paise_json(divide_half_up(static_cast<wide_int>(taxable) * kQuantityScale, units))},
                     {"sellPaise", sell.is_null() ? Json("0") : sell},
                     {"gstRatePercent", item["gstRatePercent"]},
                     {"hsnSac", item["hsnSac"]},
                     {"stockVersion", 1},
                     {"createdAt", sync_iso_time(ctx.now_ms)}};
        // New stock sits in the purchase's branch; a bill entered for all branches stocks the
        // shop's default one, so a shop keeping stock per branch can still sell it.
        std::string branch = ctx.branch_id && *ctx.branch_id != "all" ? *ctx.branch_id : std::string();
        if (branch.empty())
            if (auto fallback = ctx.db.row("SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position, id LIMIT 1",
                                           {ctx.org_id}))
                branch = fallback->text(0);
        // An organization without branches gets a row with no branchId.
        if (!branch.empty()) data["branchId"] = branch;
        put_sync_doc(ctx.db, ctx.org_id, "inventory", inventory_id, std::move(data), ctx.now_ms, stamp);
        // A row the bill creates starts its history with the bill, as one made in the catalogue does.
        received.push_back({inventory_id, "CREATED", ctx.now_ms, actor, std::nullopt, quantity_of(units), ""});
        touched.insert(inventory_id);
        posting["inventoryItemId"] = inventory_id;
        // No earlier prices are noted for a row the bill created, so cancel takes the quantity
        // back out and leaves its selling price alone. The row itself is not removed.
        posting["created"] = true;
        posting["stockVersionAfter"] = 1;
        item["inventoryItemId"] = inventory_id;
        item["resolvedProductId"] = product_id;
    }
    item["posting"] = std::move(posting);
}

// Carries out the posting but leaves storing the record to the caller. It does not look at the
// status, and a second run would raise stock again, so callers must pass only a record that is
// still a draft.
void post_record(SyncContext& ctx, const std::string& id, Json& record, int64_t stamp, std::set<std::string>& touched,
                 bool already_in_stock = false) {
    const int64_t total = paise_value(record["totalPaise"]);
    // Checked before the first line is posted, while no stock row or counter has been changed.
    if (total <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Purchase total must be greater than zero"};
    // The events wait here until the voucher number is taken, because their notes name it.
    std::vector<InventoryEvent> received;
    for (auto& item : record["items"]) post_line(ctx, id, item, stamp, touched, already_in_stock, received);
    record["status"] = "ACTIVE";
    record["purchaseNumber"] = next_voucher_number(ctx);
    std::string source = "Purchase " + text(record, "purchaseNumber");
    if (record["goodsReceipt"].is_object()) source += " · Goods receipt " + text(record["goodsReceipt"], "receiptNumber");
    for (auto& event : received) {
        event.notes = source;
        record_inventory_event(ctx.db, ctx.org_id, event);
    }
    record["postedAt"] = sync_iso_time(ctx.now_ms);
    settle_documents(ctx, record, stamp);
    Json payments = Json::array();
    // Booked as payment P1 when there is one; add_payment numbers on from the length of this list.
    const int64_t paid = paid_for_intent(record, total);
    if (paid > 0)
        payments.push_back({{"id", id + "-P1"},
                            {"amountPaise", paise_json(paid)},
                            {"paymentMethod", record["paymentMethod"]},
                            {"createdBy", record["createdBy"]},
                            {"notes", nullptr},
                            {"createdAt", sync_iso_time(ctx.now_ms)}});
    record["payments"] = std::move(payments);
    record["paidAmountPaise"] = paise_json(paid);
    record["paymentStatus"] = payment_status(paid, total);
}

}  // namespace

LineAmounts line_amounts(const Json& line) {
    // A line without a usable quantity or rate gets these starting amounts back. For 2.5 pieces at
    // 40 rupees, 2500000 × 4000000 / 10^9 gives 10000 paise, which is 100 rupees.
    LineAmounts out;
    const auto units = scaled_half_up(member(line, "quantity"), kQuantityPlaces);
    const auto rate_millipaise = scaled_half_up(member(line, "rateRupees"), 5);
    if (!units || !rate_millipaise || *units <= 0) return out;
    // quantity (millionths) × rate (1/100000 rupee) is 10^11 of a rupee: 10^9 of a paisa.
    out.gross = divide_half_up(static_cast<wide_int>(*units) * *rate_millipaise, 1'000'000'000);
    // Hundredths of a percent, so 18 becomes 1800 and 10000 stands for the whole. A rate that is
    // missing, zero or negative adds no tax.
    const auto percent_hundredths = scaled_half_up(member(line, "gstRatePercent"), 2);
    const int64_t rate = percent_hundredths.value_or(0);
    out.taxable = out.gross;
    if (rate > 0) {
        if (member(line, "taxInclusive") == true) {
            // Takes the tax out of a price that includes it: 11800 at 18 percent is 11800 × 10000
            // / 11800, so 10000 taxable and 1800 tax. The tax is found by subtraction, so the two
            // parts add up to the gross whatever the rounding.
            out.taxable = divide_half_up(static_cast<wide_int>(out.gross) * 10000, 10000 + rate);
            out.tax = out.gross - out.taxable;
        } else {
            out.tax = divide_half_up(static_cast<wide_int>(out.gross) * rate, 10000);
        }
    }
    return out;
}

// Text for comparing the content of two requests. Ids, times, the branch and the acknowledgements
// are removed, so the same bill sent again with new ones gives the same text. The intent stays in,
// so a draft and its posted form differ. It works on a copy and expects a JSON object.
std::string request_fingerprint(const Json& request) {
    Json content = request;
    for (const char* key : {"clientId", "idempotencyKey", "_pendingSync", "createdAt", "clientCreatedAt", "branchId",
                            "acknowledgeDuplicateBill", "acknowledgeNewProducts", "ddmmConfirm", "orgId", "id"})
        content.erase(key);
    return content.dump();
}

// Prefers the shop's own gstin and falls back to the one under taxInvoice. An unknown
// organization, or one with neither, gives "", which makes its purchases INTRA.
std::string shop_gstin(Database& db, const std::string& org_id) {
    auto row = db.row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    const Json settings = stored_object(row ? row->text(0) : "{}");
    const Json& shop = member(settings, "shop");
    if (auto own = field_text(shop, "gstin")) return *own;
    return field_text(member(shop, "taxInvoice"), "gstin").value_or("");
}

// INTER needs both states known and different, as with "27..." and "29...". If either is unknown
// the bill counts as INTRA, and record_from splits its tax into CGST and SGST.
std::string supply_type(const std::string& seller_gstin, const std::string& buyer_gstin) {
    const std::string seller = state_code(seller_gstin), buyer = state_code(buyer_gstin);
    return !seller.empty() && !buyer.empty() && seller != buyer ? "INTER" : "INTRA";
}

// Builds the purchase as a draft and then posts it in memory, unless the intent is "draft"; a
// request without an intent is posted. The record is stored once, in its final state.
Json create(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp, std::set<std::string>& touched) {
    Json record = record_from(ctx, id, request, Json::object());
    record["clientId"] = id;
    record["createdBy"] = ctx.creator.is_object() ? Json{{"name", member(ctx.creator, "name")}} : Json{{"name", "Shop"}};
    record["createdAt"] = sync_iso_time(ctx.now_ms);
    record["branchId"] = text_or_null(request, "branchId");
    // The branch named in the request wins. The context's branch fills in only when it is a single
    // one; for "all" the purchase keeps no branch.
    if (record["branchId"].is_null() && ctx.branch_id && *ctx.branch_id != "all") record["branchId"] = *ctx.branch_id;
    record["status"] = "DRAFT";
    record["purchaseNumber"] = nullptr;
    record["payments"] = Json::array();
    record["paidAmountPaise"] = "0";
    record["paymentStatus"] = "UNPAID";
    record["booksPosted"] = nullptr;
    record["matchStatus"] = nullptr;
    if (text(request, "intent") != "draft") post_record(ctx, id, record, stamp, touched);
    store(ctx, id, record, stamp);
    return record;
}

// Enters a purchase whose goods the stock already counts. It is first saved as a draft, with the
// intent overridden so that create does not post it and raise stock, then posted with the flag
// that leaves linked rows alone. It still takes a voucher number, settles its documents and books
// its payment. The set of touched rows is not handed back.
Json seed_posted(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp) {
    Json draft = request;
    draft["intent"] = "draft";
    std::set<std::string> touched;
    Json record = create(ctx, id, draft, stamp, touched);
    if (text(request, "intent") == "draft") return record;
    post_record(ctx, id, record, stamp, touched, true);
    store(ctx, id, record, stamp);
    return record;
}

Json update(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp) {
    Json record = load(ctx, id);
    const std::string status = text(record, "status");
    if (status == "CANCELLED") throw ApiFailure{400, "VALIDATION_ERROR", "Cannot edit a cancelled purchase"};
    // Only a draft is rebuilt from the request. Once posted, the lines and totals have already
    // moved stock and taken a number, so just the notes change, and a request without notes clears
    // them.
    if (status == "DRAFT") record = record_from(ctx, id, request, record);
    else record["notes"] = text_or_null(request, "notes");
    store(ctx, id, record, stamp);
    return record;
}

Json post_draft(SyncContext& ctx, const std::string& id, int64_t stamp, std::set<std::string>& touched) {
    Json record = load(ctx, id);
    if (text(record, "status") == "CANCELLED") throw ApiFailure{400, "VALIDATION_ERROR", "Cannot edit a cancelled purchase"};
    // A purchase already posted comes back as it is, so repeating the call does not raise stock
    // twice.
    if (text(record, "status") != "DRAFT") return record;
    post_record(ctx, id, record, stamp, touched);
    store(ctx, id, record, stamp);
    return record;
}

Json cancel(SyncContext& ctx, const std::string& id, int64_t stamp, std::set<std::string>& touched) {
    Json record = load(ctx, id);
    const std::string status = text(record, "status");
    if (status == "CANCELLED") throw ApiFailure{400, "VALIDATION_ERROR", "Purchase already cancelled"};
    // A draft has moved no stock, so it is only marked. load treats DISCARDED as not found, so
    // later calls no longer reach it.
    if (status == "DRAFT") {
        record["status"] = "DISCARDED";
        store(ctx, id, record, stamp);
        return record;
    }
    // The lines of each stock row, in posting order. Every row is checked before anything
    // moves: one that would go below zero refuses the whole cancel.
    struct RowBack {
        std::string id;
        SyncDoc doc;
        // These point into record["items"], so the items must not be changed or moved until the
        // loop that takes the stock back has finished.
        std::vector<const Json*> postings;
        int64_t units = 0;
        std::string name;
    };
    std::vector<RowBack> rows;
    for (const auto& item : record["items"]) {
        const Json& posting = member(item, "posting");
        const std::string row_id = text(posting, "inventoryItemId");
        auto found = std::find_if(rows.begin(), rows.end(), [&](const RowBack& r) { return r.id == row_id; });
        if (found == rows.end()) {
            auto doc = row_id.empty() ? std::nullopt : get_sync_doc(ctx.db, ctx.org_id, "inventory", row_id);
            // A line with no posting, or whose row is gone, has nothing to take back and does not
            // stop the cancel.
            if (!doc) continue;
            rows.push_back({row_id, std::move(*doc), {}, 0, text(item, "productName")});
            found = rows.end() - 1;
        }
        found->postings.push_back(&posting);
        // Summed per row because the check below must see all its lines together: with 8 in stock,
        // two lines of 5 would each pass alone, yet 10 cannot be taken out.
        found->units += paise_value(posting["quantityUnits"]);
    }
    for (const auto& row : rows)
        if (quantity_units(member(row.doc.data, "quantity")) < row.units)
            throw ApiFailure{409, "INSUFFICIENT_STOCK", "Not enough stock to reverse purchase for \"" + row.name + "\""};
    for (auto& row : rows) {
        Json& data = row.doc.data;
        int64_t now_units = quantity_units(member(data, "quantity"));
        // Untouched since this purchase's last line: the costs before it come back exactly.
        // Moved since (sold, counted): each line is taken back out of the average.
        const bool untouched = paise_value(member(data, "stockVersion")) ==
                               paise_value((*row.postings.back())["stockVersionAfter"]);
        // The last line posted is undone first. If two lines took the cost from 100 to 110 to 120,
        // they noted 100 and 110, and going backwards ends at 100; going forwards would end at
        // 110.
        for (auto it = row.postings.rbegin(); it != row.postings.rend(); ++it) {
            const Json& posting = **it;
            const int64_t units = paise_value(posting["quantityUnits"]);
            const int64_t left = now_units - units;
            if (untouched) {
                if (posting.contains("costBeforePaise")) data["costPaise"] = posting["costBeforePaise"];
                if (posting.contains("sellBeforePaise")) data["sellPaise"] = posting["sellBeforePaise"];
            } else if (left > 0) {
                // The average worked backwards: with 15 pieces at 5333 now and 5 bought for 30000
                // going out, (79995 - 30000) / 10 is 4999.5, which rounds to 5000. The cost may
                // have changed since the purchase, so a negative result is held at 0. When nothing
                // is left there is no average to work out, and the last cost stays.
                const int64_t cost = divide_half_up(static_cast<wide_int>(now_units) * paise_value(member(data, "costPaise")) -
                                                        static_cast<wide_int>(paise_value(posting["taxablePaise"])) * kQuantityScale,
                                                    left);
                data["costPaise"] = paise_json(std::max<int64_t>(0, cost));
            }
            now_units = left;
        }
        data["quantity"] = quantity_number(now_units);
        // The version goes up here too rather than back. Another purchase's note on this row then
        // no longer matches, and cancelling that one works through the average instead of
        // restoring a price that is out of date.
        data["stockVersion"] = paise_value(member(data, "stockVersion")) + 1;
        put_sync_doc(ctx.db, ctx.org_id, "inventory", row.id, data, row.doc.created_ms, stamp);
        touched.insert(row.id);
    }
    unsettle_documents(ctx, record, stamp);
    record["status"] = "CANCELLED";
    record["cancelledAt"] = sync_iso_time(ctx.now_ms);
    store(ctx, id, record, stamp);
    return record;
}

Json add_payment(SyncContext& ctx, const std::string& id, const Json& body, const Json& creator, int64_t stamp) {
    Json record = load(ctx, id);
    if (text(record, "status") == "CANCELLED") throw ApiFailure{400, "VALIDATION_ERROR", "Cannot pay a cancelled purchase"};
    if (text(record, "status") != "ACTIVE") throw ApiFailure{400, "VALIDATION_ERROR", "Post the purchase before paying it"};
    // From here to the end either a preview or the changed purchase is returned. The two answers
    // have different shapes, and the caller tells them apart by requiresTdsConfirm.
    const int64_t amount = rupees_to_paise(member(body, "amountRupees"));
    if (amount <= 0) throw ApiFailure{400, "VALIDATION_ERROR", "Payment amount must be greater than zero"};
    const int64_t total = paise_value(record["totalPaise"]);
    const int64_t paid = paise_value(record["paidAmountPaise"]);
    // Paying exactly what is still owed is allowed; one paisa more is refused.
    if (paid + amount > total) throw ApiFailure{400, "VALIDATION_ERROR", "Payment exceeds purchase total"};
    auto supplier = get_sync_doc(ctx.db, ctx.org_id, "suppliers", text(record, "supplierId"));
    // Needs a name because party is a reference to it. With the supplier gone, party is empty, no
    // rate or section is found and no tax is withheld.
    const Json no_supplier = Json::object();
    const Json& party = supplier ? supplier->data : no_supplier;
    const int64_t rate_bps = paise_value(member(party, "tdsRateBps"));
    const auto section = field_text(party, "tdsSectionCode");
    int64_t tds = 0;
    if (section && rate_bps > 0) {
        // The rate is in basis points, so 1000000 paise at 100 gives 10000. Until the body
        // confirms it, the amount is only shown and nothing is stored; the caller sends the
        // payment again with confirmTds set to true.
        tds = divide_half_up(static_cast<wide_int>(amount) * rate_bps, 10000);
        if (member(body, "confirmTds") != true)
            return {{"requiresTdsConfirm", true},
                    {"preview", {{"basePaise", paise_json(amount)},
                                 {"amountPaise", paise_json(tds)},
                                 {"rateBps", rate_bps},
                                 {"sectionCode", *section},
                                 {"description", field_text(party, "tdsDescription").value_or("Contractor payments")},
                                 {"partyName", text(party, "name")}}}};
    }
    // Payments of a posted purchase are only ever added to the list, so its length plus one has
    // not been used before.
    const std::string number = std::to_string(record["payments"].size() + 1);
    Json payment = {{"id", id + "-P" + number},
                    {"amountPaise", paise_json(amount)},
                    {"paymentMethod", field_text(body, "paymentMethod").value_or("CASH")},
                    {"createdBy", creator.is_object() ? Json{{"name", member(creator, "name")}} : Json{{"name", "Shop"}}},
                    {"notes", text_or_null(body, "notes")},
                    {"createdAt", sync_iso_time(ctx.now_ms)}};
    if (tds > 0) payment["tdsPaise"] = paise_json(tds);
    record["payments"].push_back(std::move(payment));
    // The full amount counts as paid, including the part withheld as tax, so the bill can reach
    // PAID although the supplier received less.
    record["paidAmountPaise"] = paise_json(paid + amount);
    record["paymentStatus"] = payment_status(paid + amount, total);
    store(ctx, id, record, stamp);
    return {{"purchase", view(record)}};
}

// Copies a fixed list of fields, with null for those the record lacks. Working data such as the
// fingerprint and documentStatusBefore stays out, and a new record field reaches callers only once
// it is named here.
Json view(const Json& record) {
    Json out = Json::object();
    for (const char* key : {"id", "purchaseNumber", "status", "paymentStatus", "booksPosted", "supplierId", "supplier",
                            "purchaseDate", "billNumber", "paymentTerms", "dueDate", "matchStatus", "purchaseOrder",
                            "goodsReceipt", "createdBy", "subtotalPaise", "discountPaise", "taxPaise",
                            "extraChargesPaise", "totalPaise", "paidAmountPaise", "cgstPaise", "sgstPaise", "igstPaise",
                            "supplyType", "notes", "payments", "branchId", "createdAt"})
        out[key] = member(record, key);
    Json items = Json::array();
    for (const auto& item : member(record, "items")) {
        Json line = item;
        // Removed from the copy only: the stored record must keep its posting notes, or cancel
        // could not take the stock back.
        line.erase("posting");
        line.erase("productId");
        items.push_back(std::move(line));
    }
    out["items"] = std::move(items);
    if (!out["payments"].is_array()) out["payments"] = Json::array();
    out["_pendingSync"] = false;
    return out;
}

// The short form for lists: it carries the number of lines rather than the lines, and the
// supplier's id and name only.
Json list_row(const Json& record) {
    const Json& supplier = member(record, "supplier");
    return {{"id", member(record, "id")},
            {"purchaseDate", member(record, "purchaseDate")},
            {"supplier", {{"id", member(supplier, "id")}, {"name", member(supplier, "name")}}},
            {"purchaseNumber", member(record, "purchaseNumber")},
            {"billNumber", member(record, "billNumber")},
            {"_count", {{"items", member(record, "items").is_array() ? record["items"].size() : 0}}},
            {"totalPaise", member(record, "totalPaise")},
            {"status", member(record, "status")},
            {"paymentStatus", member(record, "paymentStatus")},
            {"createdBy", member(record, "createdBy")},
            {"_pendingSync", false}};
}

// Builds the supplier's ledger and totals from purchases and notes. Credits are what the shop
// comes to owe and debits what lowers it, so a positive balance is still to be paid. A bill of
// 50000, a payment of 20000 and a credit note of 5000 leave 25000.
Json supplier_summary(SyncContext& ctx, const Json& supplier) {
    const std::string supplier_id = text(supplier, "id");
    struct Entry {
        std::string date;
        Json line;
    };
    std::vector<Entry> entries;
    int64_t purchased = 0, paid = 0, active = 0, drafts = 0;
    for (const auto& record : shop::docs(ctx.db, ctx.org_id, kStore)) {
        if (text(record, "supplierId") != supplier_id) continue;
        const std::string status = text(record, "status");
        if (status == "DRAFT") ++drafts;
        // Drafts are only counted. Discarded and cancelled purchases drop out together with their
        // payments, so cancelling a bill takes both sides off the ledger.
        if (status != "ACTIVE") continue;
        ++active;
        const int64_t total = paise_value(record["totalPaise"]);
        purchased += total;
        const std::string number = text(record, "purchaseNumber");
        const std::string bill = text(record, "billNumber");
        entries.push_back({text(record, "purchaseDate"),
                           {{"id", text(record, "id") + "-bill"},
                            {"date", record["purchaseDate"]},
                            {"particulars", "Purchase"},
                            {"narration", bill.empty() ? Json() : Json("Supplier bill " + bill)},
                            {"voucherType", "Purchase"},
                            {"voucherNo", number},
                            {"debitPaise", "0"},
                            {"creditPaise", paise_json(total)},
                            {"sourceId", record["id"]}}});
        for (const auto& payment : member(record, "payments")) {
            const int64_t amount = paise_value(member(payment, "amountPaise"));
            paid += amount;
            entries.push_back({text(payment, "createdAt"),
                               {{"id", text(payment, "id")},
                                {"date", member(payment, "createdAt")},
                                {"particulars", "Payment"},
                                {"narration", text(payment, "paymentMethod") + " against " + number},
                                {"voucherType", "Payment"},
                                {"voucherNo", number},
                                {"debitPaise", paise_json(amount)},
                                {"creditPaise", "0"},
                                {"sourceId", record["id"]}}});
        }
    }
    for (const auto& note : shop::docs(ctx.db, ctx.org_id, "supplierNotes")) {
        if (text(note, "supplierId") != supplier_id) continue;
        const bool credit = text(note, "kind") == "credit";
        const int64_t total = paise_value(member(note, "totalPaise"));
        // A supplier's credit note lowers what the shop owes; a debit note raises it.
        if (credit) paid += total;
        else purchased += total;
        entries.push_back({text(note, "documentDate"),
                           {{"id", text(note, "id")},
                            {"date", member(note, "documentDate")},
                            {"particulars", credit ? "Supplier credit note" : "Supplier debit note"},
                            {"narration", member(note, "reason")},
                            {"voucherType", credit ? "Credit note" : "Debit note"},
                            {"voucherNo", member(note, "noteNumber")},
                            {"debitPaise", paise_json(credit ? total : 0)},
                            {"creditPaise", paise_json(credit ? 0 : total)},
                            {"sourceId", text_or_null(note, "purchaseId")}}});
    }
    // Dates are compared as text, which follows time when they are written year first. A bill with
    // a plain day sorts before a payment whose timestamp starts with that same day, because the
    // shorter text comes first. Entries with equal dates stay in the order they were gathered.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
    Json lines = Json::array();
    // Has to run after the sort, since each line shows the balance up to that point. Every credit
    // was also added to purchased and every debit to paid, so the last balance equals
    // outstandingPaise.
    int64_t balance = 0;
    for (auto& entry : entries) {
        balance += paise_value(entry.line["creditPaise"]) - paise_value(entry.line["debitPaise"]);
        entry.line["balancePaise"] = paise_json(balance);
        lines.push_back(std::move(entry.line));
    }
    return {{"supplier", supplier},
            {"stats", {{"totalPurchasedPaise", paise_json(purchased)},
                       {"totalPaidPaise", paise_json(paid)},
                       {"outstandingPaise", paise_json(purchased - paid)},
                       {"activePurchaseCount", active},
                       {"draftCount", drafts}}},
            {"ledger", {{"lines", lines}}}};
}

}  // namespace kx::cloud::purchases
