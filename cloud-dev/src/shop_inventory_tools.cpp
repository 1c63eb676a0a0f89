// The inventory page's bulk tools: spreadsheet import, barcodes for rows without one, price
// changes, stock received, duplicate merges, the bulk-update sheet out and back in, cost codes, and
// stock moved from one branch to another.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "accounts.hpp"
#include "inventory_csv.hpp"
#include "inventory_events.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

constexpr size_t kMaxImportRows = 1000;
constexpr size_t kMaxImportBytes = 5 * 1024 * 1024;
// A quantity of 9999 or more means stock without limit. The tools below neither add to such a row
// nor take from it, and a merge does not count it as stock to carry over.
constexpr double kUnlimited = 9999;

// Marked as never returning, so code after a failed check may use the checked value, and a
// function that returns a value may end in this call.
[[noreturn]] void invalid(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// Being able to read the shop is what identifies the caller; managing stock is a second
// permission, checked apart, so a member who may only look gets a 403.
ShopCaller require_manager(Call& call) {
    ShopCaller caller = require_shop(call, Need::ShopRead);
    if (!holds(call.db(), caller.org, Need::StockManage))
        throw ApiFailure{403, "FORBIDDEN", "Not allowed to manage inventory"};
    return caller;
}

// One writer serves a whole request, so every row it saves carries the same time and sync stamp.
// quantity() changes the row in memory and records the event, but saves nothing: the caller must
// still put() the row, or the event would stand without its stock change. It holds references, so
// the call and caller must outlive it.
struct RowWriter {
    Call& call;
    const ShopCaller& caller;
    // Members are initialised in the order they are declared, and stamp is worked out from now, so
    // now has to stay above it.
    int64_t now;
    int64_t stamp;
    RowWriter(Call& c, const ShopCaller& k) : call(c), caller(k), now(c.service.now_ms()), stamp(sync_stamp(c.db(), now)) {}
    void put(const Json& row) {
        const std::string id = id_of(member(row, "id"));
        // The stored row is looked up for its creation time, which an update keeps; a row not
        // stored before gets the present time.
        auto old = get_sync_doc(call.db(), caller.org.org_id, "inventory", id);
        put_sync_doc(call.db(), caller.org.org_id, "inventory", id, row, old ? old->created_ms : now, stamp);
    }
    void quantity(Json& row, double after, const char* kind) {
        // The old quantity is read before it is overwritten. A row that had none gives the event
        // no earlier figure rather than 0. The event holds whole numbers while the row keeps the
        // fraction: 2.5 stays 2.5 in the row and is recorded as 3.
        const auto before = field_number(row, "quantity");
        row["quantity"] = after;
        row["stockVersion"] = static_cast<int64_t>(field_number(row, "stockVersion").value_or(0)) + 1;
        record_inventory_event(call.db(), caller.org.org_id,
                               {id_of(row["id"]), kind, now, caller.org.who.user_id,
                                before ? std::optional<int64_t>(std::llround(*before)) : std::nullopt,
                                std::llround(after), ""});
    }
};

// An import row as the product form would send it: one product with one variant.
Json product_body(const Json& row) {
    // A column absent from the row stays absent in the body, so it is not mistaken for a value
    // given as null.
    auto copy = [&](Json& into, const char* from, const char* to) {
        if (row.contains(from)) into[to] = row[from];
    };
    Json body = {{"hasVariants", false}, {"autoBarcode", false}, {"autoSku", false}};
    copy(body, "name", "name");
    copy(body, "brand", "brand");
    copy(body, "category", "categoryKey");
    copy(body, "subCategory", "subCategoryKey");
    copy(body, "unit", "unit");
    copy(body, "supplier", "supplierName");
    copy(body, "description", "description");
    copy(body, "batch", "batchNo");
    Json variant = Json::object();
    copy(variant, "size", "size");
    copy(variant, "variant", "variantLabel");
    copy(variant, "color", "color");
    copy(variant, "sku", "sku");
    copy(variant, "quantity", "quantity");
    copy(variant, "sellRupees", "sellRupees");
    copy(variant, "costRupees", "costRupees");
    copy(variant, "barcode", "barcode");
    copy(variant, "reorderLevel", "reorderLevel");
    copy(variant, "expiryDate", "expiryDate");
    copy(variant, "batch", "batchNo");
    Json attributes = Json::object();
    copy(attributes, "serial", "serial");
    copy(attributes, "weight", "weight");
    if (!attributes.empty()) variant["attributes"] = attributes;
    body["variants"] = Json::array({variant});
    return body;
}

// The text is checked and parsed before the transaction opens, and then all bodies go to the
// catalogue in a single call. One refused product does not stop the others: its reason is listed
// and the rest are created.
Json bulk_import(Call& call, const ShopCaller& caller) {
    const Json& csv = member(call.body(), "csv");
    if (!csv.is_string()) invalid("csv must be text");
    if (csv.get<std::string>().size() > kMaxImportBytes) invalid("The file is too large to import");
    if (csv.get<std::string>().find('\0') != std::string::npos) invalid("This file is not a CSV file");
    const ImportRows read = csv_rows_to_import(parse_csv_text(csv.get<std::string>()));
    if (read.refused) invalid(read.errors.front() == "File is empty" ? "No rows to import" : read.errors.front());
    // Rows the reader turned down count towards the limit too: 990 readable rows and 20 with
    // errors make 1010, and the import is refused.
    const size_t data_rows = read.rows.size() + read.errors.size();
    if (data_rows == 0) invalid("No rows to import");
    if (data_rows > kMaxImportRows) invalid("Maximum 1000 rows per import");
    std::vector<Json> bodies;
    for (const auto& [number, row] : read.rows) bodies.push_back(product_body(row));
    Transaction tx(call.db());
    // The answers line up with the bodies by position, and so with read.rows: an empty text means
    // created, anything else is the reason for refusal.
    const std::vector<std::string> refused = import_catalog_products(call, caller, bodies);
    tx.commit();
    // Reasons in row order, the blank names among them.
    std::vector<std::pair<int, std::string>> reasons;
    // The row number is read back out of the message: dropping the first four characters of "Row
    // 12: ..." leaves text that starts with 12. A message that began in another way would make
    // stoi throw or give the wrong row.
    for (const auto& error : read.errors) reasons.emplace_back(std::stoi(error.substr(4)), error);
    int created = 0;
    for (size_t i = 0; i < refused.size(); ++i) {
        if (refused[i].empty()) ++created;
        else reasons.emplace_back(read.rows[i].first, "Row " + std::to_string(read.rows[i].first) + ": " + refused[i]);
    }
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json errors = Json::array();
    for (const auto& [number, text] : reasons) errors.push_back(text);
    return {{"created", created}, {"errors", errors}};
}

// Fills the map from item id to position in the returned rows. The positions hold only while the
// list keeps its order, and an id that scoped_stock_rows leaves out is reported by the tools as
// not found.
std::vector<Json> rows_by_id(Call& call, const ShopCaller& caller, std::map<std::string, size_t>& at) {
    std::vector<Json> rows = scoped_stock_rows(call, caller);
    for (size_t i = 0; i < rows.size(); ++i) at[id_of(member(rows[i], "id"))] = i;
    return rows;
}

// The cast matters: toupper is undefined for a negative char, which bytes outside ASCII can be.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The merged rows go; their barcodes stay as earlier barcodes of the kept row, so the stickers
// already on the goods still scan, and their stock joins it when asked.
Json merge(Call& call, const ShopCaller& caller) {
    // This is narrower than the stock permission already checked in tools(): a manager who may
    // change stock still may not merge.
    if (caller.org.role != "OWNER" && caller.org.role != "PARTNER")
        throw ApiFailure{403, "FORBIDDEN", "Only the owner or a partner can merge products"};
    const Json& body = call.body();
    const auto keep_id = field_text(body, "keepItemId");
    if (!keep_id) invalid("keepItemId is required");
    const Json& ids = member(body, "mergeItemIds");
    if (!ids.is_array() || ids.empty()) invalid("mergeItemIds must list at least one item");
    // Only a plain false turns this off; a request that leaves the field out combines the stock.
    const bool combine = member(body, "combineStock") != false;
    Transaction tx(call.db());
    std::map<std::string, size_t> at;
    std::vector<Json> rows = rows_by_id(call, caller, at);
    if (!at.count(*keep_id)) throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
    Json& kept = rows[at[*keep_id]];
    // A set, so an item named twice is merged once and its stock is not added twice. All ids are
    // checked in this loop before the first row is removed.
    std::set<std::string> merged;
    for (const auto& id : ids) {
        const auto text = text_of(id);
        if (!text || *text == *keep_id) invalid("mergeItemIds must name other items than the one kept");
        if (!at.count(*text)) throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
        merged.insert(*text);
    }
    RowWriter writer(call, caller);
    Json aliases = member(kept, "barcodeAliases").is_array() ? kept["barcodeAliases"] : Json::array();
    // Barcodes are compared in capitals but kept as written. If the kept row has AB1 and a merged
    // row has ab1, nothing is added; a new code such as cd2 is added in that spelling.
    std::set<std::string> known;
    if (auto own = field_text(kept, "barcode")) known.insert(upper(*own));
    for (const auto& alias : aliases)
        if (auto code = text_of(alias)) known.insert(upper(*code));
    double added = 0;
    for (const auto& id : merged) {
        const Json& row = rows[at[id]];
        std::vector<std::string> codes;
        if (auto code = field_text(row, "barcode")) codes.push_back(*code);
        if (member(row, "barcodeAliases").is_array())
            for (const auto& alias : row["barcodeAliases"])
                if (auto code = text_of(alias)) codes.push_back(*code);
        for (const auto& code : codes)
            if (known.insert(upper(code)).second) aliases.push_back(code);
        const double qty = field_number(row, "quantity").value_or(0);
        // Only real stock moves over: merged rows holding 3, -2 and 9999 add 3.
        if (combine && qty > 0 && qty < kUnlimited) added += qty;
        remove_sync_doc(call.db(), caller.org.org_id, "inventory", id, writer.now);
    }
    kept["barcodeAliases"] = aliases;
    const double before = field_number(kept, "quantity").value_or(0);
    // A kept row without limit takes nothing, and the reply then reports 0 added. This runs before
    // put(), so the aliases and the new quantity are saved in one write.
    if (added > 0 && before < kUnlimited) writer.quantity(kept, before + added, "STOCK_ADJUSTED");
    else added = 0;
    writer.put(kept);
    tx.commit();
    return {{"mergedCount", merged.size()}, {"stockAdded", std::llround(added)}};
}

Json bulk_prices(Call& call, const ShopCaller& caller) {
    const Json& body = call.body();
    static const std::set<std::string> modes = {"increase_percent", "decrease_percent", "add", "subtract", "set"};
    const auto mode = field_text(body, "mode");
    if (!mode || !modes.count(*mode)) invalid("mode must be increase_percent, decrease_percent, add, subtract or set");
    const auto value = number_of(member(body, "value"));
    if (!value || !std::isfinite(*value) || *value < 0) invalid("Enter a valid price value");
    const auto category = field_text(body, "category");
    Transaction tx(call.db());
    RowWriter writer(call, caller);
    int updated = 0;
    for (auto row : scoped_stock_rows(call, caller)) {
        // A row is left out only when neither of its two category fields matches. With no category
        // in the request, every row in scope is repriced.
        if (category && field_text(row, "categoryKey") != category && field_text(row, "category") != category) continue;
        const auto price = field_number(row, "sellPaise");
        // The other modes work from the present price, so a row without one is passed over; "set"
        // can give it its first price.
        if (!price && *mode != "set") continue;
        double next = 0;
        // Prices are in paise while the typed value is a percentage or rupees. 19999 paise raised
        // by 10 percent is 21998.9 and rounds to 21999; adding 5 adds 500 paise.
        if (*mode == "increase_percent") next = *price * (1 + *value / 100);
        else if (*mode == "decrease_percent") next = *price * (1 - *value / 100);
        else if (*mode == "add") next = *price + *value * 100;
        else if (*mode == "subtract") next = *price - *value * 100;
        else next = *value * 100;
        // A price never goes below nothing, whatever the change asked.
        const auto paise = std::max<int64_t>(0, std::llround(next));
        // The list price is overwritten with the same figure, so any gap there was between the two
        // prices is gone after a change.
        row["sellPaise"] = std::to_string(paise);
        row["mrpPaise"] = std::to_string(paise);
        writer.put(row);
        ++updated;
    }
    tx.commit();
    return {{"updated", updated}};
}

Json receive_stock(Call& call, const ShopCaller& caller) {
    const Json& lines = member(call.body(), "lines");
    if (!lines.is_array() || lines.empty()) invalid("Add at least one item with quantity to receive");
    Transaction tx(call.db());
    std::map<std::string, size_t> at;
    std::vector<Json> rows = rows_by_id(call, caller, at);
    RowWriter writer(call, caller);
    // An item may stand on several lines. Each line starts from the quantity the line before left,
    // so 10 in stock with lines of 5 and 3 becomes 18 with two events, while the row is saved once
    // and counted once.
    std::set<std::string> touched;
    for (const auto& line : lines) {
        const auto id = field_text(line, "itemId");
        const auto qty = number_of(member(line, "addQty"));
        if (!id || !qty || !std::isfinite(*qty) || *qty <= 0) invalid("Each line needs an item and a quantity above 0");
        if (!at.count(*id)) throw ApiFailure{404, "NOT_FOUND", "Inventory item not found"};
        Json& row = rows[at[*id]];
        const auto cost = member(line, "costRupees");
        // The cost is optional and replaces the old one outright, without averaging. It is also
        // taken for a row with unlimited stock, whose quantity stays as it is.
        if (!cost.is_null()) {
            const auto rupees = number_of(cost);
            if (!rupees || !std::isfinite(*rupees) || *rupees < 0) invalid("costRupees must be an amount of 0 or more");
            row["costPaise"] = std::to_string(std::llround(*rupees * 100));
        }
        const double before = field_number(row, "quantity").value_or(0);
        if (before < kUnlimited) writer.quantity(row, before + *qty, "STOCK_RECEIVED");
        touched.insert(*id);
    }
    // Rows are saved only after every line has passed its checks, and a bad line throws before the
    // commit is reached.
    for (const auto& id : touched) writer.put(rows[at[id]]);
    tx.commit();
    return {{"updated", touched.size()}};
}

// Text with a comma, quote or line break is wrapped in quotes and its own quotes are doubled: 5"
// pipe becomes "5"" pipe". Other text goes out as it is.
std::string csv_cell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

Json bulk_update_export(Call& call, const ShopCaller& caller) {
    // bulk_update finds its columns by these headings, in lower case. Rename one here and that
    // column is ignored when the sheet comes back, or the whole sheet refused if it is Item ID.
    // Name, barcode and creation date are for the reader; the update does not use them.
    std::string csv = "Item ID,Product Name,Barcode,Discount Percentage,Discount Amount,Opening Stock,Date,GST,Created At\n";
    int count = 0;
    for (const auto& row : scoped_stock_rows(call, caller)) {
        auto text = [&](const char* key) { return field_text(row, key).value_or(""); };
        // A missing number gives an empty cell, not 0, and an empty cell tells the update to leave
        // that field alone.
        auto number = [&](const char* key) {
            const auto n = field_number(row, key);
            if (!n) return std::string();
            std::string s = Json(*n).dump();
            return s;
        };
        // The kind decides which discount column is filled. Never both, because bulk_update turns
        // down a row that has both.
        const std::string kind = text("discountKind");
        std::string name = field_text(row, "displayName").value_or(text("name"));
        std::replace(name.begin(), name.end(), '\n', ' ');
        std::replace(name.begin(), name.end(), '\r', ' ');
        csv += csv_cell(text("id")) + "," + csv_cell(name) + "," + csv_cell(text("barcode")) + "," +
               (kind == "PERCENT" ? number("discountValue") : "") + "," + (kind == "AMOUNT" ? number("discountValue") : "") +
               "," + number("openingStockQty") + "," + text("openingStockDate").substr(0, 10) + "," +
               number("gstRatePercent") + "," + text("createdAt").substr(0, 10) + "\n";
        ++count;
    }
    return {{"csv", csv}, {"rowCount", count}};
}

std::string lower_trim(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Looks at the shape of the first ten characters alone: four digits, dash, two digits, dash, two
// digits. A longer time stamp passes, and the caller cuts it to the day.
bool iso_day(const std::string& text) {
    if (text.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i)
        if (i == 4 || i == 7 ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A typed amount: "1,250" reads as 1250; anything else but a finite number is refused.
std::optional<double> sheet_number(const std::string& cell) {
    std::string bare;
    for (char c : cell)
        if (c != ',' && c != ' ') bare += c;
    // A blank cell and an unreadable one both give no number, so a caller that must tell them
    // apart has to look at the cell's text as well.
    if (bare.empty()) return std::nullopt;
    char* end = nullptr;
    const double n = std::strtod(bare.c_str(), &end);
    // The number must use up the whole cell, so 12abc is refused; so are the words inf and nan,
    // which strtod would otherwise accept.
    if (end == bare.c_str() || *end != '\0' || !std::isfinite(n)) return std::nullopt;
    return n;
}

// The bulk-update sheet pasted back: each row names its variant by Item ID and changes its
// discount, GST rate, and its opening stock when none (or 0) was recorded yet. Rows that cannot be
// read are listed as parse errors, rows naming no known item as errors; the rest apply together.
Json bulk_update(Call& call, const ShopCaller& caller) {
    const Json& csv = member(call.body(), "csv");
    if (!csv.is_string()) invalid("csv must be text");
    if (csv.get<std::string>().size() > kMaxImportBytes) invalid("The file is too large to import");
    if (csv.get<std::string>().find('\0') != std::string::npos) invalid("This file is not a CSV file");
    const auto sheet = parse_csv_text(csv.get<std::string>());
    // The first row is the heading, so a sheet needs at least two rows to hold any change.
    if (sheet.size() < 2) invalid("No rows to update");
    std::map<std::string, size_t> column;
    // When a heading appears twice the first column wins, since try_emplace leaves an existing
    // entry alone.
    for (size_t i = 0; i < sheet[0].size(); ++i) column.try_emplace(lower_trim(sheet[0][i]), i);
    // The names are tried in the order given, and the first one the sheet has is used. A sheet
    // without any of them gives no column, which cell() then reads as empty on each row.
    const auto index_of = [&](std::initializer_list<const char*> names) -> std::optional<size_t> {
        for (const char* name : names)
            if (auto it = column.find(name); it != column.end()) return it->second;
        return std::nullopt;
    };
    const auto id_col = index_of({"item id", "itemid", "id"});
    if (!id_col) invalid("The sheet needs an Item ID column");
    const auto pct_col = index_of({"discount percentage", "discount %"});
    const auto amount_col = index_of({"discount amount"});
    const auto opening_col = index_of({"opening stock"});
    const auto date_col = index_of({"date", "opening stock date"});
    const auto gst_col = index_of({"gst", "gst %"});
    if (sheet.size() - 1 > kMaxImportRows) invalid("Maximum 1000 rows per import");

    Transaction tx(call.db());
    std::map<std::string, size_t> at;
    std::vector<Json> rows = rows_by_id(call, caller, at);
    RowWriter writer(call, caller);
    Json parse_errors = Json::array();
    Json errors = Json::array();
    std::set<std::string> touched;
    for (size_t r = 1; r < sheet.size(); ++r) {
        const auto& cells = sheet[r];
        // The index starts at 0 with the heading, so adding 1 makes the first data row "Row 2", as
        // a spreadsheet numbers it.
        const std::string row_name = "Row " + std::to_string(r + 1) + ": ";
        // A row shorter than the heading reads as empty in the columns it lacks, instead of
        // reaching past its end.
        const auto cell = [&](const std::optional<size_t>& col) {
            return col && *col < cells.size() ? cells[*col] : std::string();
        };
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); })) continue;
        const std::string id = cell(id_col);
        if (id.empty()) {
            parse_errors.push_back(row_name + "Item ID is required");
            continue;
        }
        const std::string pct = cell(pct_col), amount = cell(amount_col), opening = cell(opening_col), gst = cell(gst_col);
        if (!pct.empty() && !amount.empty()) {
            parse_errors.push_back(row_name + "use Discount Percentage or Discount Amount, not both");
            continue;
        }
        // Each cell that has text must have given a number within its range. One bad cell sets the
        // whole row aside, so an item is never changed by half a row.
        const auto pct_n = sheet_number(pct), amount_n = sheet_number(amount), opening_n = sheet_number(opening), gst_n = sheet_number(gst);
        if ((!pct.empty() && (!pct_n || *pct_n < 0 || *pct_n > 100)) || (!amount.empty() && (!amount_n || *amount_n < 0)) ||
            (!opening.empty() && (!opening_n || *opening_n < 0)) || (!gst.empty() && (!gst_n || *gst_n < 0 || *gst_n > 100))) {
            parse_errors.push_back(row_name + "a number is out of range or unreadable");
            continue;
        }
        const std::string date = cell(date_col);
        if (!date.empty() && !iso_day(date)) {
            parse_errors.push_back(row_name + "Date must be YYYY-MM-DD");
            continue;
        }
        // Checked after the cells, so a row with both a bad number and an unknown ID is listed
        // once, under the parse errors.
        if (!at.count(id)) {
            errors.push_back(row_name + "no item with ID " + id);
            continue;
        }
        // Edits go into the shared list, so a second row for the same item sees the first one's
        // changes: once the first has set an opening stock of 5, the second cannot replace it.
        Json& row = rows[at[id]];
        // An empty discount cell keeps the present discount; to take it away the sheet must say 0.
        // Writing one kind replaces the other, since both share the same value field.
        if (pct_n) {
            row["discountKind"] = "PERCENT";
            row["discountValue"] = *pct_n;
        } else if (amount_n) {
            row["discountKind"] = "AMOUNT";
            row["discountValue"] = *amount_n;
        }
        if (gst_n) row["gstRatePercent"] = *gst_n;
        // A row made without stock carries an opening stock of 0: that counts as none recorded.
        if (opening_n && field_number(row, "openingStockQty").value_or(0) <= 0) {
            // Only the record of opening stock changes; the quantity in hand is not touched and no
            // stock event is made. The date is used only here, so a date without an opening stock
            // has no effect.
            row["openingStockQty"] = *opening_n;
            row["openingStockDate"] = date.empty() ? sync_iso_time(writer.now).substr(0, 10) : date.substr(0, 10);
        }
        // Counts items, not rows, and includes an item whose row changed nothing because its other
        // cells were empty.
        touched.insert(id);
    }
    for (const auto& id : touched) writer.put(rows[at[id]]);
    tx.commit();
    return {{"updated", touched.size()}, {"parseErrors", parse_errors}, {"errors", errors}};
}

// The owner's price chart of cost codes, kept in the shop's settings; null or an empty chart
// clears it, and items then get the codes written from their costs.
Json save_cost_code_tiers(Call& call, const ShopCaller& caller) {
    if (caller.org.role != "OWNER" && caller.org.role != "PARTNER")
        throw ApiFailure{403, "FORBIDDEN", "Only the owner or a partner can edit the price chart"};
    const Json& given = member(call.body(), "tiers");
    if (!given.is_null() && !given.is_object()) invalid("tiers must be a chart of codes or null");
    const Json tiers = normalize_cost_code_tiers(given);
    Transaction tx(call.db());
    // The settings are read inside the transaction because the whole text is written back below:
    // starting from an older reading would drop other settings saved in between.
    Json settings = organization_settings(call, caller.org.org_id);
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    // An empty chart removes the key instead of storing an empty object, and the reply then gives
    // null.
    if (tiers.empty()) settings["shop"].erase("costCodeTiers");
    else settings["shop"]["costCodeTiers"] = tiers;
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), caller.org.org_id});
    tx.commit();
    return {{"tiers", tiers.empty() ? Json() : tiers}};
}

// Every variant's code from its purchase cost: the chart's nearest code, else the written one;
// variants that already carry a code keep it when asked.
Json apply_cost_codes(Call& call, const ShopCaller& caller) {
    // As with combineStock, only a plain false counts: by default, variants with a code are passed
    // over.
    const bool skip_existing = member(call.body(), "skipExisting") != false;
    const Json settings = organization_settings(call, caller.org.org_id);
    const Json tiers = normalize_cost_code_tiers(member(member(settings, "shop"), "costCodeTiers"));
    Transaction tx(call.db());
    RowWriter writer(call, caller);
    int updated = 0;
    for (auto row : scoped_stock_rows(call, caller)) {
        const std::string existing = field_text(row, "costCodeLetter").value_or("");
        if (skip_existing && !existing.empty()) continue;
        const auto cost = field_number(row, "costPaise");
        const std::string code =
            resolve_item_cost_code(std::nullopt, cost ? std::optional<int64_t>(std::llround(*cost)) : std::nullopt, tiers);
        // A row whose code would stay the same is not saved, so it gets no new sync stamp and is
        // not counted.
        if (code == existing) continue;
        row["costCodeLetter"] = code;
        writer.put(row);
        ++updated;
    }
    tx.commit();
    return {{"updated", updated}};
}

// ---- Stock moved between branches ----

void ensure_transfer_table(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS shop_stock_transfers(id TEXT PRIMARY KEY, org_id TEXT NOT NULL, "
            "created_ms INTEGER NOT NULL, body TEXT NOT NULL)");
}

}  // namespace

// A transfer whose id is already stored is ignored and the first record stays, so recording the
// same one again does no harm. The transfer must carry its id as text.
void record_stock_transfer(Database& db, const std::string& org_id, const Json& transfer, int64_t created_ms) {
    ensure_transfer_table(db);
    db.run("INSERT OR IGNORE INTO shop_stock_transfers(id, org_id, created_ms, body) VALUES(?, ?, ?, ?)",
           {transfer["id"].get<std::string>(), org_id, created_ms, transfer.dump()});
}

// The organisation is part of the search, so a branch belonging to another one reads as not found.
std::optional<Json> branch_named(Database& db, const std::string& org_id, const std::string& id) {
    auto row = db.row("SELECT id, name, code FROM branches WHERE id = ? AND org_id = ?", {id, org_id});
    if (!row) return std::nullopt;
    return Json{{"id", row->text(0)}, {"name", row->text(1)}, {"code", row->text(2)}};
}

namespace {

// Unlike lower_trim this also removes line ends, and it keeps the case.
std::string trimmed(const std::string& text) {
    const auto from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
}

// The destination's row of the same goods: the same barcode, or without one the same product and size.
std::optional<size_t> destination_row(const std::vector<Json>& rows, const Json& source) {
    const std::string barcode = trimmed(id_of(member(source, "barcode")));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json& row = rows[i];
        // A source with a barcode is matched by that alone: if no row has it, the answer is none,
        // even where the product and size agree. Capitals count here, and earlier barcodes are not
        // looked at.
        if (!barcode.empty()) {
            if (trimmed(id_of(member(row, "barcode"))) == barcode) return i;
            continue;
        }
        // Without a barcode the product must be named, the sizes must agree after trimming, and
        // the other row must have no barcode either. The first such row is taken.
        if (!id_of(member(source, "productId")).empty() && id_of(member(row, "productId")) == id_of(member(source, "productId")) &&
            trimmed(id_of(member(row, "size"))) == trimmed(id_of(member(source, "size"))) && trimmed(id_of(member(row, "barcode"))).empty())
            return i;
    }
    return std::nullopt;
}

Reply create_transfer(Call& call) {
    const ShopCaller caller = require_manager(call);
    ensure_transfer_table(call.db());
    const Json& body = call.body();
    const std::string from_id = field_text(body, "fromBranchId").value_or("");
    const std::string to_id = field_text(body, "toBranchId").value_or("");
    if (from_id.empty() || to_id.empty()) invalid("Choose both branches");
    if (from_id == to_id) invalid("Source and destination branches must differ");
    const auto from = branch_named(call.db(), caller.org.org_id, from_id);
    const auto to = branch_named(call.db(), caller.org.org_id, to_id);
    if (!from || !to) throw ApiFailure{400, "INVALID_BRANCH", "Branch not found"};
    // A member held to one branch moves stock out of that branch only.
    if (caller.org.held_branch && *caller.org.held_branch != from_id)
        throw ApiFailure{403, "BRANCH_NOT_ALLOWED", "You are assigned to a different branch."};
    const Json& lines = member(body, "lines");
    if (!lines.is_array() || lines.empty()) invalid("Add at least one item to transfer");
    const Json& notes = member(body, "notes");
    if (!notes.is_null() && !notes.is_string()) invalid("notes must be text or null");

    Transaction tx(call.db());
    std::vector<Json> source_rows, target_rows;
    // Rows of both branches are sorted out in one pass over the whole inventory, because a member
    // held to the source branch still needs the destination's rows. Rows of other branches are
    // dropped.
    for (auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        const std::string branch = id_of(member(row, "branchId"));
        if (branch == from_id) source_rows.push_back(std::move(row));
        else if (branch == to_id) target_rows.push_back(std::move(row));
    }
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < source_rows.size(); ++i) at[id_of(member(source_rows[i], "id"))] = i;
    RowWriter writer(call, caller);
    Json recorded = Json::array();
    // Positions are kept rather than pointers, since target_rows can grow during the loop and move
    // its rows in memory.
    std::set<size_t> touched_source, touched_target;
    for (const auto& line : lines) {
        const auto id = field_text(line, "inventoryItemId");
        const auto qty = number_of(member(line, "quantity"));
        if (!id || !qty || !std::isfinite(*qty) || *qty <= 0) invalid("Each line needs an item and a quantity above 0");
        if (!at.count(*id)) throw ApiFailure{404, "NOT_FOUND", "Inventory item not found at source branch"};
        Json& source = source_rows[at[*id]];
        const std::string name = id_of(member(source, "name"));
        // This is the running figure, after any earlier line for the same item: with 10 in stock
        // and lines of 6 and 5, the second line finds 4 and is refused. The small allowance in the
        // check covers rounding: 0.3 less 0.1 comes out a hair below 0.2, and a line of 0.2 must
        // still pass.
        const double have = field_number(source, "quantity").value_or(0);
        const bool unlimited = have >= kUnlimited;
        // A rule of the shop, not a fault of the request: the page shows this sentence as it is.
        if (!unlimited && *qty > have + 1e-9)
            throw ApiFailure{400, "BUSINESS_RULE", "Insufficient stock for \"" + name + "\" at source branch"};
        // An unlimited source gives the full quantity and stays unlimited.
        if (!unlimited) writer.quantity(source, have - *qty, "STOCK_ADJUSTED");
        touched_source.insert(at[*id]);

        auto target_at = destination_row(target_rows, source);
        if (!target_at) {
            // The destination has no such row, so the source is copied for its name, prices and
            // barcode, with its own id and branch. Stock and version restart at 0, so the
            // quantity() call below records a rise from 0 and makes the version 1. Opening stock
            // and earlier barcodes are not carried over.
            Json made = source;
            made["id"] = "inv-" + secrets::random_uuid();
            made["branchId"] = to_id;
            made["quantity"] = 0;
            made["stockVersion"] = 0;
            made["openingStockQty"] = nullptr;
            made["openingStockDate"] = nullptr;
            made["barcodeAliases"] = Json::array();
            made["createdAt"] = sync_iso_time(call.service.now_ms());
            target_rows.push_back(std::move(made));
            // The new row joins the list, so a later line for the same goods finds it and does not
            // make a second one.
            target_at = target_rows.size() - 1;
        }
        // Taken only after the possible push_back above, which would leave an earlier reference
        // pointing at freed memory.
        Json& target = target_rows[*target_at];
        const double there = field_number(target, "quantity").value_or(0);
        if (there < kUnlimited) writer.quantity(target, there + *qty, "STOCK_ADJUSTED");
        touched_target.insert(*target_at);
        // Both ids are kept, so the record shows which row received the goods, whether it was
        // found or made here.
        recorded.push_back({{"inventoryItemId", *id}, {"toInventoryItemId", target["id"]}, {"productName", name}, {"quantity", *qty}});
    }
    // Each row is saved once with its final quantity, however many lines named it; the events
    // already recorded show the separate steps.
    for (size_t i : touched_source) writer.put(source_rows[i]);
    for (size_t i : touched_target) writer.put(target_rows[i]);

    const int64_t now = call.service.now_ms();
    Json transfer = {{"id", "trf-" + secrets::random_uuid()},
                     {"fromBranch", *from},
                     {"toBranch", *to},
                     {"notes", notes.is_string() && !trimmed(notes.get<std::string>()).empty() ? Json(trimmed(notes.get<std::string>())) : Json()},
                     {"lines", recorded},
                     {"createdAt", sync_iso_time(now)},
                     {"createdBy", user_creator(call.db(), caller.org.who.user_id)}};
    // Recorded before the commit, so the transfer and the stock it moved are saved together or not
    // at all.
    record_stock_transfer(call.db(), caller.org.org_id, transfer, now);
    tx.commit();
    return Reply::data(transfer, 201);
}

Reply list_transfers(Call& call) {
    const ShopCaller caller = require_manager(call);
    ensure_transfer_table(call.db());
    const int limit = limit_param(call, 20, 1, 100);
    Json out = Json::array();
    // Newest first; the id settles the order of transfers made in the same millisecond, so the
    // list does not shift between calls.
    for (const auto& row : call.db().rows("SELECT body FROM shop_stock_transfers WHERE org_id = ? ORDER BY created_ms DESC, id DESC LIMIT ?",
                                          {caller.org.org_id, limit}))
        out.push_back(Json::parse(row.text(0), nullptr, false));
    return Reply::data(out);
}

// The stock permission is checked once here for all the tools, so one called from elsewhere would
// need its own check. The merge and the price chart add a stricter check of role.
Reply tools(Call& call) {
    const ShopCaller caller = require_manager(call);
    const auto action = field_text(call.body(), "action");
    if (!action) invalid("action is required");
    if (*action == "bulk-import") return Reply::data(bulk_import(call, caller));
    if (*action == "merge") return Reply::data(merge(call, caller));
    if (*action == "bulk-prices") return Reply::data(bulk_prices(call, caller));
    if (*action == "receive-stock") return Reply::data(receive_stock(call, caller));
    if (*action == "bulk-update-export") return Reply::data(bulk_update_export(call, caller));
    if (*action == "bulk-update") return Reply::data(bulk_update(call, caller));
    if (*action == "save-cost-code-tiers") return Reply::data(save_cost_code_tiers(call, caller));
    if (*action == "apply-cost-codes") return Reply::data(apply_cost_codes(call, caller));
    if (*action == "bulk-barcodes") {
        // The other tools that write open their own transaction; generate_missing_barcodes is
        // given one here, so its barcodes are committed together.
        Transaction tx(call.db());
        const int updated = generate_missing_barcodes(call, caller);
        tx.commit();
        return Reply::data({{"updated", updated}});
    }
    invalid("Unknown inventory tool");
}

}  // namespace

void add_shop_inventory_tool_routes(Router& router) {
    router.add("POST", "/api/v1/shop/inventory/tools", tools);
    router.add("POST", "/api/v1/shop/inventory/transfer", create_transfer);
    router.add("GET", "/api/v1/shop/inventory/transfer", list_transfers);
}

}  // namespace kx::cloud::shop
