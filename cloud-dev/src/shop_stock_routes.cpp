// Stock online: search, barcode lookup, the item picker, categories, one item for its label,
// and a stock count.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "shop_records.hpp"

namespace kx::cloud::shop {

namespace {

// The stock rows the caller works with: its branch's; with "all" branches on shared stock every
// row; otherwise the billing branch's (the default branch).
std::vector<Json> scoped_rows(Call& call, const ShopCaller& caller) {
    // Three outcomes feed the filter below: the caller's own branch, the organisation's default
    // branch, or no branch at all, which lets all the organisation's rows through.
    std::optional<std::string> branch = caller.branch;
    if (!branch) {
        bool shared = false;
        // An unset branch_id compares unequal to "all", so such a caller skips the settings read
        // and goes on to the default branch.
        if (caller.org.branch_id == std::optional<std::string>("all")) {
            auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {caller.org.org_id});
            // With exceptions switched off in the parser, malformed settings text does not throw
            // here. A missing organisation row is read as an empty object, so stock counts as not
            // shared.
            const auto settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
            shared = member(member(settings, "multiStore"), "inventory") == "SHARED";
        }
        if (!shared) {
            auto row = call.db().row(
                "SELECT id FROM branches WHERE org_id = ? ORDER BY is_default DESC, position, code LIMIT 1",
                {caller.org.org_id});
            if (row) branch = row->text(0);
        }
    }
    std::vector<Json> out;
    // The rows of the whole organisation are loaded and then narrowed in memory. The handlers rely
    // on this filter for branch separation: an id from another branch is simply not found in the
    // result.
    for (auto& row : docs(call.db(), caller.org.org_id, "inventory"))
        if (!branch || id_of(member(row, "branchId")) == *branch) out.push_back(std::move(row));
    return out;
}

int compare_text(const Json& a, const Json& b) {
    // A value without text compares as an empty string and so sorts first. The comparison is by
    // bytes, not by number or locale: size "10" comes before size "9", and "B" before "a".
    const std::string x = text_of(a).value_or("");
    const std::string y = text_of(b).value_or("");
    return x < y ? -1 : x > y ? 1 : 0;
}

// Cheapest first; rows without a readable price last; ties by name, then size.
bool by_price(const Json& a, const Json& b) {
    const auto x = field_number(a, "sellPaise");
    const auto y = field_number(b, "sellPaise");
    // Two rows that both lack a price are equal here and go on to the name comparison. Only when
    // exactly one price is missing do the two checks below decide, which keeps the order
    // consistent for stable_sort.
    if (x != y) {
        if (!x) return false;
        if (!y) return true;
        return *x < *y;
    }
    const int names = compare_text(member(a, "name"), member(b, "name"));
    if (names != 0) return names < 0;
    return compare_text(member(a, "size"), member(b, "size")) < 0;
}

// A typed amount such as "₹1,299.50" as paise, or nothing when the query is no amount.
std::optional<int64_t> query_as_paise(const std::string& query) {
    std::string bare;
    for (size_t i = 0; i < query.size(); ++i) {
        // Near the end of the query compare sees fewer than three bytes, which cannot equal the
        // sign, so no bounds check is needed. Adding 2 here plus the loop's own step skips all
        // three bytes of it.
        if (query.compare(i, 3, "\xE2\x82\xB9") == 0) {  // the rupee sign
            i += 2;
            continue;
        }
        if (query[i] == ',' || std::isspace(static_cast<unsigned char>(query[i]))) continue;
        bare += query[i];
    }
    // At most two decimals are accepted, so "12.505" and "12." are no amounts. The 12-digit limit
    // on the whole part keeps stoll and the multiplication by 100 far inside 64 bits.
    static const std::regex amount("^([0-9]+)(?:\\.([0-9]{1,2}))?$");
    std::smatch parts;
    if (!std::regex_match(bare, parts, amount) || parts[1].length() > 12) return std::nullopt;
    // The fraction is padded on the right to two digits because it counts tenths first: "12.5"
    // gives "50" and so 1250 paise, not 1205. Without decimals the group is empty and becomes
    // "00". "₹1,299.50" ends as 1299 * 100 + 50 = 129950.
    std::string fraction = parts[2].str();
    while (fraction.size() < 2) fraction += '0';
    return std::stoll(parts[1].str()) * 100 + std::stoll(fraction);
}

// The product object nested in a stock row. The result is a reference into the row, so the row
// must outlive it.
const Json& product_of(const Json& row) { return member(row, "product"); }

// A row matches on text in one of the listed fields or, failing that, on its exact price. The
// query is expected in lower case, as inventory_reads passes it, with the amount parsed once
// beforehand rather than for each row.
bool matches_search(const Json& row, const std::string& query, const std::optional<int64_t>& paise) {
    const Json& product = product_of(row);
    for (const Json* value : {&member(row, "name"), &member(row, "barcode"), &member(row, "sku"), &member(row, "size"),
                              &member(row, "color"), &member(row, "variantLabel"), &member(product, "name"),
                              &member(product, "brand")})
        if (contains_text(*value, query)) return true;
    // The stored price may carry a fraction, so it is rounded to the nearest paise before the
    // comparison: 129950 matches the query "1299.50", but 129900 does not.
    const auto price = field_number(row, "sellPaise");
    return paise && price && std::llround(*price) == *paise;
}

// The grouping key of the picker. Rows without a product id are grouped by lower-case name, so two
// rows named "Blue Shirt" and "blue shirt" share "name:blue shirt". The billing filter and the
// variants route compare against this same key, so a change in its form must reach all of them.
std::string product_key(const Json& row) {
    const std::string product = id_of(member(product_of(row), "id"));
    return product.empty() ? "name:" + lower(field_text(row, "name").value_or("")) : product;
}

std::string without_space(const Json& value) {
    // The form in which barcodes are compared: whitespace removed, letters upper case, so " ab 12"
    // becomes "AB12". Anything but a string gives an empty result, which callers must reject
    // before comparing.
    std::string out;
    if (value.is_string())
        for (char c : value.get<std::string>())
            if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A cost code of one to four letters or digits printed in front of an "890…" barcode is not
// part of the barcode.
std::string strip_cost_code(const std::string& code) {
    // The prefix is matched lazily, so the longest possible barcode is kept: "1890890123" gives
    // "890890123", where a greedy prefix would leave "890123". A plain "8901234" has no character
    // in front of its 890 and is returned unchanged. The pattern expects upper case, which
    // without_space supplies.
    static const std::regex embedded("^[A-Z0-9]{1,4}?(890[0-9]+)$");
    std::smatch parts;
    return std::regex_match(code, parts, embedded) ? parts[1].str() : code;
}

// The main barcode comes first, then the aliases. The first entry may hold no usable code, so
// callers test each one for emptiness.
Json codes_of(const Json& row) {
    Json codes = Json::array({member(row, "barcode")});
    if (member(row, "barcodeAliases").is_array())
        for (const auto& alias : member(row, "barcodeAliases")) codes.push_back(alias);
    return codes;
}

Reply lookup(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string scanned = without_space(Json(call.query("barcode")));
    const std::vector<Json> rows = scoped_rows(call, caller);
    // An empty scan skips both passes and ends in the 404.
    if (!scanned.empty()) {
        // The exact pass goes through all rows before cost codes are ignored. In a single pass, a
        // scan of "AB8901234" could return an early row holding "8901234" although a later row
        // holds the full code.
        for (const auto& row : rows)
            for (const auto& code : codes_of(row))
                if (!without_space(code).empty() && without_space(code) == scanned) return Reply::data(row);
        // The cost code is stripped from both sides, so a label printed with "AB8901234" finds a
        // row stored as "8901234", and the other way round.
        for (const auto& row : rows)
            for (const auto& code : codes_of(row))
                if (!without_space(code).empty() && strip_cost_code(without_space(code)) == strip_cost_code(scanned))
                    return Reply::data(row);
    }
    throw ApiFailure{404, "NOT_FOUND", "No product for this barcode"};
}

Json data_page(Call& call, const std::vector<Json>& rows, int limit) {
    // Renames the parts of a cursor page: items become "data", while the cursor and the flag for
    // further pages move under "meta".
    const Json page = cursor_page(call, rows, limit);
    return {{"data", page["items"]}, {"meta", {{"nextCursor", page["nextCursor"]}, {"hasMore", page["hasMore"]}}}};
}

// Looks only in the rows it is given, so an item outside the caller's scope gives the same 404 as
// an unknown id.
Reply item_for_label(Call& call, const ShopCaller& caller, const std::vector<Json>& rows, const std::string& id) {
    for (const auto& row : rows) {
        if (id_of(member(row, "id")) != id) continue;
        auto org = call.db().row("SELECT name, settings FROM organizations WHERE id = ?", {caller.org.org_id});
        const auto settings = Json::parse(org ? org->text(1) : "{}", nullptr, false);
        // This refers into settings, which has to stay alive until the reply is built. The
        // organisation's name stands in when the shop settings hold no brandName.
        const Json& shop = member(settings, "shop");
        const std::string name = org ? org->text(0) : "Shop";
        return Reply::data({{"item",
                             {{"id", id},
                              {"name", text_or_null(row, "name")},
                              {"description", text_or_null(row, "description")},
                              {"size", text_or_null(row, "size")},
                              {"barcode", text_or_null(row, "barcode")},
                              {"unit", field_text(row, "unit").value_or("pc")},
                              {"sellPaise", paise_text(member(row, "sellPaise"))},
                              {"costPaise", paise_text(member(row, "costPaise"))},
                              {"costCodeLetter", text_or_null(row, "costCodeLetter")}}},
                            {"branding",
                             {{"shopName", name},
                              {"brandName", field_text(shop, "brandName").value_or(name)},
                              {"logoUrl", text_or_null(shop, "logoUrl")}}}});
    }
    throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
}

constexpr size_t kSearchModeFirstPage = 500;

// One handler for several read modes, tried in a fixed order: single item by path, search,
// variants of one product for billing, billing catalogue, page, full list. An earlier mode wins,
// so a request with both "q" and "for=billing" is answered as a search.
Reply inventory_reads(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    std::vector<Json> rows = scoped_rows(call, caller);
    // Fits exactly one segment after "inventory". A deeper path does not match and falls through
    // to the list modes below.
    static const std::regex one_item("^/api/v1/shop/inventory/([^/]+)$");
    std::smatch item;
    if (std::regex_match(call.request.path, item, one_item)) return item_for_label(call, caller, rows, item[1].str());

    if (auto query = param(call, "q")) {
        const std::string q = lower(*query);
        // Parsed before the loop, since the amount depends on the query alone. A query that is no
        // amount leaves paise empty and turns price matching off.
        const auto paise = query_as_paise(q);
        std::vector<Json> matches;
        // Matching rows are moved out, leaving rows with emptied entries. That is fine because
        // this branch returns without using rows again.
        for (auto& row : rows)
            if (matches_search(row, q, paise)) matches.push_back(std::move(row));
        std::stable_sort(matches.begin(), matches.end(), by_price);
        return Reply::data(data_page(call, matches, limit_param(call, 500, 1, 1000)));
    }
    // A productId without "for=billing" has no effect; the request then goes on to the paged or
    // full list.
    const bool for_billing = call.query("for") == "billing";
    if (auto product = param(call, "productId"); product && for_billing) {
        std::vector<Json> own;
        for (auto& row : rows)
            if (product_key(row) == *product) own.push_back(std::move(row));
        std::stable_sort(own.begin(), own.end(), by_price);
        return Reply::data(own);
    }
    if (for_billing) {
        std::stable_sort(rows.begin(), rows.end(), by_price);
        // Taken before the cut below, so totalCount reports the full number of rows even when
        // fewer are sent.
        const size_t count = rows.size();
        // Too large to hold on a counter: a first page, the rest found by search and look-up.
        const bool search_mode = static_cast<int64_t>(count) > call.service.settings().billing_catalogue_max;
        // Search mode and the cut have separate limits. With a maximum of 5000, a stock of 6000
        // rows sends the cheapest 500 with searchMode true. With a maximum of 100, a stock of 300
        // also reports searchMode, but all 300 rows are sent.
        if (search_mode && rows.size() > kSearchModeFirstPage) rows.resize(kSearchModeFirstPage);
        return Reply::data({{"data", rows}, {"meta", {{"totalCount", count}, {"searchMode", search_mode}}}});
    }
    if (call.query("paginated") == "1") return Reply::data(data_page(call, rows, limit_param(call, 500, 1, 500)));
    return Reply::data(rows);
}

Reply picker_variant(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    for (const auto& row : scoped_rows(call, caller)) {
        if (id_of(member(row, "id")) != call.params.at(0)) continue;
        // The row's own productId is preferred over the id in its nested product; when neither has
        // text, the reply carries null.
        Json product = text_or_null(row, "productId");
        if (product.is_null()) product = text_or_null(product_of(row), "id");
        return Reply::data({{"productId", product}, {"variant", row}});
    }
    throw ApiFailure{404, "NOT_FOUND", "Variant not found"};
}

Reply picker_products(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    struct Group {
        std::string name;
        int count = 0;
    };
    // Collects one entry for each product_key, counting its rows. The name is taken from the first
    // row seen for a key, so later rows with another spelling do not change it.
    std::map<std::string, Group> groups;
    for (const auto& row : scoped_rows(call, caller)) {
        const std::string key = product_key(row);
        auto [it, fresh] = groups.try_emplace(key);
        if (fresh) it->second.name = field_text(product_of(row), "name").value_or(field_text(row, "name").value_or(""));
        ++it->second.count;
    }
    std::vector<std::string> words;
    {
        std::string word;
        // The added space closes the last word, which would otherwise stay in the buffer and be
        // lost. Runs of whitespace produce no empty words.
        for (char c : lower(call.query("q")) + " ") {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    std::vector<Json> items;
    for (const auto& [key, group] : groups) {
        const std::string name = lower(group.name);
        // Each word must occur somewhere in the name, in any order: "shirt blue" finds "Blue
        // Cotton Shirt". With no words the test holds for every group, so an empty query lists all
        // products.
        if (!std::all_of(words.begin(), words.end(), [&](const std::string& w) { return name.find(w) != std::string::npos; }))
            continue;
        items.push_back({{"id", key}, {"name", group.name}, {"brand", nullptr}, {"variantCount", group.count},
                         {"hasVariants", group.count > 1}});
    }
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
        // Different products can share a name, but ids are unique map keys, so the tie-break gives
        // one definite order for the cursor to page through.
        const int names = compare_text(a["name"], b["name"]);
        return names != 0 ? names < 0 : compare_text(a["id"], b["id"]) < 0;
    });
    // Limits search results before paging. Without search words the whole list stays reachable
    // page by page.
    if (!words.empty() && items.size() > 500) items.resize(500);
    return Reply::data(cursor_page(call, items, limit_param(call, 40, 1, 100)));
}

Reply picker_product_variants(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    // Expects an id from picker_products, including the "name:" form for rows without a product
    // id.
    const std::string key = call.params.at(0);
    std::vector<Json> rows;
    for (auto& row : scoped_rows(call, caller))
        if (product_key(row) == key) rows.push_back(std::move(row));
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        // A missing price counts as infinity and sorts last. Two missing prices are equal, so
        // size, colour and id decide between them.
        const double x = field_number(a, "sellPaise").value_or(INFINITY);
        const double y = field_number(b, "sellPaise").value_or(INFINITY);
        if (x != y) return x < y;
        for (const char* part : {"size", "color", "id"})
            if (const int c = compare_text(member(a, part), member(b, part)); c != 0) return c < 0;
        return false;
    });
    Json out = Json::array();
    for (const auto& row : rows) {
        const Json& product = product_of(row);
        // Keeps an unknown quantity or reorder level apart from zero by sending null.
        const auto number_or_null = [&row](const char* k) {
            auto n = field_number(row, k);
            return n ? Json(*n) : Json();
        };
        // When a row has no product object, the reply builds one from the requested key and the
        // row's name, so the id still leads back to the same group.
        out.push_back({{"id", id_of(member(row, "id"))},
                       {"name", text_or_null(row, "name")},
                       {"size", text_or_null(row, "size")},
                       {"color", text_or_null(row, "color")},
                       {"variantLabel", text_or_null(row, "variantLabel")},
                       {"sku", text_or_null(row, "sku")},
                       {"barcode", text_or_null(row, "barcode")},
                       {"unit", text_or_null(row, "unit")},
                       {"quantity", number_or_null("quantity")},
                       {"reorderLevel", number_or_null("reorderLevel")},
                       {"sellPaise", paise_text(member(row, "sellPaise"))},
                       {"costPaise", paise_text(member(row, "costPaise"))},
                       {"description", text_or_null(row, "description")},
                       {"product", product.is_object()
                                       ? Json{{"id", id_of(member(product, "id"))},
                                              {"name", text_or_null(product, "name")},
                                              {"brand", text_or_null(product, "brand")}}
                                       : Json{{"id", key}, {"name", text_or_null(row, "name")}, {"brand", nullptr}}}});
    }
    // A key that matches no row gives an empty array, not a 404.
    return Reply::data(out);
}

// The primary key lets two organisations use the same category key but stops one organisation from
// holding it twice.
constexpr const char* kCustomCategorySchema =
    "CREATE TABLE IF NOT EXISTS shop_custom_categories(org_id TEXT NOT NULL, key TEXT NOT NULL, label TEXT NOT NULL, "
    "created_ms INTEGER NOT NULL, PRIMARY KEY(org_id, key))";

// The categories the shop made itself, oldest first.
std::vector<std::pair<std::string, std::string>> custom_categories(Database& db, const std::string& org_id) {
    // Creates the table on first use, so a database without it gives an empty list instead of a
    // failed query.
    db.exec(kCustomCategorySchema);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& row : db.rows(
             "SELECT key, label FROM shop_custom_categories WHERE org_id = ? ORDER BY created_ms, key", {org_id}))
        out.emplace_back(row.text(0), row.text(1));
    return out;
}

Json custom_category_entry(const std::string& key, const std::string& label) {
    return {{"key", key}, {"label", label}, {"subcategories", Json::array()}, {"isCustom", true}};
}

// "Dry Fruits & Nuts" → "dry-fruits-nuts": letters and digits kept (lower case), runs of
// anything else one "-".
std::string category_key(const std::string& label) {
    std::string key;
    // The byte is taken as unsigned because isalnum and tolower are undefined for negative values,
    // which the bytes of non-ASCII text can be.
    for (const unsigned char c : label) {
        if (std::isalnum(c)) key += static_cast<char>(std::tolower(c));
        else if (c >= 0x80) key += static_cast<char>(c);
        else if (!key.empty() && key.back() != '-') key += '-';
    }
    while (!key.empty() && key.back() == '-') key.pop_back();
    // Empty when the label holds nothing to keep, such as "&&"; add_category refuses that case.
    return key;
}

// The shop's own categories, then those its stock rows are filed under, with their sub-categories.
Json category_list(Call& call, const ShopCaller& caller) {
    Json list = Json::array();
    // Maps a category key to its position in list. Positions stay valid when push_back moves the
    // elements, which pointers would not.
    std::map<std::string, size_t> at;
    for (const auto& [key, label] : custom_categories(call.db(), caller.org.org_id)) {
        at.emplace(key, list.size());
        list.push_back(custom_category_entry(key, label));
    }
    for (const auto& row : scoped_rows(call, caller)) {
        auto category = field_text(row, "category");
        if (!category) category = field_text(row, "categoryKey");
        if (!category) continue;
        // The size before the push is the position the new entry will get. If the key belongs to
        // one of the shop's own categories, no second entry is made and the row's sub-category is
        // added to the existing one.
        auto [it, fresh] = at.try_emplace(*category, list.size());
        if (fresh) list.push_back({{"key", *category}, {"label", *category}, {"subcategories", Json::array()}});
        auto sub = field_text(row, "subCategory");
        if (!sub) sub = field_text(row, "subCategoryKey");
        if (!sub) continue;
        // Taken after the push above, since growing list could invalidate an earlier reference
        // into it.
        Json& subs = list[it->second]["subcategories"];
        if (std::none_of(subs.begin(), subs.end(), [&](const Json& s) { return s["key"] == *sub; }))
            subs.push_back({{"key", *sub}, {"label", *sub}});
    }
    return list;
}

Reply categories(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    return Reply::data({{"categories", category_list(call, caller)}});
}

// "Add category": a category of the shop's own, for the whole organisation. A name already in
// the list (a category made before or one the shop's items are filed under), ignoring case, or
// one giving the same key, is refused rather than listed twice.
Reply add_category(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    // Reading the shop is enough to enter this handler, but adding a category also needs the right
    // to manage stock.
    if (!holds(call.db(), caller.org, Need::StockManage))
        throw ApiFailure{403, "FORBIDDEN", "Not allowed to manage inventory"};
    const auto label = field_text(call.body(), "label");
    if (!label || text_length(*label) < 2)
        throw ApiFailure{400, "VALIDATION_ERROR", "Category name must be at least 2 characters"};
    if (text_length(*label) > 60) throw ApiFailure{400, "VALIDATION_ERROR", "Category name must be at most 60 characters"};
    const std::string key = category_key(*label);
    if (key.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Category name needs a letter or digit"};
    // The comparison covers the same list the caller sees. Labels catch a difference in case
    // alone; keys catch different spellings, such as "Dry Fruits & Nuts" and "Dry-Fruits Nuts",
    // which both become "dry-fruits-nuts".
    for (const auto& entry : category_list(call, caller)) {
        const std::string other_label = lower_text(text_of(member(entry, "label")).value_or(""));
        const std::string other_key = id_of(member(entry, "key"));
        if (other_label == lower_text(*label) || other_key == key || lower_text(other_key) == lower_text(*label))
            throw ApiFailure{409, "CONFLICT", "A category named \"" + *label + "\" already exists"};
    }
    call.db().exec(kCustomCategorySchema);
    call.db().run("INSERT INTO shop_custom_categories(org_id, key, label, created_ms) VALUES (?, ?, ?, ?)",
                  {caller.org.org_id, key, *label, call.service.now_ms()});
    return Reply::data(custom_category_entry(key, *label), 201);
}

// A stock count replaces the quantity (a device's count carries the version it saw and is
// refused when the stock moved since). Other edits of a stock row are not served here.
Reply stock_count(Call& call, const std::string& id) {
    const ShopCaller caller = require_shop(call, Need::StockManage);
    const Json& body = call.body();
    // The type test has to come first: indexing a constant JSON object with a missing key is
    // undefined, and the short-circuit prevents it.
    if (!member(body, "quantity").is_number() || !std::isfinite(body["quantity"].get<double>()))
        throw ApiFailure{400, "VALIDATION_ERROR", "quantity must be a number"};
    // Storing only the count of an edit that also changes other fields would answer success
    // for changes never made.
    for (const auto& [key, value] : body.items())
        if (key != "quantity" && key != "stockVersion" && key != "itemId")
            throw ApiFailure{400, "VALIDATION_ERROR", "Only stock counts can be changed here"};
    // The id is checked against the caller's scope before any change is applied, so counting an
    // item of another branch ends in a 404.
    const std::vector<Json> rows = scoped_rows(call, caller);
    if (std::none_of(rows.begin(), rows.end(), [&](const Json& row) { return id_of(member(row, "id")) == id; }))
        throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
    Json change = {{"inventoryItemId", id}, {"quantity", body["quantity"]}};
    // The version is passed on only when it is a number; otherwise the change carries the count
    // alone.
    if (member(body, "stockVersion").is_number()) change["stockVersion"] = body["stockVersion"];
    apply_change(call, caller, "stock.adjust", client_id_of(Json::object()), change);
    // Echoes the request body, not the stored row, so a client that needs the resulting stock
    // state has to read it again.
    return Reply::data(body);
}

Reply patch_stock_row(Call& call) { return stock_count(call, call.params.at(0)); }

// The stock list's step may name the row in the body.
Reply patch_stock_by_body(Call& call) {
    return patch_inventory_collection(call, [](Call& c) {
        // This route is why stock_count accepts itemId among the body's fields: the same body is
        // checked again there.
        const auto id = field_text(c.body(), "itemId");
        if (!id) throw ApiFailure{400, "VALIDATION_ERROR", "itemId is required"};
        return stock_count(c, *id);
    });
}

// The payment QR account at checkout. The stand-in keeps no UPI accounts for staff or
// branches, so none resolves; the staff member's own list is empty.
}  // namespace

// Callable from outside this file's unnamed namespace. It returns just the categories the shop
// made, without those category_list derives from stock rows.
Json shop_custom_categories(Database& db, const std::string& org_id) {
    Json list = Json::array();
    for (const auto& [key, label] : custom_categories(db, org_id)) list.push_back(custom_category_entry(key, label));
    return list;
}

// Gives other code the same branch rule the handlers here use, so both see the same rows.
std::vector<Json> scoped_stock_rows(Call& call, const ShopCaller& caller) { return scoped_rows(call, caller); }

void add_shop_stock_routes(Router& router) {
    // The bracketed part of a path becomes params.at(0) in its handler, so a pattern and its
    // handler must change together.
    router.add("GET", "/api/v1/shop/picker/variants/([^/]+)", picker_variant);
    router.add("GET", "/api/v1/shop/picker/products", picker_products);
    router.add("GET", "/api/v1/shop/picker/products/([^/]+)/variants", picker_product_variants);
    router.add("GET", "/api/v1/shop/inventory/lookup", lookup);
    // This pattern also fits the lookup path registered just above, so keep the more specific
    // route ahead of it. The lookahead excludes paths with "/tools" further along.
    router.add("GET", "/api/v1/shop/inventory(?!.*/tools)(?:/.*)?", inventory_reads);
    router.add("GET", "/api/v1/shop/categories", categories);
    router.add("POST", "/api/v1/shop/categories", add_category);
    router.add("PATCH", "/api/v1/shop/inventory/([^/]+)", patch_stock_row);
    router.add("PATCH", "/api/v1/shop/inventory", patch_stock_by_body);
}

}  // namespace kx::cloud::shop
