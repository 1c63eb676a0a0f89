// Returns and exchanges online: what a bill can still take back, the list, one receipt, and a
// new return (stored with its refund worked out, the stock moved as a device push moves it).
#include <cmath>
#include <map>

#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// A number as the pages print it: 100 is "100", 45.5 is "45.5".
std::string js_number(double value) {
    // Whole values below 1e15 go through int64_t, which the bound keeps well in range, because
    // dump() would print 100.0 with its ".0". The text also becomes part of sale_line_key, so a
    // change of format changes the keys that stored returns are matched by.
    if (std::floor(value) == value && std::abs(value) < 1e15) return std::to_string(static_cast<int64_t>(value));
    return Json(value).dump();
}

// The 1e-9 nudge, taken away from zero, repairs halves that binary stores a little low: 1.005 *
// 100 comes out as 100.49999999999999, which would round to 1.00; with the nudge it gives 1.01.
double round2(double value) { return std::round(value * 100 + (value >= 0 ? 1e-9 : -1e-9)) / 100; }

// "lines" wins over "items" whenever it is an array, even an empty one. Entries that are not
// objects are dropped, so a position in the result counts only the lines kept; callers that pair
// lines by index must all read them through here.
Json lines_of(const Json& record) {
    const Json& lines = member(record, "lines").is_array() ? member(record, "lines") : member(record, "items");
    Json out = Json::array();
    if (lines.is_array())
        for (const auto& line : lines)
            if (line.is_object()) out.push_back(line);
    return out;
}

// Only a JSON true marks goods handed out in exchange. A missing flag or the text "true" counts as
// goods coming back.
bool exchange_in(const Json& line) { return member(line, "isExchangeIn") == true; }

// A null or missing returnQty falls back to qty, while a stored returnQty of 0 stays 0. A value
// that is no number counts as 0.
double returned_qty_of(const Json& line) {
    const Json& qty = member(line, "returnQty").is_null() ? member(line, "qty") : member(line, "returnQty");
    return number_of(qty).value_or(0);
}

// The most exact name for a line wins: its own key, then its stock row, then its product name or
// position. returnable_lines looks these forms up by the same "inv:" and "line:" prefixes, so both
// sides must change together.
std::string return_line_key(const Json& line, size_t position) {
    if (auto own = field_text(line, "lineKey")) return *own;
    if (auto inventory = field_text(line, "inventoryItemId")) return "inv:" + *inventory;
    return "line:" + field_text(line, "productName").value_or(std::to_string(position));
}

// The price after the catalogue discount, which is what a unit is refunded at. An applied percent
// is used first and the discount kind is then not read. A price of 200 gives 180 with PERCENT 10
// and 170 with FIXED 30; percents are capped at 100 and a fixed cut stops at 0. With no discount
// the price comes back unrounded.
double unit_price_of(const Json& item) {
    const double price = field_number(item, "priceRupees").value_or(0);
    const double percent = field_number(item, "catalogDiscountPercentApplied").value_or(0);
    if (percent > 0) return round2(price - price * std::min(100.0, percent) / 100);
    const double value = field_number(item, "catalogDiscountValue").value_or(0);
    const std::string kind = field_text(item, "catalogDiscountKind").value_or("");
    if (kind == "PERCENT" && value > 0) return round2(std::max(0.0, price - price * std::min(100.0, value) / 100));
    if (kind == "FIXED" && value > 0) return round2(std::max(0.0, price - value));
    return price;
}

// The receipt's own shopSaleId is preferred; the id inside its shopSale copy is read only when
// that is null or missing.
std::string sale_id_of(const Json& receipt) {
    const Json& own = member(receipt, "shopSaleId");
    if (!own.is_null()) return id_of(own);
    return id_of(member(member(receipt, "shopSale"), "id"));
}

// Walks every return of the organisation and compares bill ids, so its cost grows with all returns
// and not with those of this one bill.
std::vector<Json> returns_of_sale(Database& db, const std::string& org_id, const std::string& sale_id) {
    std::vector<Json> out;
    for (auto& receipt : docs(db, org_id, "returns"))
        if (sale_id_of(receipt) == sale_id) out.push_back(std::move(receipt));
    return out;
}

// First adds up what earlier receipts took back under each key, then walks the bill's lines in
// order and uses those sums up. With lines of 2 and 3 units of stock row A and an earlier return
// of 3 under "inv:A", the first line takes 2 and the second takes 1, which leaves 0 and 2 to
// return.
Json returnable_lines(const Json& sale, const std::vector<Json>& returns) {
    std::map<std::string, double> returned;
    for (const auto& receipt : returns) {
        const Json lines = lines_of(receipt);
        // Exchange goods went out to the customer, so they must not lower what the bill can still
        // take back.
        for (size_t i = 0; i < lines.size(); ++i)
            if (!exchange_in(lines[i])) returned[return_line_key(lines[i], i)] += returned_qty_of(lines[i]);
    }
    // Quantities counted by stock item or name go to the first lines they fit, never to two.
    const auto take = [&returned](const std::string& key, double room) {
        // Takes at most room units from the sum under this key and lowers the sum by as much. The
        // map is captured by reference, so what one bill line uses is gone for the next.
        auto it = returned.find(key);
        if (it == returned.end() || room <= 0) return 0.0;
        const double used = std::min(it->second, room);
        it->second -= used;
        return used;
    };
    Json out = Json::array();
    const std::vector<Json> items = sale_items(sale);
    for (size_t index = 0; index < items.size(); ++index) {
        const Json& item = items[index];
        const double qty = field_number(item, "qty").value_or(0);
        const std::string key = sale_line_key(item);
        const std::string name = field_text(item, "name").value_or("");
        // The exact key, price included, is tried before the looser ones, and each later step is
        // offered only the room still left. That keeps the returned quantity from passing the
        // quantity sold.
        double done = take(key, qty);
        if (auto inventory = field_text(item, "inventoryItemId")) done += take("inv:" + *inventory, qty - done);
        done += take("line:" + name, qty - done);
        done += take("line:" + std::to_string(index), qty - done);
        const double remaining = std::max(0.0, qty - done);
        const double unit = unit_price_of(item);
        // Joins the parts that are present: a Shirt with size M and colour Red gets the subtitle
        // "M · Red" and the display name "Shirt (M · Red)".
        std::string subtitle;
        for (const char* part : {"size", "color", "variantLabel"})
            if (auto text = field_text(item, part)) subtitle += (subtitle.empty() ? "" : " · ") + *text;
        // lineTotalRupees covers what is left, not what was sold: 3 units left at 45.5 give 136.5.
        // unitPriceRupees is after the catalogue discount and listUnitPriceRupees is before it.
        out.push_back({{"lineKey", key},
                       {"inventoryItemId", text_or_null(item, "inventoryItemId")},
                       {"productId", text_or_null(item, "productId")},
                       {"productName", name},
                       {"displayName", subtitle.empty() ? name : name + " (" + subtitle + ")"},
                       {"variantSubtitle", subtitle.empty() ? Json() : Json(subtitle)},
                       {"size", text_or_null(item, "size")},
                       {"color", text_or_null(item, "color")},
                       {"variantLabel", text_or_null(item, "variantLabel")},
                       {"sku", text_or_null(item, "sku")},
                       {"barcode", text_or_null(item, "barcode")},
                       {"unit", text_or_null(item, "unit")},
                       {"originalQty", qty},
                       {"returnedQty", done},
                       {"remainingQty", remaining},
                       {"unitPriceRupees", unit},
                       {"listUnitPriceRupees", field_number(item, "priceRupees").value_or(0)},
                       {"lineTotalRupees", round2(unit * remaining)}});
    }
    return out;
}

// Shapes one receipt for the list, filling gaps from its bill when there is one. receipt_of starts
// from this row too, so a change here also reaches the single receipt.
Json return_list_row(const Json& receipt, const std::optional<Json>& sale) {
    const std::string id = id_of(member(receipt, "id"));
    const Json refund = paise_text(member(receipt, "refundAmountPaise"));
    const Json value = paise_text(member(receipt, "returnValuePaise"));
    // The return value and the refund stand in for each other when one is missing: a receipt
    // holding only a refund of 5000 paise shows 5000 for both. With neither, the answer is "0".
    const auto or_zero = [](const Json& a, const Json& b) { return !a.is_null() ? a : !b.is_null() ? b : Json("0"); };
    const Json exchange = paise_text(member(receipt, "exchangeValuePaise"));
    const Json additional = paise_text(member(receipt, "additionalPaidPaise"));
    // The copy of the bill kept inside the receipt wins, and the stored bill is used only when
    // there is no such copy. With neither, shopSale stays null.
    Json shop_sale = member(receipt, "shopSale").is_object() ? member(receipt, "shopSale") : Json();
    if (shop_sale.is_null() && sale)
        shop_sale = {{"id", id_of(member(*sale, "id"))},
                     {"billNumber", text_or_null(*sale, "billNumber")},
                     {"customerName", text_or_null(*sale, "customerName")},
                     {"customerPhone", text_or_null(*sale, "customerPhone")}};
    Json lines = Json::array();
    const Json stored = lines_of(receipt);
    // A line without an id gets one from its position, such as "<id>-line-0", the same form
    // work_out_return stores.
    for (size_t i = 0; i < stored.size(); ++i)
        lines.push_back({{"id", field_text(stored[i], "id").value_or(id + "-line-" + std::to_string(i))},
                         {"productName", field_text(stored[i], "productName").value_or("Item")},
                         {"size", text_or_null(stored[i], "size")},
                         {"variantLabel", text_or_null(stored[i], "variantLabel")},
                         {"returnQty", returned_qty_of(stored[i])},
                         {"isExchangeIn", exchange_in(stored[i])}});
    Json customer = text_or_null(receipt, "customerName");
    if (customer.is_null() && sale) customer = text_or_null(*sale, "customerName");
    // Any type other than EXCHANGE reads as RETURN. A receipt without a number is shown as "RET-"
    // and the first eight characters of its id.
    return {{"id", id},
            {"returnNumber", field_text(receipt, "returnNumber").value_or("RET-" + id.substr(0, 8))},
            {"type", member(receipt, "type") == "EXCHANGE" ? "EXCHANGE" : "RETURN"},
            {"returnValuePaise", or_zero(value, refund)},
            {"exchangeValuePaise", exchange.is_null() ? Json("0") : exchange},
            {"additionalPaidPaise", additional.is_null() ? Json("0") : additional},
            {"refundAmountPaise", or_zero(refund, value)},
            {"refundMethod", field_text(receipt, "refundMethod").value_or("CASH")},
            {"reason", field_text(receipt, "reason").value_or("")},
            {"notes", text_or_null(receipt, "notes")},
            {"customerName", customer},
            {"staffName", text_or_null(receipt, "staffName")},
            {"createdAt", member(receipt, "createdAt")},
            {"shopSale", shop_sale},
            {"lines", lines},
            {"createdBy", member(receipt, "createdBy").is_object() ? member(receipt, "createdBy") : Json{{"name", "Shop"}}},
            {"staff", member(receipt, "staff")},
            {"_pendingSync", false}};
}

// A bill the caller may not see gets the same 404 as one that does not exist, so the answer does
// not tell them apart.
Reply returnable(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    auto sale = doc(call.db(), caller.org.org_id, "sales", call.params.at(0));
    if (!sale || !sale_visible(call, caller, *sale)) throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    return Reply::data(returnable_lines(*sale, returns_of_sale(call.db(), caller.org.org_id, call.params.at(0))));
}

bool return_visible(Call& call, const ShopCaller& caller, const Json& receipt) {
    return branch_allowed(caller.org, return_branch(call.db(), caller.org.org_id, receipt));
}

// Receipts are filtered by bill and branch, then sorted, before cursor_page cuts the page, so a
// page is not left short by receipts the caller may not see.
Reply returns_page(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const auto sale_id = param(call, "shopSaleId");
    std::vector<Json> receipts;
    for (auto& receipt : docs(call.db(), caller.org.org_id, "returns"))
        if ((!sale_id || sale_id_of(receipt) == *sale_id) && return_visible(call, caller, receipt))
            receipts.push_back(std::move(receipt));
    sort_newest_first(receipts, "createdAt");
    std::vector<Json> rows;
    // A row is made, and its bill read, for every matching receipt and not just for those on the
    // page asked for.
    for (const auto& receipt : receipts)
        rows.push_back(return_list_row(receipt, doc(call.db(), caller.org.org_id, "sales", sale_id_of(receipt))));
    return Reply::data(cursor_page(call, rows, limit_param(call, 25, 1, 100)));
}

// Widens the list row with the fields a printed receipt needs, then replaces its shopSale with a
// fuller one.
Json receipt_of(Call& call, const ShopCaller& caller, const Json& receipt) {
    const auto sale = doc(call.db(), caller.org.org_id, "sales", sale_id_of(receipt));
    Json row = return_list_row(receipt, sale);
    const Json stored = lines_of(receipt);
    // row["lines"] was built from lines_of on the same receipt in the same order, so index i means
    // the same line in both. Filtering or sorting in only one of the two places would put one
    // line's prices on another.
    for (size_t i = 0; i < stored.size(); ++i) {
        Json& line = row["lines"][i];
        line["sku"] = text_or_null(stored[i], "sku");
        line["barcode"] = text_or_null(stored[i], "barcode");
        line["unitLabel"] = field_text(stored[i], "unitLabel") ? text_or_null(stored[i], "unitLabel")
                                                               : text_or_null(stored[i], "unit");
        // A line with no original quantity answers null, so that it is not mistaken for a quantity
        // of 0.
        line["originalQty"] = field_number(stored[i], "originalQty") ? Json(*field_number(stored[i], "originalQty")) : Json();
        const Json unit = paise_text(member(stored[i], "unitPricePaise"));
        const Json refund = paise_text(member(stored[i], "lineRefundPaise"));
        line["unitPricePaise"] = unit.is_null() ? Json("0") : unit;
        line["lineRefundPaise"] = refund.is_null() ? Json("0") : refund;
    }
    Json phone = text_or_null(receipt, "customerPhone");
    if (phone.is_null() && sale) phone = text_or_null(*sale, "customerPhone");
    row["customerPhone"] = phone;
    // Here the stored bill wins over the receipt's own copy, the reverse of return_list_row.
    // source is a reference to one of these two locals, so both must live until the row is filled.
    const Json own = member(receipt, "shopSale").is_object() ? member(receipt, "shopSale") : Json::object();
    const Json& source = sale ? *sale : own;
    // With the stored bill at hand its total is read through sale_total_paise, which takes off
    // redeemed points where needed; otherwise the total copied into the receipt is used.
    row["shopSale"] = {{"id", id_of(member(source, "id"))},
                       {"billNumber", text_or_null(source, "billNumber")},
                       {"customerName", text_or_null(source, "customerName")},
                       {"totalPaise", sale ? Json(sale_total_paise(*sale)) : paise_text(member(own, "totalPaise"))},
                       {"createdAt", member(source, "createdAt")}};
    auto org = call.db().row("SELECT name FROM organizations WHERE id = ?", {caller.org.org_id});
    row["organization"] = {{"name", org ? org->text(0) : std::string("Shop")}};
    row["exchangeSale"] = member(receipt, "exchangeSale");
    return row;
}

Reply return_receipt(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    auto receipt = doc(call.db(), caller.org.org_id, "returns", call.params.at(0));
    if (!receipt || !return_visible(call, caller, *receipt)) throw ApiFailure{404, "NOT_FOUND", "Return receipt not found"};
    return Reply::data(receipt_of(call, caller, *receipt));
}

// Access is checked before the 404, so a caller whom require_shop refuses gets that refusal
// instead.
Reply unknown_return_path(Call& call) {
    require_shop(call, Need::ShopRead);
    throw ApiFailure{404, "NOT_FOUND", "Return not found"};
}

// Rounds and does not cut off, because 19.99 * 100 is 1998.9999999999998 in binary and would
// otherwise become 1998 paise.
int64_t whole_paise(double rupees) { return std::llround(rupees * 100); }

// Settles the identifier, looks for an earlier answer, applies the change and reads the stored
// return back. The identifier must come first, since the other three steps all use it.
Reply create_return(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Return);
    const Json& request = call.body();
    // A repeated request (same client identifier) answers the return it made the first time:
    // worked out again, it would count itself as an earlier return of the same lines.
    const std::string id = client_id_of(request);
    if (auto existing = earlier_change(call, caller, "return.create", "returns", id)) return Reply::data(*existing, 201);
    // The identifier is written into the copy that is applied, so the stored change carries the
    // same one that a repeated request is looked up by.
    Json change = request;
    change["clientId"] = id;
    // The maker's name comes from the users table by the caller's own id and replaces a createdBy
    // sent in the request.
    if (auto maker = call.db().row("SELECT name FROM users WHERE id = ?", {caller.org.who.user_id}))
        change["createdBy"] = {{"id", caller.org.who.user_id}, {"name", maker->text(0)}};
    apply_change(call, caller, "return.create", id, change);
    // The answer is the stored record, with its number and amounts worked out, and not an echo of
    // the request.
    auto stored = doc(call.db(), caller.org.org_id, "returns", id);
    if (!stored) throw ApiFailure{500, "INTERNAL_ERROR", "The return was not stored"};
    return Reply::data(*stored, 201);
}

}  // namespace

// The list price is part of the key, so one item sold at two prices makes two lines: "inv:A:100"
// and "inv:A:90". Goods without a stock row go by their lowercased name, as in "name:tea:45.5".
// work_out_return cuts the stock row back out of the "inv:" form, so the layout is shared.
std::string sale_line_key(const Json& item) {
    const std::string price = js_number(field_number(item, "priceRupees").value_or(0));
    if (auto inventory = field_text(item, "inventoryItemId")) return "inv:" + *inventory + ":" + price;
    return "name:" + lower(field_text(item, "name").value_or("")) + ":" + price;
}

// Builds the full return record from a request and writes nothing to the database itself. It finds
// the bill, checks each line against what is left on it, refunds at the bill's prices, sets
// exchange goods against that, and then fills in the record. A line may be refused by throwing,
// before any record exists.
Json work_out_return(Database& db, const std::string& org_id, const std::optional<std::string>& held_branch,
                     const std::string& id, const Json& request, int64_t now_ms) {
    // shopSaleId is preferred over saleId. With neither, the return has no bill: no line can match
    // one, so every returned line is worth 0.
    const std::string sale_id = id_of(member(request, "shopSaleId").is_null() ? member(request, "saleId")
                                                                               : member(request, "shopSaleId"));
    std::optional<Json> sale;
    if (!sale_id.empty()) sale = doc(db, org_id, "sales", sale_id);
    const auto sale_branch = sale ? field_text(*sale, "branchId") : std::nullopt;
    // A bill of another branch answers the same 404 as a missing one. The branches are compared
    // only when both the caller and the bill have one.
    if (!sale_id.empty() && (!sale || (held_branch && sale_branch && *sale_branch != *held_branch)))
        throw ApiFailure{404, "NOT_FOUND", "Invoice not found"};
    std::map<std::string, Json> returnable;
    if (sale)
        for (const auto& line : returnable_lines(*sale, returns_of_sale(db, org_id, sale_id)))
            returnable.emplace(line["lineKey"].get<std::string>(), line);

    Json lines = Json::array();
    // Sums are kept in whole paise, so adding many lines brings in no fractions.
    int64_t returned_value = 0, exchange_value = 0;
    // Lines of this same return that name one bill line share what is left on it.
    std::map<std::string, double> taken;
    const Json asked = member(request, "lines").is_array() ? member(request, "lines") : Json::array();
    for (size_t n = 0; n < asked.size(); ++n) {
        const Json& line = asked[n];
        // A missing or negative quantity counts as 0, so it cannot lower the value of the other
        // lines.
        const double qty = std::max(0.0, field_number(line, "returnQty").value_or(0));
        const std::string key = field_text(line, "lineKey").value_or("");
        const auto known = returnable.find(key);
        const Json source = known != returnable.end() ? known->second : Json::object();
        if (known != returnable.end()) {
            const double remaining = known->second["remainingQty"].get<double>();
            // The check uses the running sum for this key: with 3 left, two lines of 2 give 2 and
            // then 4, and the second is refused. The 1e-9 allows for fractions such as 0.1 + 0.2,
            // which is slightly more than 0.3.
            const double after = taken[key] + qty;
            if (after > remaining + 1e-9)
                throw ApiFailure{400, "VALIDATION_ERROR",
                                 "Only " + js_number(remaining) + " of " +
                                     field_text(source, "productName").value_or("this item") +
                                     " can still be returned on this bill."};
            taken[key] = after;
        }
        // The price comes from the bill and not from the request. A line whose key is not on the
        // bill is still recorded, with a refund of 0.
        const int64_t unit = known != returnable.end() ? whole_paise(source["unitPriceRupees"].get<double>()) : 0;
        // Each line is rounded on its own, so the total equals the sum of the stored lines: 1.5
        // units at 4550 paise give 6825.
        const int64_t refund = std::llround(qty * static_cast<double>(unit));
        returned_value += refund;
        // A line sent by its key alone is described as the bill's line is.
        const auto or_bill = [&source](const Json& asked_line, const char* key) {
            Json own = text_or_null(asked_line, key);
            return own.is_null() ? text_or_null(source, key) : own;
        };
        Json inventory = text_or_null(source, "inventoryItemId");
        if (inventory.is_null()) inventory = text_or_null(line, "inventoryItemId");
        // A line taken from the bill may name its stock row only in its key ("inv:<row>:<price>").
        const size_t end = key.rfind(':');
        // rfind with position 0 tests that the key starts with "inv:". For "inv:A:100" the last
        // colon is at 5, so one character from position 4 gives "A"; searching from the end keeps
        // an id with colons whole. "inv::100" holds no id and is passed over.
        if (inventory.is_null() && key.rfind("inv:", 0) == 0 && end != std::string::npos && end > 4)
            inventory = key.substr(4, end - 4);
        lines.push_back({{"id", id + "-line-" + std::to_string(n)},
                         {"lineKey", key},
                         {"inventoryItemId", inventory},
                         {"productId", or_bill(line, "productId")},
                         {"productName", field_text(line, "productName").value_or(field_text(source, "productName").value_or("Item"))},
                         {"size", or_bill(line, "size")},
                         {"color", or_bill(line, "color")},
                         {"variantLabel", or_bill(line, "variantLabel")},
                         {"sku", or_bill(line, "sku")},
                         {"barcode", or_bill(line, "barcode")},
                         {"unitLabel", text_or_null(line, "unit").is_null() ? text_or_null(source, "unit") : text_or_null(line, "unit")},
                         {"originalQty", field_number(line, "originalQty").value_or(field_number(source, "originalQty").value_or(qty))},
                         {"returnQty", qty},
                         {"unitPricePaise", std::to_string(unit)},
                         {"lineRefundPaise", std::to_string(refund)},
                         {"isExchangeIn", false}});
    }
    const Json exchange = member(request, "exchangeItems").is_array() ? member(request, "exchangeItems") : Json::array();
    // Goods going out are priced from the request, as they are not on the returned bill. They get
    // no lineKey, and isExchangeIn keeps them out of later returnable_lines sums.
    for (size_t n = 0; n < exchange.size(); ++n) {
        const Json& item = exchange[n];
        const double qty = std::max(0.0, field_number(item, "qty").value_or(0));
        const int64_t unit = whole_paise(field_number(item, "priceRupees").value_or(0));
        const int64_t value = std::llround(qty * static_cast<double>(unit));
        exchange_value += value;
        // For these lines lineRefundPaise holds the value of the goods handed out, not money given
        // back.
        lines.push_back({{"id", id + "-exchange-" + std::to_string(n)},
                         {"inventoryItemId", text_or_null(item, "inventoryItemId")},
                         {"productName", field_text(item, "productName").value_or(field_text(item, "name").value_or("Exchange item"))},
                         {"size", text_or_null(item, "size")},
                         {"color", text_or_null(item, "color")},
                         {"variantLabel", text_or_null(item, "variantLabel")},
                         {"sku", text_or_null(item, "sku")},
                         {"barcode", text_or_null(item, "barcode")},
                         {"unitLabel", nullptr},
                         {"originalQty", 0},
                         {"returnQty", qty},
                         {"unitPricePaise", std::to_string(unit)},
                         {"lineRefundPaise", std::to_string(value)},
                         {"isExchangeIn", true}});
    }

    const bool is_exchange = member(request, "type") == "EXCHANGE";
    std::string prefix = is_exchange ? "EX-" : "RET-";
    // The default number takes the first eight characters of the id in capitals: "ab12cd34" gives
    // "RET-AB12CD34". The cast to unsigned char is needed because toupper is undefined for
    // negative values.
    for (char c : id.substr(0, 8)) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Starting from the request keeps fields not named below, such as reason and notes. The
    // worked-out fields are set afterwards so that they replace amounts or lines the request
    // carried under the same names.
    Json record = request;
    record["id"] = id;
    record["clientId"] = id;
    record["type"] = is_exchange ? "EXCHANGE" : "RETURN";
    record["shopSaleId"] = sale_id.empty() ? Json() : Json(sale_id);
    record["returnNumber"] = field_text(request, "returnNumber").value_or(prefix);
    record["returnValuePaise"] = std::to_string(returned_value);
    record["exchangeValuePaise"] = std::to_string(exchange_value);
    // At most one of the two amounts is above 0. Goods worth 5000 returned against 8000 taken give
    // 3000 to pay and no refund; the other way round gives a refund of 3000.
    record["additionalPaidPaise"] = std::to_string(std::max<int64_t>(0, exchange_value - returned_value));
    record["refundAmountPaise"] = std::to_string(std::max<int64_t>(0, returned_value - exchange_value));
    record["lines"] = lines;
    for (const char* key : {"customerName", "customerPhone"}) {
        Json value = text_or_null(request, key);
        if (value.is_null() && sale) value = text_or_null(*sale, key);
        record[key] = value;
    }
    // The client's own time is kept when it can be read; a missing or unreadable one becomes
    // now_ms.
    const auto created = field_text(request, "clientCreatedAt");
    record["createdAt"] = sync_iso_time(created ? sync_parse_time(*created).value_or(now_ms) : now_ms);
    // These fields have done their work: the exchange goods are now in lines and the client's time
    // is in createdAt.
    record.erase("_pendingSync");
    record.erase("exchangeItems");
    record.erase("clientCreatedAt");
    // The link is kept even when the exchange bill cannot be found; its billNumber is then null.
    if (const auto linked = field_text(request, "linkedExchangeSaleId")) {
        const auto exchange_sale = doc(db, org_id, "sales", *linked);
        record["exchangeSale"] = {{"id", *linked}, {"billNumber", exchange_sale ? text_or_null(*exchange_sale, "billNumber") : Json()}};
    }
    return record;
}

// The narrow paths are added before the catch-all. The lookahead stops the bare word "returnable"
// from being read as a receipt id, which leaves that path to the 404 handler.
void add_shop_return_routes(Router& router) {
    router.add("GET", "/api/v1/shop/returns/returnable/([^/]+)", returnable);
    router.add("GET", "/api/v1/shop/returns/(?!returnable$)([^/]+)", return_receipt);
    router.add("GET", "/api/v1/shop/returns", returns_page);
    router.add("GET", "/api/v1/shop/returns/.*", unknown_return_path);
    router.add("POST", "/api/v1/shop/returns", create_return);
}

}  // namespace kx::cloud::shop
