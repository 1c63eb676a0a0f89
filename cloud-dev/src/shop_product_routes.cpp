// The catalogue as products with their variants: the stock list's products, new products and
// variants, product and variant edits, deletes, the similar-name check and a row's history. Each
// stock row carries a copy of its product, rewritten with the product in one transaction so a
// device that pulls the rows sees the edit.
#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "inventory_events.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Quantity that stands for no limit. variant_row writes it for services and menu items, and
// is_unlimited takes a count of 9999 or more the same way, so such a row is left out of totals and
// is never low on stock.
constexpr int64_t kUnlimited = 9999;
// Checked after white space is taken out, so spaces in a scanned or pasted code do not count
// towards it.
constexpr size_t kBarcodeMax = 64;

// Ends a request with a 400. Being noreturn, it lets functions such as gst_rate and discount_kind
// finish on it without a return value.
[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// Catalogue writes need the inventory right; a cashier reads the list but changes nothing.
ShopCaller require_manager(Call& call) {
    // Two steps: this call settles who the caller is and that the shop may be read, then the
    // inventory right is checked by itself so its refusal has its own message.
    ShopCaller caller = require_shop(call, Need::ShopRead);
    if (!holds(call.db(), caller.org, Need::StockManage))
        throw ApiFailure{403, "FORBIDDEN", "Not allowed to manage inventory"};
    return caller;
}

// The branch new rows belong to: the caller's, else the shop's default branch.
std::string working_branch(Call& call, const ShopCaller& caller) {
    if (caller.branch) return *caller.branch;
    // One row is enough: the default branch sorts first, and position then code settle the choice
    // when no branch is marked default. A shop without branches gives an empty string, which then
    // becomes the branchId of the new rows.
    auto row = call.db().row("SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position, code LIMIT 1",
                             {caller.org.org_id});
    return row ? row->text(0) : std::string();
}

// Rupees typed as text or sent as a number, to whole paise: the decimal digits as written,
// half a paisa and more rounding up, so 10.005 is 1001 paise and never 1000 by binary error.
std::optional<int64_t> rupees_to_paise(const Json& value, const std::string& field) {
    // No amount is different from 0: null and blank text give nullopt, which lets variant_row fall
    // back to the product's default price, while a typed 0 stays 0.
    if (value.is_null()) return std::nullopt;
    std::string text;
    if (value.is_string()) {
        // Grouping commas and white space are dropped before the pattern is tried, so "1,234.50"
        // is read as 1234.50.
        for (char c : value.get<std::string>())
            if (!std::isspace(static_cast<unsigned char>(c)) && c != ',') text += c;
        if (text.empty()) return std::nullopt;
    } else if (value.is_number()) {
        // The number is turned back into its decimal text so that numbers and typed text share the
        // same digit arithmetic below. A number printed with an exponent does not fit the pattern
        // and is refused.
        text = value.dump();
    } else {
        invalid(field + " must be an amount in rupees");
    }
    // No sign is allowed, which is what keeps negative amounts out. At most 12 digits of rupees
    // keep the product with 100 well inside int64_t. "5." is accepted, ".5" is not.
    static const std::regex amount("^([0-9]{1,12})(?:\\.([0-9]*))?$");
    std::smatch parts;
    if (!std::regex_match(text, parts, amount)) invalid(field + " must be an amount of 0 or more rupees");
    // Three zeros of padding make the first three digits readable even when no fraction was typed:
    // "5" becomes "5000", giving 50 paise, and an empty fraction gives 0.
    const std::string fraction = parts[2].str() + "000";
    int64_t paise = std::stoll(parts[1].str()) * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');
    // Only the third digit decides the rounding, and the carry runs through the whole integer:
    // 9.999 is 900 + 90 + 9 = 999 paise, then 1000.
    if (fraction[2] >= '5') ++paise;
    return paise;
}

// Paise are stored as text in the records, so the amount does not depend on how a JSON reader
// handles large numbers; a missing amount is stored as null.
Json paise_or_null(const std::optional<int64_t>& paise) { return paise ? Json(std::to_string(*paise)) : Json(); }

// Reads a count from a number or from text. Null and blank text give nullopt, so each caller
// chooses its own default; a fraction is rounded to the nearest whole, with 2.5 going to 3.
std::optional<int64_t> whole_number(const Json& value, const std::string& field) {
    if (value.is_null()) return std::nullopt;
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string() && text_of(value)) {
        try {
            size_t used = 0;
            number = std::stod(*text_of(value), &used);
            // stod stops at the first character it cannot use, so "12abc" would pass as 12.
            // Comparing the length used with the whole text refuses it.
            if (used != text_of(value)->size()) invalid(field + " must be a number");
        } catch (const std::logic_error&) {
            invalid(field + " must be a number");
        }
    } else if (value.is_string()) {
        return std::nullopt;
    } else {
        invalid(field + " must be a number");
    }
    // stod accepts "nan" and "inf", and NaN is not below 0, so the finite test is needed before
    // rounding to an integer.
    if (!std::isfinite(number) || number < 0) invalid(field + " cannot be negative");
    return static_cast<int64_t>(std::llround(number));
}

// Removes white space anywhere in the code, not just at the ends, and keeps the case as typed;
// comparisons go through upper. A value that is not text gives an empty string, which callers read
// as no barcode.
std::string barcode_text(const Json& value) {
    std::string out;
    if (value.is_string())
        for (char c : value.get<std::string>())
            if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    if (out.size() > kBarcodeMax) invalid("A barcode can have at most 64 characters");
    return out;
}

// Folds case for comparing barcodes, so "ab1" and "AB1" count as the same code. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The check digit of a 13-digit EAN over its first twelve digits.
char ean_check_digit(const std::string& twelve) {
    // Weights alternate 1 and 3 from the left. For 890200000000 the sum is 8 + 27 + 0 + 6 = 41, so
    // the digit is 10 - 1 = 9. The outer modulo turns 10 into 0 when the sum is a multiple of 10.
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Every code of the shop's rows (barcodes and earlier barcodes, all branches), upper case.
std::set<std::string> codes_in_use(Database& db, const std::string& org_id) {
    // Reads the whole shop rather than the caller's branch, since a code taken in another branch
    // is also in use. Earlier barcodes count too, as old labels must not lead to a second item.
    std::set<std::string> used;
    for (const auto& row : docs(db, org_id, "inventory")) {
        if (auto code = field_text(row, "barcode")) used.insert(upper(*code));
        if (member(row, "barcodeAliases").is_array())
            for (const auto& alias : row["barcodeAliases"])
                if (auto code = text_of(alias)) used.insert(upper(*code));
    }
    return used;
}

// A fresh "890…" EAN-13 no row of the shop uses yet.
std::string new_barcode(std::set<std::string>& used) {
    // Starting past the number of known codes skips much of the range likely to be taken. With no
    // codes yet, n is 200000000 and the result is 8902000000009.
    for (int64_t n = 200000000 + static_cast<int64_t>(used.size());; ++n) {
        std::string twelve = "890" + std::to_string(n % 1000000000);
        while (twelve.size() < 12) twelve.insert(3, "0");
        const std::string code = twelve + ean_check_digit(twelve);
        // The insert is both the test and the reservation: the code is returned only if it was new
        // to the set, and a later call with the same set cannot hand it out again.
        if (used.insert(code).second) return code;
    }
}

// Kinds that are not counted. variant_row gives their rows the unlimited quantity and a reorder
// level of 0, whatever the request says.
bool is_non_stock(const std::string& kind) { return kind == "SERVICE" || kind == "MENU_ITEM"; }

// The part of a product that each of its stock rows carries under "product". product_groups falls
// back to this copy when no product record is stored; fields left out here, such as the default
// prices and the unit, are then absent from the result.
Json product_copy(const Json& product) {
    return {{"id", member(product, "id")},
            {"name", member(product, "name")},
            {"brand", member(product, "brand")},
            {"itemKind", field_text(product, "itemKind").value_or("PRODUCT")},
            {"categoryKey", member(product, "categoryKey")},
            {"discountKind", member(product, "discountKind")},
            {"discountValue", member(product, "discountValue")},
            {"gstRatePercent", member(product, "gstRatePercent")}};
}

// Builds the name from the row's current fields, so it must be called again after a change to
// name, label, size or colour. A variant label takes the place of the size: "Shirt" with size "M"
// and colour "Red" gives "Shirt - M / Red".
std::string display_name_of(const Json& row) {
    std::string name = field_text(row, "name").value_or("");
    std::vector<std::string> parts;
    if (auto label = field_text(row, "variantLabel")) parts.push_back(*label);
    else if (auto size = field_text(row, "size")) parts.push_back(*size);
    if (auto color = field_text(row, "color")) parts.push_back(*color);
    for (size_t i = 0; i < parts.size(); ++i) name += (i == 0 ? " - " : " / ") + parts[i];
    return name;
}

// The row's own productId wins, then the id inside its product copy. An empty result marks a row
// without a product, which product_groups turns into a legacy group.
std::string product_id_of(const Json& row) {
    std::string id = id_of(member(row, "productId"));
    return id.empty() ? id_of(member(member(row, "product"), "id")) : id;
}

// Each return fills the optional, with a JSON null for no discount, and anything else throws; that
// is why callers dereference the result without a test.
std::optional<Json> discount_kind(const Json& value) {
    if (value.is_null() || value == "") return Json();
    if (value == "PERCENT" || value == "FIXED") return value;
    invalid("discountKind must be PERCENT, FIXED or null");
}

// Without a kind the value is dropped, so a row or product never keeps an amount whose kind was
// cleared. The cap of 100 applies to PERCENT only; a FIXED discount has no upper limit here.
Json discount_value(const Json& kind, const Json& value) {
    if (kind.is_null() || value.is_null() || value == "") return nullptr;
    double number = 0;
    if (value.is_number()) number = value.get<double>();
    else if (value.is_string()) number = std::strtod(value.get<std::string>().c_str(), nullptr);
    if (!std::isfinite(number) || number < 0) invalid("The discount cannot be negative");
    if (kind == "PERCENT" && number > 100) invalid("A percentage discount can be at most 100");
    return number;
}

// Accepts a JSON number only, so the text "18" is refused. Comparing doubles with == is exact here
// because the allowed rates are whole numbers; null means no rate is set.
Json gst_rate(const Json& value) {
    if (value.is_null()) return nullptr;
    if (!value.is_number()) invalid("GST rate must be 0, 5, 12, 18 or 28");
    const double rate = value.get<double>();
    for (double allowed : {0.0, 5.0, 12.0, 18.0, 28.0})
        if (rate == allowed) return rate;
    invalid("GST rate must be 0, 5, 12, 18 or 28");
}

Json trimmed_or_null(const Json& body, const char* key) { return text_or_null(body, key); }

// The write side of one request. It holds references to the call and the caller, so it must not
// outlive them, and it keeps one time, one sync stamp and one set of taken barcodes for all the
// records it writes.
struct Writer {
    Call& call;
    const ShopCaller& caller;
    int64_t now = 0;
    int64_t stamp = 0;
    // Filled once from the stored rows and then kept up to date by variant_row and new_barcode, so
    // that rows written earlier in the same request also count as taken.
    std::set<std::string> used;

    Writer(Call& c, const ShopCaller& k) : call(c), caller(k) {
        // Read once so that the product, its rows and their events share the same time and stamp.
        // Handlers that open a Transaction do so before building the Writer, which puts these
        // reads inside it.
        now = call.service.now_ms();
        stamp = sync_stamp(call.db(), now);
        used = codes_in_use(call.db(), caller.org.org_id);
    }
    // Creates or replaces a record. The old one is looked up first only to carry its creation time
    // over; otherwise each edit would make the record look newly created.
    void put(const char* store, const Json& record) {
        const std::string id = id_of(member(record, "id"));
        auto old = get_sync_doc(call.db(), caller.org.org_id, store, id);
        put_sync_doc(call.db(), caller.org.org_id, store, id, record, old ? old->created_ms : now, stamp);
    }
    // Adds a line to a row's history in the name of the caller. Both counts are empty for events
    // that do not change the quantity, such as FIELDS_UPDATED.
    void event(const std::string& item, const std::string& kind, std::optional<int64_t> before,
               std::optional<int64_t> after) {
        record_inventory_event(call.db(), caller.org.org_id,
                               {item, kind, now, caller.org.who.user_id, before, after, ""});
    }

    // One new stock row of `product` from an entry of a creation or add-variants request.
    Json variant_row(const Json& product, const Json& entry, const std::string& branch, bool auto_barcode,
                     bool auto_sku) {
        if (!entry.is_object()) invalid("Each variant must be an object");
        const std::string kind = field_text(product, "itemKind").value_or("PRODUCT");
        const bool non_stock = is_non_stock(kind);
        // The counts are checked before the kind is considered, so a bad quantity is refused even
        // for a service, where the value is not used.
        const auto quantity = whole_number(member(entry, "quantity"), "quantity");
        const auto reorder = whole_number(member(entry, "reorderLevel"), "reorderLevel");
        auto sell = rupees_to_paise(member(entry, "sellRupees"), "sellRupees");
        auto cost = rupees_to_paise(member(entry, "costRupees"), "costRupees");
        // The product's default applies only when the entry gives no price, so an entry of 0
        // rupees is kept as 0. The defaults are stored as paise text, hence stoll.
        if (!sell && field_text(product, "defaultSellPaise")) sell = std::stoll(*field_text(product, "defaultSellPaise"));
        if (!cost && field_text(product, "defaultCostPaise")) cost = std::stoll(*field_text(product, "defaultCostPaise"));
        std::string barcode = barcode_text(member(entry, "barcode"));
        // Inserting reserves the code as well as testing it, so two entries of one request with
        // "ab1" and "AB1" conflict although neither is stored yet.
        if (!barcode.empty() && !used.insert(upper(barcode)).second)
            throw ApiFailure{409, "CONFLICT", "This barcode is already used by another product"};
        if (barcode.empty() && auto_barcode) barcode = non_stock ? new_barcode(used) : new_barcode(used);
        Json sku = text_or_null(entry, "sku");
        // Only a missing or blank SKU is filled in. The generated one uses the first eight
        // characters of a random UUID and is not checked against other rows.
        if (sku.is_null() && auto_sku) sku = "SKU-" + secrets::random_uuid().substr(0, 8);
        const Json kind_of_discount = *discount_kind(member(entry, "discountKind"));
        // A missing quantity on a counted item means 0. The same figure goes into quantity,
        // openingStockQty and the CREATED event, so the history starts from what was stored.
        const int64_t qty = non_stock ? kUnlimited : quantity.value_or(0);
        const std::string created = sync_iso_time(now);
        Json attributes = member(entry, "attributes").is_object() ? entry["attributes"] : Json::object();
        // MRP starts equal to the selling price. The discount is the entry's own, and the GST rate
        // starts as null; a null in these fields lets history fall back to the product copy. A
        // supplier or batch in the entry goes before the product's.
        Json row = {{"id", "inv-" + secrets::random_uuid()},
                    {"branchId", branch},
                    {"productId", product["id"]},
                    {"product", product_copy(product)},
                    {"name", product["name"]},
                    {"description", member(product, "description")},
                    {"size", text_or_null(entry, "size")},
                    {"color", text_or_null(entry, "color")},
                    {"variantLabel", text_or_null(entry, "variantLabel")},
                    {"barcode", barcode.empty() ? Json() : Json(barcode)},
                    {"barcodeAliases", Json::array()},
                    {"sku", sku},
                    {"unit", field_text(product, "unit").value_or("pcs")},
                    {"quantity", qty},
                    {"reorderLevel", non_stock ? 0 : reorder.value_or(field_number(product, "defaultReorderLevel")
                                                                         .value_or(0))},
                    {"sellPaise", paise_or_null(sell)},
                    {"mrpPaise", paise_or_null(sell)},
                    {"costPaise", paise_or_null(cost)},
                    {"costCodeLetter", text_or_null(entry, "costCodeLetter")},
                    {"expiryDate", text_or_null(entry, "expiryDate")},
                    {"attributes", attributes},
                    {"hsnSac", member(product, "hsnSac")},
                    {"categoryKey", member(product, "categoryKey")},
                    {"subCategoryKey", member(product, "subCategoryKey")},
                    {"supplierName", field_text(entry, "supplierName") ? entry["supplierName"]
                                                                        : member(product, "supplierName")},
                    {"batchNo", field_text(entry, "batchNo") ? entry["batchNo"] : member(product, "batchNo")},
                    {"discountKind", kind_of_discount},
                    {"discountValue", discount_value(kind_of_discount, member(entry, "discountValue"))},
                    {"gstRatePercent", nullptr},
                    {"stockVersion", 1},
                    {"openingStockQty", qty},
                    {"openingStockDate", created},
                    {"createdAt", created}};
        // Must come after the row is filled, because it is derived from the name, label, size and
        // colour, and before put, so that the stored row carries it.
        row["displayName"] = display_name_of(row);
        put("inventory", row);
        event(row["id"], "CREATED", std::nullopt, qty);
        return row;
    }
};

// A missing quantity counts as 0 and is therefore limited.
bool is_unlimited(const Json& row) { return field_number(row, "quantity").value_or(0) >= kUnlimited; }
// Low means at or below the reorder level: 5 left with a level of 5 is low. A level of 0 switches
// the warning off, so an item that is sold out without a level is not reported as low.
bool is_low(const Json& row) {
    const double reorder = field_number(row, "reorderLevel").value_or(0);
    return !is_unlimited(row) && reorder > 0 && field_number(row, "quantity").value_or(0) <= reorder;
}

// Turns a stored row into an answer. It works on its own copy, so isUnlimited and isLowStock are
// derived for each reply and do not get into the stored record.
Json variant_answer(Json row) {
    row["sellPaise"] = paise_text(member(row, "sellPaise"));
    row["costPaise"] = paise_text(member(row, "costPaise"));
    row["isUnlimited"] = is_unlimited(row);
    row["isLowStock"] = is_low(row);
    if (!member(row, "displayName").is_string()) row["displayName"] = display_name_of(row);
    return row;
}

// Cheapest first, then size, then id: the order of a product's variants everywhere.
void sort_variants(std::vector<Json>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        // A row without a price counts as infinitely dear and goes last. Two such rows compare
        // equal here and are ordered by size and id instead.
        const double x = field_number(a, "sellPaise").value_or(INFINITY);
        const double y = field_number(b, "sellPaise").value_or(INFINITY);
        if (x != y) return x < y;
        // Sizes are compared as text, so "10" comes before "9". The id makes the order the same on
        // each call when price and size are equal.
        for (const char* part : {"size", "id"}) {
            const std::string p = field_text(a, part).value_or(""), q = field_text(b, part).value_or("");
            if (p != q) return p < q;
        }
        return false;
    });
}

// One product with the rows the caller may see. product_groups builds it and product_answer turns
// it into JSON.
struct Group {
    // The product id, or "legacy:" and the row id for a row without a product; the prefix keeps
    // the two kinds of key apart.
    std::string key;
    Json base;  // the product record, the rows' copy, or the legacy row itself
    // True when base is a stock row and not a product. Such a group has no product id, so
    // product_record passes it over and the answer gives a null id.
    bool legacy = false;
    std::vector<Json> rows;
};

// The caller's rows grouped under their products (a row without a product stands alone).
std::vector<Group> product_groups(Call& call, const ShopCaller& caller) {
    std::map<std::string, Json> records;
    for (auto& record : docs(call.db(), caller.org.org_id, "products")) records[id_of(member(record, "id"))] = record;
    // Maps a key to an index in groups. An index stays valid when the vector grows, where a
    // pointer or reference would not.
    std::map<std::string, size_t> at;
    std::vector<Group> groups;
    // Taken from the whole shop, unlike the scoped rows below. It tells a product with no rows at
    // all, which is listed empty, from one whose rows lie only outside the caller's scope, which
    // is left out.
    std::set<std::string> with_rows_anywhere;
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory")) with_rows_anywhere.insert(product_id_of(row));
    for (auto& row : scoped_stock_rows(call, caller)) {
        const std::string id = product_id_of(row);
        const std::string key = id.empty() ? "legacy:" + id_of(member(row, "id")) : id;
        // Size is read before the group is added, so it is exactly the index the new group will
        // get. For a key already seen, try_emplace changes nothing and returns the existing index.
        auto [it, fresh] = at.try_emplace(key, groups.size());
        if (fresh) {
            Group group{key, Json(), id.empty(), {}};
            if (id.empty()) group.base = row;
            else if (records.count(id)) group.base = records[id];
            else {
                // No product record is stored, so the copy in the first row met stands in. The id
                // is set from the key because the copy may lack one, and the name falls back to
                // the row's.
                group.base = member(row, "product").is_object() ? row["product"] : Json::object();
                group.base["id"] = id;
                if (!field_text(group.base, "name")) group.base["name"] = member(row, "name");
            }
            groups.push_back(std::move(group));
        }
        // The row is moved, so this has to stay last in the loop; a legacy group's base took its
        // own copy above.
        groups[it->second].rows.push_back(std::move(row));
    }
    // A product whose rows were all removed still shows, so it can be given variants again.
    for (auto& [id, record] : records)
        if (!at.count(id) && !with_rows_anywhere.count(id)) groups.push_back({id, record, false, {}});
    return groups;
}

// Takes the group by value because it sorts the rows and moves them out into the answer. Callers
// that are finished with a group can move it in.
Json product_answer(Group group) {
    sort_variants(group.rows);
    const Json& base = group.base;
    int64_t total = 0;
    int low = 0;
    Json variants = Json::array();
    for (auto& row : group.rows) {
        // Unlimited rows would swamp the sum: rows of 3, 9999 and 4 give a total of 7.
        if (!is_unlimited(row)) total += std::llround(field_number(row, "quantity").value_or(0));
        if (is_low(row)) ++low;
        // The move empties the row, so the count and the low-stock test have to come before it.
        variants.push_back(variant_answer(std::move(row)));
    }
    const auto number_or_null = [&base](const char* key) {
        auto n = field_number(base, key);
        return n ? Json(*n) : Json();
    };
    // A stored flag wins, even with a single row. Without one, as in a base made from a row's
    // copy, having more than one visible row decides.
    const bool has_variants = member(base, "hasVariants").is_boolean() ? base["hasVariants"].get<bool>()
                                                                       : variants.size() > 1;
    // For a legacy group the base is a stock row, so its discount and GST belong to that variant;
    // they are given as null at product level and still appear in the variant itself.
    return {{"key", group.key},
            {"id", group.legacy ? Json() : Json(group.key)},
            {"name", field_text(base, "name").value_or("")},
            {"brand", text_or_null(base, "brand")},
            {"description", text_or_null(base, "description")},
            {"itemKind", field_text(base, "itemKind").value_or("PRODUCT")},
            {"categoryKey", text_or_null(base, "categoryKey")},
            {"subCategoryKey", text_or_null(base, "subCategoryKey")},
            {"supplierName", text_or_null(base, "supplierName")},
            {"unit", field_text(base, "unit").value_or("pcs")},
            {"hasVariants", has_variants},
            {"variantAxis", text_or_null(base, "variantAxis")},
            {"discountKind", group.legacy ? Json() : text_or_null(base, "discountKind")},
            {"discountValue", group.legacy ? Json() : number_or_null("discountValue")},
            {"gstRatePercent", group.legacy ? Json() : number_or_null("gstRatePercent")},
            {"defaultSellPaise", group.legacy ? Json() : paise_text(member(base, "defaultSellPaise"))},
            {"defaultCostPaise", group.legacy ? Json() : paise_text(member(base, "defaultCostPaise"))},
            {"isLegacy", group.legacy},
            {"createdAt", field_text(base, "createdAt").value_or("")},
            {"totalQuantity", total},
            {"lowStockCount", low},
            {"variants", variants}};
}

Reply list_products(Call& call) {
    const ShopCaller caller = require_shop(call, Need::StockView);
    std::vector<Json> out;
    for (auto& group : product_groups(call, caller)) out.push_back(product_answer(std::move(group)));
    // Names compare byte by byte, so capitals come before small letters: "Zebra" before "apple".
    // The key separates equal names and keeps the order steady.
    std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        const std::string x = a["name"], y = b["name"];
        return x != y ? x < y : id_of(a["key"]) < id_of(b["key"]);
    });
    return Reply::data(out);
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // The added space makes the last word end like the others; without it, text not ending in
    // white space would lose its final word.
    for (char c : lower_text(text) + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// Every word of the shorter name is found in the longer one, case ignored.
bool similar_names(const std::string& a, const std::string& b) {
    const auto x = words_of(a), y = words_of(b);
    // all_of is true for an empty list, so without this test a blank name would be similar to
    // everything.
    if (x.empty() || y.empty()) return false;
    // Shorter means fewer words. "red shirt" matches "Cotton Shirt Red" in any word order, and
    // words match as parts of text, so "tea" is found in "steak". With equal word counts the words
    // of a are looked for in b.
    const auto& shorter = x.size() <= y.size() ? x : y;
    const std::string longer = lower_text(x.size() <= y.size() ? b : a);
    return std::all_of(shorter.begin(), shorter.end(),
                       [&](const std::string& w) { return longer.find(w) != std::string::npos; });
}

// Shows paise only when there are any, always with two digits: 1200 gives "₹12" and 1205 gives
// "₹12.05".
std::string rupees_text(int64_t paise) {
    std::string out = "\xE2\x82\xB9" + std::to_string(paise / 100);
    if (paise % 100 != 0) out += "." + std::string(paise % 100 < 10 ? "0" : "") + std::to_string(paise % 100);
    return out;
}

Reply similar_products(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string name = param(call, "name").value_or("");
    Json out = Json::array();
    // One letter would match a large part of the catalogue, so the reply is an empty list rather
    // than an error; this also covers a missing name.
    if (name.size() < 2) return Reply::data(out);
    for (auto& group : product_groups(call, caller)) {
        // A legacy row has no product id to offer, so it cannot be suggested.
        if (group.legacy || !similar_names(name, field_text(group.base, "name").value_or(""))) continue;
        Json product = product_answer(group);
        Json summary = Json::array();
        std::optional<int64_t> cheapest;
        // The variants come sorted by price, so the six labels kept are the cheapest ones, while
        // variantCount and totalQuantity still cover all the visible rows.
        for (const auto& v : product["variants"]) {
            auto paise = field_number(v, "sellPaise");
            if (paise && (!cheapest || *paise < *cheapest)) cheapest = std::llround(*paise);
            // The label falls back from variantLabel to size to "Default", and a row without a
            // price is shown by its label alone.
            std::string label = field_text(v, "variantLabel").value_or(field_text(v, "size").value_or("Default"));
            if (paise) label += " \xE2\x80\x94 " + rupees_text(std::llround(*paise));
            if (summary.size() < 6) summary.push_back(label);
        }
        out.push_back({{"productId", product["id"]},
                       {"name", product["name"]},
                       {"supplierName", product["supplierName"]},
                       {"variantCount", product["variants"].size()},
                       {"totalQuantity", product["totalQuantity"]},
                       {"sellPaise", paise_or_null(cheapest)},
                       {"createdAt", product["createdAt"]},
                       {"variantSummary", summary}});
        // Stops at ten matches in the order product_groups gives them; there is no ranking by
        // closeness.
        if (out.size() >= 10) break;
    }
    return Reply::data(out);
}

// is_non_stock splits these further, so a new kind added here is treated as counted stock unless
// it is named there too.
const std::set<std::string> kItemKinds = {"PRODUCT", "SERVICE", "MENU_ITEM"};

// One new product with its variants from a creation request; the caller holds the transaction.
Json build_product(Call& call, const ShopCaller& caller, Writer& writer, const Json& body) {
    // The product's own fields are checked before anything is written, but a variant can still
    // fail after the product is stored. The caller's transaction or savepoint is what undoes that
    // half-made product.
    const auto name = field_text(body, "name");
    if (!name) invalid("Product name is required");
    const std::string kind = field_text(body, "itemKind").value_or("PRODUCT");
    if (!kItemKinds.count(kind)) invalid("itemKind must be PRODUCT, SERVICE or MENU_ITEM");
    const Json& variants = member(body, "variants");
    if (!variants.is_null() && !variants.is_array()) invalid("variants must be a list");
    const Json description = text_or_null(body, "description");
    if (description.is_string() && description.get<std::string>().size() > 500)
        invalid("The description can have at most 500 characters");
    const Json kind_of_discount = *discount_kind(member(body, "discountKind"));
    const std::string created = sync_iso_time(writer.now);
    // Only a JSON true sets hasVariants; the text "true" does not. The axis is kept only along
    // with that flag, so a simple product does not carry one.
    Json product = {{"id", "prod-" + secrets::random_uuid()},
                    {"name", *name},
                    {"itemKind", kind},
                    {"description", description},
                    {"brand", trimmed_or_null(body, "brand")},
                    {"supplierName", trimmed_or_null(body, "supplierName")},
                    {"batchNo", trimmed_or_null(body, "batchNo")},
                    {"hsnSac", trimmed_or_null(body, "hsnSac")},
                    {"notes", trimmed_or_null(body, "notes")},
                    {"categoryKey", trimmed_or_null(body, "categoryKey")},
                    {"subCategoryKey", trimmed_or_null(body, "subCategoryKey")},
                    {"unit", field_text(body, "unit").value_or("pcs")},
                    {"hasVariants", member(body, "hasVariants") == true},
                    {"variantAxis", member(body, "hasVariants") == true ? text_or_null(body, "variantAxis") : Json()},
                    {"attributes", member(body, "attributes").is_object() ? body["attributes"] : Json::object()},
                    {"defaultSellPaise", paise_or_null(rupees_to_paise(member(body, "defaultSellRupees"), "defaultSellRupees"))},
                    {"defaultCostPaise", paise_or_null(rupees_to_paise(member(body, "defaultCostRupees"), "defaultCostRupees"))},
                    {"defaultReorderLevel", whole_number(member(body, "defaultReorderLevel"), "defaultReorderLevel").value_or(0)},
                    {"discountKind", kind_of_discount},
                    {"discountValue", discount_value(kind_of_discount, member(body, "discountValue"))},
                    {"gstRatePercent", gst_rate(member(body, "defaultGstRatePercent"))},
                    {"createdAt", created}};
    writer.put("products", product);
    const std::string branch = working_branch(call, caller);
    // Comparing with false makes automatic codes the default: a missing or null setting counts as
    // yes, and only an explicit false turns it off.
    const bool auto_barcode = member(body, "autoBarcode") != false;
    const bool auto_sku = member(body, "autoSku") != false;
    Json rows = Json::array();
    // A product always gets at least one stock row. Without variants, a single empty entry is
    // used, whose prices and reorder level come from the product's defaults and whose quantity is
    // 0, or unlimited for a service.
    const Json entries = variants.is_array() && !variants.empty() ? variants : Json::array({Json::object()});
    for (const auto& entry : entries) rows.push_back(variant_answer(writer.variant_row(product, entry, branch, auto_barcode, auto_sku)));
    Json answer = product;
    answer["variants"] = rows;
    answer["defaultSellPaise"] = paise_text(product["defaultSellPaise"]);
    answer["defaultCostPaise"] = paise_text(product["defaultCostPaise"]);
    return answer;
}

Reply create_product(Call& call) {
    const ShopCaller caller = require_manager(call);
    // Opened before the Writer so that the set of taken barcodes and the rows written against it
    // belong to the same transaction. An ApiFailure leaves before commit.
    Transaction tx(call.db());
    Writer writer(call, caller);
    Json answer = build_product(call, caller, writer, call.body());
    tx.commit();
    return Reply::data(answer, 201);
}

// The product record of an id the caller's rows carry, made from their copy when the product
// was never stored on its own (rows seeded before products were kept).
Json product_record(Call& call, const ShopCaller& caller, const std::string& id) {
    // Goes through product_groups, so the caller's scope applies: a product whose rows are all
    // outside it gives a 404, just like an unknown id.
    for (auto& group : product_groups(call, caller))
        if (!group.legacy && group.key == id) {
            Json base = group.base;
            base["id"] = id;
            return base;
        }
    throw ApiFailure{404, "NOT_FOUND", "Product not found"};
}

Reply add_variants(Call& call) {
    const ShopCaller caller = require_manager(call);
    const Json& variants = member(call.body(), "variants");
    if (!variants.is_array() || variants.empty()) invalid("Enter at least one size");
    Transaction tx(call.db());
    const Json product = product_record(call, caller, call.params.at(0));
    Writer writer(call, caller);
    // A product known only from its rows' copy gets a record of its own now, so the new rows refer
    // to a stored product. An existing record is left as it is.
    if (!get_sync_doc(call.db(), caller.org.org_id, "products", call.params.at(0))) writer.put("products", product);
    const std::string branch = working_branch(call, caller);
    Json rows = Json::array();
    // Barcodes and SKUs are always filled in here when an entry has none; there is no switch for
    // it as there is on creation.
    for (const auto& entry : variants) rows.push_back(variant_answer(writer.variant_row(product, entry, branch, true, true)));
    tx.commit();
    return Reply::data({{"productId", product["id"]}, {"variants", rows}}, 201);
}

Reply edit_product(Call& call) {
    const ShopCaller caller = require_manager(call);
    const Json& body = call.body();
    Transaction tx(call.db());
    Json product = product_record(call, caller, call.params.at(0));
    // Kept before the edits below overwrite them, because the rows are compared with the product's
    // former discount and rate to tell which ones were following it.
    const Json old_kind = member(product, "discountKind"), old_value = member(product, "discountValue"),
               old_gst = member(product, "gstRatePercent");
    // A key that is absent leaves its field alone, and one sent as null clears it. The name is the
    // exception: it can be changed but not cleared.
    if (body.contains("name")) {
        const auto name = field_text(body, "name");
        if (!name) invalid("Product name is required");
        product["name"] = *name;
    }
    if (body.contains("description")) {
        const Json description = text_or_null(body, "description");
        if (description.is_string() && description.get<std::string>().size() > 500)
            invalid("The description can have at most 500 characters");
        product["description"] = description;
    }
    for (const char* key : {"brand", "categoryKey", "subCategoryKey"})
        if (body.contains(key)) product[key] = text_or_null(body, key);
    // Kind and value change together. A discountValue sent without discountKind has no effect, and
    // a kind sent without a value leaves the value null.
    if (body.contains("discountKind")) {
        product["discountKind"] = *discount_kind(body["discountKind"]);
        product["discountValue"] = discount_value(product["discountKind"], member(body, "discountValue"));
    }
    if (body.contains("defaultGstRatePercent")) product["gstRatePercent"] = gst_rate(body["defaultGstRatePercent"]);
    const bool apply_inheriting = member(body, "applyCatalogToInheritingVariants") == true;
    // Built only after the fields are checked, so a refused edit has written nothing.
    Writer writer(call, caller);
    writer.put("products", product);
    const std::string id = product["id"];
    // Covers the whole shop and not just the caller's scope, because the rows of other branches
    // carry the same copy and would otherwise keep the old product data.
    for (auto row : docs(call.db(), caller.org.org_id, "inventory")) {
        if (product_id_of(row) != id) continue;
        row["product"] = product_copy(product);
        row["name"] = product["name"];
        row["description"] = member(product, "description");
        row["categoryKey"] = member(product, "categoryKey");
        row["subCategoryKey"] = member(product, "subCategoryKey");
        if (apply_inheriting) {
            // A variant that had no discount or GST of its own, or the product's, follows it.
            const Json& kind = member(row, "discountKind");
            // Suppose the product had PERCENT 10. A row with PERCENT 10 is cleared to null and
            // follows the product from now on, while a row with PERCENT 15 has a discount of its
            // own and keeps it.
            if (kind.is_null() || (kind == old_kind && member(row, "discountValue") == old_value)) {
                row["discountKind"] = nullptr;
                row["discountValue"] = nullptr;
            }
            // Unlike the discount, the new rate is written into the row itself and not left as
            // null. The row still follows later edits, since its rate then equals the product's
            // old one.
            if (member(row, "gstRatePercent").is_null() || member(row, "gstRatePercent") == old_gst)
                row["gstRatePercent"] = product["gstRatePercent"];
        }
        row["displayName"] = display_name_of(row);
        writer.put("inventory", row);
        writer.event(row["id"], "FIELDS_UPDATED", std::nullopt, std::nullopt);
    }
    tx.commit();
    return Reply::data(product);
}

// Deletes the record outright. Stock rows are removed through remove_sync_doc instead, which is
// also given the time of removal.
void remove_doc(Database& db, const std::string& org_id, const std::string& store, const std::string& id) {
    db.run("DELETE FROM sync_docs WHERE org_id = ? AND store = ? AND id = ?", {org_id, store, id});
}

Reply delete_product(Call& call) {
    const ShopCaller caller = require_manager(call);
    Transaction tx(call.db());
    const Json product = product_record(call, caller, call.params.at(0));
    int removed = 0;
    // Only rows in the caller's scope are removed, so a caller tied to one branch does not empty
    // the others.
    for (const auto& row : scoped_stock_rows(call, caller))
        if (product_id_of(row) == product["id"]) {
            remove_sync_doc(call.db(), caller.org.org_id, "inventory", id_of(row["id"]), call.service.now_ms());
            ++removed;
        }
    // Checked after the removals, across the whole shop: while another branch still has rows of
    // the product, its record has to stay for them.
    bool left_elsewhere = false;
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory"))
        left_elsewhere = left_elsewhere || product_id_of(row) == product["id"];
    if (!left_elsewhere) remove_doc(call.db(), caller.org.org_id, "products", product["id"]);
    tx.commit();
    return Reply::data({{"deleted", true}, {"variants", removed}});
}

// Looks only among the rows the caller may see, so a row of another branch gives the same 404 as
// one that does not exist.
Json scoped_row(Call& call, const ShopCaller& caller, const std::string& id) {
    for (auto& row : scoped_stock_rows(call, caller))
        if (id_of(member(row, "id")) == id) return row;
    throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
}

// The whole edit of one variant. A changed barcode keeps the old one among the earlier
// barcodes, so labels already on the shelf still scan.
Reply edit_variant(Call& call) {
    const ShopCaller caller = require_manager(call);
    const Json& body = call.body();
    const auto item_id = field_text(body, "itemId");
    if (!item_id) invalid("itemId is required");
    Transaction tx(call.db());
    Json row = scoped_row(call, caller, *item_id);
    Writer writer(call, caller);
    for (const char* key : {"size", "color", "sku", "costCodeLetter", "variantLabel"})
        if (body.contains(key)) row[key] = text_or_null(body, key);
    // Needed after the barcode is replaced, both to tell whether it changed and to keep it among
    // the earlier ones.
    const std::string old_code = field_text(row, "barcode").value_or("");
    // The codes of every other row, for the uniqueness check; this row's own are free.
    std::set<std::string> others;
    for (const auto& other : docs(call.db(), caller.org.org_id, "inventory")) {
        if (id_of(member(other, "id")) == *item_id) continue;
        // The same product stocked in another branch may carry the same barcode, so those rows do
        // not block it. A row without a product gets no such exception, because two empty ids
        // would otherwise look like the same product.
        const bool same_product_elsewhere = product_id_of(other) == product_id_of(row) &&
                                            !product_id_of(row).empty() &&
                                            member(other, "branchId") != member(row, "branchId");
        if (same_product_elsewhere) continue;
        for (const auto& code : Json::array({member(other, "barcode")}))
            if (auto text = text_of(code)) others.insert(upper(*text));
        if (member(other, "barcodeAliases").is_array())
            for (const auto& alias : other["barcodeAliases"])
                if (auto text = text_of(alias)) others.insert(upper(*text));
    }
    // A list in the request replaces the stored one entirely; without it the stored list is the
    // starting point. Anything that is not an array becomes an empty list.
    Json aliases = body.contains("barcodeAliases") ? Json::array() : member(row, "barcodeAliases");
    if (!aliases.is_array()) aliases = Json::array();
    if (body.contains("barcodeAliases")) {
        if (!body["barcodeAliases"].is_array()) invalid("barcodeAliases must be a list");
        for (const auto& alias : body["barcodeAliases"])
            if (const std::string code = barcode_text(alias); !code.empty()) aliases.push_back(code);
    }
    std::string code = old_code;
    if (body.contains("barcode")) code = barcode_text(body["barcode"]);
    // Generates only when no code is left, so an existing barcode is not replaced unless the
    // request also clears it. The Writer's set is used because it covers the whole shop, including
    // this row.
    if (member(body, "generateBarcode") == true && code.empty()) code = new_barcode(writer.used);
    // An unchanged code is let through untested, so other edits to the row still work if another
    // row already shares its barcode.
    if (!code.empty() && code != old_code && others.count(upper(code)))
        throw ApiFailure{409, "CONFLICT", "This barcode is already used by another product"};
    // Changing "A1" to "B2" leaves ["A1"]. Clearing the barcode also takes this path, so the old
    // code goes on as an earlier one.
    if (!old_code.empty() && code != old_code &&
        std::none_of(aliases.begin(), aliases.end(), [&](const Json& a) { return a == old_code; }))
        aliases.push_back(old_code);
    // The current code must not be listed as an earlier one as well. Going back from "B2" to "A1"
    // first gives ["A1", "B2"], and dropping the current code leaves ["B2"].
    Json kept = Json::array();
    for (const auto& alias : aliases)
        if (alias != code) kept.push_back(alias);
    row["barcode"] = code.empty() ? Json() : Json(code);
    row["barcodeAliases"] = kept;
    if (body.contains("reorderLevel")) row["reorderLevel"] = whole_number(body["reorderLevel"], "reorderLevel").value_or(0);
    // A price sent as null or blank is cleared. MRP has no field of its own in the request and
    // follows the selling price.
    for (const auto& [rupees, paise] : {std::pair{"sellRupees", "sellPaise"}, std::pair{"costRupees", "costPaise"}})
        if (body.contains(rupees)) {
            row[paise] = paise_or_null(rupees_to_paise(body[rupees], rupees));
            if (std::string(paise) == "sellPaise") row["mrpPaise"] = row[paise];
        }
    // Takes priority over a discountKind in the same request. Null on the row is how following the
    // product is stored.
    if (member(body, "useProductDiscount") == true) {
        row["discountKind"] = nullptr;
        row["discountValue"] = nullptr;
    } else if (body.contains("discountKind")) {
        row["discountKind"] = *discount_kind(body["discountKind"]);
        row["discountValue"] = discount_value(row["discountKind"], member(body, "discountValue"));
    }
    // The rate is copied from the product copy in the row, which edit_product keeps current for
    // each row of the product.
    if (member(body, "useProductGst") == true) row["gstRatePercent"] = member(member(row, "product"), "gstRatePercent");
    else if (body.contains("gstRatePercent")) row["gstRatePercent"] = gst_rate(body["gstRatePercent"]);
    const auto before = static_cast<int64_t>(std::llround(field_number(row, "quantity").value_or(0)));
    std::optional<int64_t> after;
    // Null or blank text gives no number, so the stored quantity stays as it is and is not set to
    // 0.
    if (body.contains("quantity")) after = whole_number(body["quantity"], "quantity");
    // The version moves only with a real change. From 12 to 15 at version 4, the row gets version
    // 5 and a STOCK_ADJUSTED event from 12 to 15; sending 12 again changes neither.
    if (after && *after != before) {
        row["quantity"] = *after;
        row["stockVersion"] = static_cast<int64_t>(field_number(row, "stockVersion").value_or(0)) + 1;
    }
    // Derived last, once the label, size and colour of this edit are in the row.
    row["displayName"] = display_name_of(row);
    writer.put("inventory", row);
    writer.event(*item_id, "FIELDS_UPDATED", std::nullopt, std::nullopt);
    if (after && *after != before) writer.event(*item_id, "STOCK_ADJUSTED", before, *after);
    tx.commit();
    return Reply::data(variant_answer(row));
}

Reply delete_variant(Call& call) {
    const ShopCaller caller = require_manager(call);
    const auto item_id = field_text(call.body(), "itemId");
    if (!item_id) invalid("itemId is required");
    Transaction tx(call.db());
    // Called for its 404: it makes sure the row exists and lies in the caller's scope before the
    // delete by id. The product record stays even when this was its last row.
    const Json row = scoped_row(call, caller, *item_id);
    remove_sync_doc(call.db(), caller.org.org_id, "inventory", *item_id, call.service.now_ms());
    tx.commit();
    return Reply::data({{"deleted", true}, {"itemId", *item_id}});
}

Reply history(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    // Checks the scope before the events are read, since those are looked up by shop and item
    // alone.
    const Json row = scoped_row(call, caller, call.params.at(0));
    Json events = inventory_events(call.db(), caller.org.org_id, call.params.at(0));
    // A row without a CREATED event gets one at the head of the answer, dated from the row. It is
    // made anew for each reply and not stored, and its counts are null because they are not known.
    if (std::none_of(events.begin(), events.end(), [](const Json& e) { return e["kind"] == "CREATED"; }))
        events.insert(events.begin(), Json{{"id", "imported-" + id_of(row["id"])},
                                           {"kind", "CREATED"},
                                           {"occurredAt", text_or_null(row, "createdAt")},
                                           {"actorUser", nullptr},
                                           {"qtyBefore", nullptr},
                                           {"qtyAfter", nullptr},
                                           {"qtyDelta", nullptr},
                                           {"notes", "Imported from existing stock record"}});
    const Json& product = member(row, "product");
    const auto own_or_product = [&](const char* key) {
        // Null on the row means the product's value applies. The row is const, where [] requires
        // the key to exist; the null test before it makes sure of that.
        return member(row, key).is_null() ? member(product, key) : row[key];
    };
    return Reply::data({{"item",
                         {{"id", row["id"]},
                          {"name", member(row, "displayName").is_string() ? row["displayName"] : member(row, "name")},
                          {"createdAt", text_or_null(row, "createdAt")},
                          {"openingStockQty", member(row, "openingStockQty")},
                          {"openingStockDate", text_or_null(row, "openingStockDate")},
                          {"discountKind", own_or_product("discountKind")},
                          {"discountValue", own_or_product("discountValue")},
                          {"gstRatePercent", own_or_product("gstRatePercent")}}},
                        {"events", events}});
}

// Only a count (with the version it saw) goes the stock-count way; anything else is an edit.
bool count_only(const Json& body) {
    // One other key is enough to make it an edit: quantity with itemId is a count, but adding sku
    // sends the whole request, quantity included, to edit_variant.
    for (const auto& [key, value] : body.items())
        if (key != "quantity" && key != "stockVersion" && key != "itemId") return false;
    return body.contains("quantity");
}

}  // namespace

std::vector<std::string> import_catalog_products(Call& call, const ShopCaller& caller, const std::vector<Json>& bodies) {
    // One Writer serves the whole import, so a barcode given to an earlier product is known to the
    // later ones, and the shop's codes are read only once.
    Writer writer(call, caller);
    std::vector<std::string> errors;
    // The result runs parallel to bodies: entry i is empty when product i was created and holds
    // the message when it was refused.
    errors.reserve(bodies.size());
    for (const auto& body : bodies) {
        // A savepoint for each product lets one be undone by itself, including rows written before
        // its failure, while the others stay.
        call.db().exec("SAVEPOINT import_row");
        try {
            build_product(call, caller, writer, body);
            call.db().exec("RELEASE import_row");
            errors.emplace_back();
        } catch (const ApiFailure& failure) {
            // Rolling back to a savepoint leaves it open, so it still has to be released;
            // otherwise they would pile up under the same name. Exceptions other than ApiFailure
            // are not caught and end the import.
            call.db().exec("ROLLBACK TO import_row");
            call.db().exec("RELEASE import_row");
            errors.push_back(failure.message);
        }
    }
    return errors;
}

// Fills in barcodes for the rows in the caller's scope and returns how many were changed. Taken
// codes are still checked across the whole shop, through the Writer. No history event is written.
int generate_missing_barcodes(Call& call, const ShopCaller& caller) {
    Writer writer(call, caller);
    int updated = 0;
    for (auto row : scoped_stock_rows(call, caller)) {
        // Only the current barcode counts, so a row that has nothing but earlier barcodes gets a
        // new one too.
        if (field_text(row, "barcode")) continue;
        row["barcode"] = new_barcode(writer.used);
        writer.put("inventory", row);
        ++updated;
    }
    return updated;
}

Reply patch_inventory_collection(Call& call, const std::function<Reply(Call&)>& count) {
    // Checked before the choice, so the count path requires the inventory right as well. The count
    // handler is passed in by the caller, which keeps stock counting apart from this code.
    require_manager(call);
    return count_only(call.body()) ? count(call) : edit_variant(call);
}

void add_shop_product_routes(Router& router) {
    // Each ([^/]+) matches one path segment, which the handler reads as params.at(0). edit_variant
    // has no route of its own here and is reached through patch_inventory_collection;
    // delete_variant takes its itemId from the body.
    router.add("GET", "/api/v1/shop/products/similar", similar_products);
    router.add("GET", "/api/v1/shop/products", list_products);
    router.add("POST", "/api/v1/shop/products", create_product);
    router.add("POST", "/api/v1/shop/products/([^/]+)", add_variants);
    router.add("PATCH", "/api/v1/shop/products/([^/]+)", edit_product);
    router.add("DELETE", "/api/v1/shop/products/([^/]+)", delete_product);
    router.add("GET", "/api/v1/shop/inventory/([^/]+)/history", history);
    router.add("DELETE", "/api/v1/shop/inventory", delete_variant);
}

}  // namespace kx::cloud::shop
