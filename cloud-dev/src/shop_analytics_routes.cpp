// Sales analytics: one pass over the period's bills on Indian days gives the tiles, the trend by
// hour or day, the payment mix (split bills by their parts), the staff and item tables and the
// latest bills; the same figures leave as spreadsheet files. Also the WhatsApp invoice log.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "bill_pricing.hpp"
#include "report_figures.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Answers read requests about a shop's sales and stock, and keeps a table of invoice messages. For
// the sales reports, report_bounds turns the query into an inclusive span of milliseconds,
// counted_bills picks the bills inside it that the caller may see, and gather sums them into one
// Period. The row builders only read that Period, so the overview, timing and export replies for
// the same query agree with each other. Inventory insights reuse counted_bills with a rolling
// window of their own and skip Period. The message functions share one table, and those that touch
// it run its CREATE statement first, so they can be called in any order.
constexpr int64_t kDayMs = 86'400'000;
// 5 hours 30 minutes. India keeps no summer time, so one fixed offset serves for every date and a
// local day is always exactly kDayMs long.
constexpr int64_t kIstOffsetMs = 19'800'000;
// Used twice on purpose: report_bounds cuts a long range to this many days and daily_rows stops
// after as many rows. Change it here so that both move together.
constexpr int64_t kMaxDays = 400;
constexpr size_t kRegisterRows = 100;
const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gives the UTC instant at which the named Indian day begins, reading only the first ten
// characters. For example 2024-03-01 becomes 2024-02-29T18:30:00Z. Missing, short or unreadable
// text gives nullopt.
std::optional<int64_t> ist_midnight(const std::optional<std::string>& text) {
    if (!text || text->size() < 10) return std::nullopt;
    const auto at = sync_parse_time(text->substr(0, 10) + "T00:00:00Z");
    // Formatting the parsed time back must give the same date. This turns away a day that does not
    // exist, such as 2024-02-30, should the parser roll it over into March.
    if (!at || sync_iso_time(*at).substr(0, 10) != text->substr(0, 10)) return std::nullopt;
    return *at - kIstOffsetMs;
}

// Shifts the instant forward so that the UTC formatter prints the Indian date: 18:30 UTC on 29
// February gives the key for 1 March. The keys are year first, so their text order in a map is
// also date order.
std::string day_key(int64_t ms) { return sync_iso_time(ms + kIstOffsetMs).substr(0, 10); }
// The remainder is taken twice so that a time before 1970, whose first remainder is negative,
// still lands in 0 to 23. The result indexes the 24-slot arrays without a further check.
int hour_of(int64_t ms) { return static_cast<int>(((ms + kIstOffsetMs) % kDayMs + kDayMs) % kDayMs / 3'600'000); }

std::string day_label(int64_t ms, bool year) {
    const std::string key = day_key(ms);
    // stoi drops the leading zero, so 05 prints as 5; the month number runs from 1 and the table
    // from 0, hence the minus one.
    std::string label = std::to_string(std::stoi(key.substr(8, 2))) + " " + kMonths[std::stoi(key.substr(5, 2)) - 1];
    return year ? label + " " + key.substr(0, 4) : label;
}

// Hours 0 and 12 both print as 12, told apart by AM and PM.
std::string hour_text(int hour) {
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(h) + (hour < 12 ? " AM" : " PM");
}
// The modulo wraps the last hour of the day: 23 gives 11 PM – 12 AM.
std::string hour_label(int hour) { return hour_text(hour) + " – " + hour_text((hour + 1) % 24); }

// The shared helper gives the total as decimal text; the sums here need it as an integer count of
// paise.
int64_t total_of(const Json& sale) { return std::stoll(sale_total_paise(sale)); }

// The salesperson named on the bill comes first, then the user who created it, then the fixed
// label Counter. The staff table groups by this text, so two people with the same name share one
// row.
std::string staff_of(const Json& sale) {
    if (auto name = field_text(sale, "salesBoyName")) return *name;
    if (auto name = field_text(member(sale, "createdBy"), "name")) return *name;
    return "Counter";
}

// A bill's tender in parts: a split bill gives each part its own method and amount.
std::vector<std::pair<std::string, int64_t>> tender_parts(const Json& sale) {
    std::vector<std::pair<std::string, int64_t>> parts;
    const Json& split = member(sale, "splitPayments");
    if (split.is_array())
        for (const auto& part : split) {
            const auto method = field_text(part, "method");
            const auto rupees = field_number(part, "amountRupees");
            // Parts without a method or with no positive amount are dropped. Rounding, not
            // truncating, matters here: a rupee amount held as a double can sit just under its
            // true paise value, and cutting it would lose a paisa.
            if (method && rupees && *rupees > 0) parts.emplace_back(*method, std::llround(*rupees * 100));
        }
    // With no usable part the whole total goes under the bill's own method, or CASH if it has
    // none. The result therefore always holds at least one part, which register_rows counts on
    // when it calls front().
    if (parts.empty()) parts.emplace_back(field_text(sale, "paymentMethod").value_or("CASH"), total_of(sale));
    return parts;
}

// Running sums in whole paise, so adding many bills brings no floating-point drift. payment_mix
// fills the fields by hand, because there one bill may be spread over several tallies.
struct Tally {
    int64_t sales = 0;
    int64_t cost = 0;
    int bills = 0;
    void add(const Json& sale) {
        sales += total_of(sale);
        // A bill with no recorded cost adds zero, so its full total shows up as gross profit.
        cost += std::llround(field_number(sale, "totalCostPaise").value_or(0));
        ++bills;
    }
};

// Money leaves as decimal text and counts as numbers. The sorts below parse that text back, since
// comparing it as text would put 900 above 1000.
Json sales_count(const Tally& t) { return {{"salesPaise", std::to_string(t.sales)}, {"billCount", t.bills}}; }

// All the figures of one report, filled by gather and only read afterwards. hours adds up the same
// clock hour over all the days, while day_hours keeps each day apart so that a day can have its
// own peak.
struct Period {
    ReportBounds bounds;
    std::vector<Json> bills;  // newest first
    Tally total;
    std::array<Tally, 24> hours{};
    std::map<std::string, Tally> days;
    std::map<std::string, std::array<Tally, 24>> day_hours;
};

Period gather(Call& call, const ShopCaller& caller, const ReportBounds& bounds) {
    // The initialisers follow the order of the members, so a field added to Period in the middle
    // needs its place here too.
    Period p{bounds, counted_bills(call, caller, bounds.start, bounds.end), {}, {}, {}, {}};
    for (const auto& sale : p.bills) {
        // The dereference holds because counted_bills drops a bill whose time cannot be read.
        const int64_t at = *bill_time(sale);
        p.total.add(sale);
        p.hours[hour_of(at)].add(sale);
        p.days[day_key(at)].add(sale);
        p.day_hours[day_key(at)][hour_of(at)].add(sale);
    }
    // The sums do not depend on order, but register_rows takes bills from the front and needs the
    // newest there.
    sort_newest_first(p.bills, "createdAt");
    return p;
}

// The same span just before, or null when it holds no bills.
Json comparison(Call& call, const ShopCaller& caller, const Period& p) {
    // Both ends are inclusive, hence the plus one: a single day runs from 0 to 86,399,999 ms and
    // spans 86,400,000. The earlier span then ends one millisecond before this one starts, so no
    // bill falls in both.
    const int64_t span = p.bounds.end - p.bounds.start + 1;
    const auto before = counted_bills(call, caller, p.bounds.start - span, p.bounds.start - 1);
    if (before.empty()) return nullptr;
    Tally t;
    for (const auto& sale : before) t.add(sale);
    // Earlier bills that add up to zero give a change of 0, which avoids dividing by zero.
    // Otherwise 15000 paise now against 12000 before gives 25 percent, rounded to two decimals on
    // the next line.
    const double delta = t.sales == 0 ? 0.0 : (static_cast<double>(p.total.sales - t.sales) * 100.0) / static_cast<double>(t.sales);
    return {{"deltaPercent", std::round(delta * 100) / 100}, {"salesPaise", std::to_string(t.sales)}, {"billCount", t.bills}};
}

// The strict comparison leaves a tie with the earliest hour. When nothing sold the answer is 0, so
// callers must look at the bill count before showing it as a real peak.
int peak_hour(const std::array<Tally, 24>& hours) {
    int best = 0;
    for (int h = 1; h < 24; ++h)
        if (hours[h].sales > hours[best].sales) best = h;
    return best;
}

Json hourly_rows(const Period& p) {
    // The shop's usual hours, widened to any hour that sold.
    int first = 9, last = 21;
    // Uses the bill count, not the sales, so an hour whose bills total zero still shows. A bill at
    // 7 in the morning widens the table to 7 through 21, with empty hours in between as zero rows.
    for (int h = 0; h < 24; ++h)
        if (p.hours[h].bills > 0) first = std::min(first, h), last = std::max(last, h);
    Json rows = Json::array();
    for (int h = first; h <= last; ++h) {
        Json row = sales_count(p.hours[h]);
        row["hour"] = h;
        row["label"] = hour_label(h);
        rows.push_back(row);
    }
    return rows;
}

Json daily_rows(const Period& p) {
    Json rows = Json::array();
    int64_t day = p.bounds.start;
    // Steps from one Indian midnight to the next, which needs bounds.start to be such a midnight,
    // as report_bounds makes it.
    for (int n = 0; day <= p.bounds.end && n < kMaxDays; ++n, day += kDayMs) {
        const std::string key = day_key(day);
        const auto found = p.days.find(key);
        // A day without bills still gets a row of zeros, so a chart has no gaps; its peak hour is
        // null, not hour 0.
        const Tally t = found == p.days.end() ? Tally{} : found->second;
        Json row = sales_count(t);
        row["date"] = key;
        const auto hours = p.day_hours.find(key);
        if (hours != p.day_hours.end() && t.bills > 0) {
            const int peak = peak_hour(hours->second);
            row["peakHour"] = peak;
            row["peakHourLabel"] = hour_label(peak);
        } else {
            row["peakHour"] = nullptr;
            row["peakHourLabel"] = nullptr;
        }
        rows.push_back(row);
    }
    return rows;
}

Json payment_mix(const Period& p) {
    std::map<std::string, Tally> methods;
    for (const auto& sale : p.bills)
        for (const auto& [method, paise] : tender_parts(sale)) {
            methods[method].sales += paise;
            // A split bill counts once for every part, so the bill counts of the methods can add
            // up to more than the number of bills.
            ++methods[method].bills;
        }
    Json rows = Json::array();
    for (const auto& [method, t] : methods) {
        Json row = sales_count(t);
        row["method"] = method;
        rows.push_back(row);
    }
    // The rows come out of the map in name order, and a stable sort keeps that order among equal
    // amounts, so the same data gives the same list each time.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return std::stoll(a["salesPaise"].get<std::string>()) > std::stoll(b["salesPaise"].get<std::string>());
    });
    return rows;
}

Json staff_rows(const Period& p) {
    std::map<std::string, Tally> staff;
    for (const auto& sale : p.bills) staff[staff_of(sale)].add(sale);
    Json rows = Json::array();
    for (const auto& [name, t] : staff) {
        Json row = sales_count(t);
        row["name"] = name;
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return std::stoll(a["salesPaise"].get<std::string>()) > std::stoll(b["salesPaise"].get<std::string>());
    });
    return rows;
}

// Lines are grouped by item name, so different stock items sold under the same name merge into one
// row. Revenue is worked out from each line's quantity and price, not from the bill's total.
Json item_rows(const Period& p) {
    struct Item {
        double qty = 0;
        int64_t revenue = 0;
    };
    std::map<std::string, Item> items;
    for (const auto& sale : p.bills)
        for (const auto& line : sale_items(sale)) {
            Item& item = items[*field_text(line, "name")];
            const double qty = field_number(line, "qty").value_or(0);
            item.qty += qty;
            item.revenue += pricing::line_gross_paise(qty, field_number(line, "priceRupees").value_or(0));
        }
    Json rows = Json::array();
    for (const auto& [name, item] : items)
        rows.push_back({{"name", name}, {"qtySold", std::round(item.qty * 1000) / 1000}, {"revenuePaise", std::to_string(item.revenue)}});
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return std::stoll(a["revenuePaise"].get<std::string>()) > std::stoll(b["revenuePaise"].get<std::string>());
    });
    return rows;
}

Json register_rows(const Period& p, size_t limit) {
    Json rows = Json::array();
    for (const auto& sale : p.bills) {
        if (rows.size() >= limit) break;
        // SPLIT appears only when two or more usable parts remain. A split bill left with a single
        // part shows that part's method.
        const auto parts = tender_parts(sale);
        rows.push_back({{"id", id_of(member(sale, "id"))},
                        {"billNumber", text_or_null(sale, "billNumber")},
                        {"createdAt", sync_iso_time(*bill_time(sale))},
                        {"customerName", text_or_null(sale, "customerName")},
                        {"paymentMethod", parts.size() > 1 ? std::string("SPLIT") : parts.front().first},
                        {"staffLabel", staff_of(sale)},
                        {"totalPaise", sale_total_paise(sale)}});
    }
    return rows;
}

// Rounds to the nearest paisa in integers, halves upward: 1001 paise over 2 bills gives (2002 + 2)
// / 4 = 501. No bills gives 0 and avoids the division.
int64_t average_bill(const Tally& t) { return t.bills == 0 ? 0 : (t.sales * 2 + t.bills) / (2 * t.bills); }

// The profit figures are for the back office, the only roles the analytics answer at all.
Reply overview(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    const Period p = gather(call, caller, report_bounds(call, call.service.now_ms()));
    Json figures = {{"profitPaise", std::to_string(p.total.sales - p.total.cost)}};
    // Must run before the summary is built, because the net profit is read from figures after this
    // call.
    add_dashboard_report_fields(call, caller, p.bounds.start, p.bounds.end, figures);
    const Json summary = {{"salesPaise", std::to_string(p.total.sales)},
                          {"billCount", p.total.bills},
                          {"avgBillPaise", std::to_string(average_bill(p.total))},
                          {"grossProfitPaise", figures["profitPaise"]},
                          {"netProfitPaise", figures["netProfitPaise"]}};
    return Reply::data({{"summary", summary},
                        {"comparison", comparison(call, caller, p)},
                        {"periodLabel", p.bounds.label},
                        {"timing", {{"mode", p.bounds.single_day ? "single_day" : "multi_day"}, {"hourly", hourly_rows(p)}, {"daily", daily_rows(p)}}},
                        {"paymentMix", payment_mix(p)},
                        {"staffLeaderboard", staff_rows(p)},
                        {"topItems", item_rows(p)},
                        {"saleRegister", register_rows(p, kRegisterRows)}});
}

Reply timing(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);
    const Period p = gather(call, caller, report_bounds(call, call.service.now_ms()));
    // Taken over the hourly sums of the whole period, so over several days it is the busiest clock
    // hour in total, not the hour of one best day.
    const int peak = peak_hour(p.hours);
    Json peak_day = nullptr;
    const Json daily = daily_rows(p);
    // Days without bills are passed over, so peak_day stays null for an empty period. On equal
    // sales the earlier day stays, as the rows run in date order.
    for (const auto& day : daily)
        if (day["billCount"].get<int>() > 0 &&
            (peak_day.is_null() || std::stoll(day["salesPaise"].get<std::string>()) > std::stoll(peak_day["salesPaise"].get<std::string>())))
            peak_day = {{"date", day["date"]}, {"salesPaise", day["salesPaise"]}, {"billCount", day["billCount"]}};
    return Reply::data({{"mode", p.bounds.single_day ? "single_day" : "multi_day"},
                        {"periodLabel", p.bounds.label},
                        {"hourly", hourly_rows(p)},
                        {"daily", daily},
                        {"summary", {{"totalSalesPaise", std::to_string(p.total.sales)},
                                     {"totalBills", p.total.bills},
                                     {"avgBillValuePaise", std::to_string(average_bill(p.total))},
                                     {"peakHour", {{"label", hour_label(peak)}, {"salesPaise", std::to_string(p.hours[peak].sales)}, {"billCount", p.hours[peak].bills}}},
                                     {"peakDay", peak_day}}},
                        {"comparison", comparison(call, caller, p)}});
}

// One spreadsheet cell: quoted when it holds a comma, a quote or a line break; a text that a
// spreadsheet would run as a formula is kept as text.
std::string csv_cell(const Json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump();
    // Applies to text cells only, so a real number below zero stays a number. It comes before the
    // quoting, so that the apostrophe ends up inside the quotes: =A1,B1 becomes "'=A1,B1".
    if (!text.empty() && value.is_string() && std::string("=+-@").find(text[0]) != std::string::npos) text = "'" + text;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The header and keys lists run in parallel and must have the same length and order. A key missing
// from a row gives an empty cell, which keeps the columns aligned.
std::string csv_of(const std::vector<std::string>& header, const Json& rows, const std::vector<std::string>& keys) {
    // The UTF-8 byte order mark lets spreadsheet programs read names in other scripts and the dash
    // in the hour labels correctly.
    std::string out = "\xEF\xBB\xBF";
    for (size_t i = 0; i < header.size(); ++i) out += (i ? "," : "") + csv_cell(header[i]);
    out += "\r\n";
    for (const auto& row : rows) {
        for (size_t i = 0; i < keys.size(); ++i) out += (i ? "," : "") + csv_cell(row.contains(keys[i]) ? row[keys[i]] : Json());
        out += "\r\n";
    }
    return out;
}

Reply analytics_export(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    const std::string dataset = param(call, "dataset").value_or("");
    const Period p = gather(call, caller, report_bounds(call, call.service.now_ms()));
    std::string text;
    if (dataset == "sales")
        text = csv_of({"Bill", "Date", "Customer", "Payment", "Staff", "Total (paise)"}, register_rows(p, SIZE_MAX),
                      {"billNumber", "createdAt", "customerName", "paymentMethod", "staffLabel", "totalPaise"});
    else if (dataset == "items")
        text = csv_of({"Item", "Qty sold", "Revenue (paise)"}, item_rows(p), {"name", "qtySold", "revenuePaise"});
    else if (dataset == "staff")
        text = csv_of({"Staff", "Bills", "Sales (paise)"}, staff_rows(p), {"name", "billCount", "salesPaise"});
    else if (dataset == "payments")
        text = csv_of({"Method", "Bills", "Sales (paise)"}, payment_mix(p), {"method", "billCount", "salesPaise"});
    else if (dataset == "daily")
        text = csv_of({"Date", "Bills", "Sales (paise)", "Peak hour"}, daily_rows(p), {"date", "billCount", "salesPaise", "peakHourLabel"});
    else
        throw ApiFailure{400, "VALIDATION_ERROR", "Choose a dataset: sales, items, staff, payments or daily"};
    Reply reply;
    reply.body = std::move(text);
    reply.content_type = "text/csv; charset=utf-8";
    // Any other dataset has thrown by now, so the file name is built from one of the five known
    // words and never from free request text.
    reply.header("Content-Disposition", "attachment; filename=\"shop-" + dataset + ".csv\"");
    return reply;
}

// ---- Inventory insights ------------------------------------------------------------------------

// The stock as it stands and what sold from it over the last 7, 30 or 90 days: the best sellers
// and, among the items still in stock, the slowest. Only lines linked to a stock item count.
Reply inventory_insights(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const std::string asked = param(call, "days").value_or("30");
    if (asked != "7" && asked != "30" && asked != "90") throw ApiFailure{400, "VALIDATION_ERROR", "days must be 7, 30 or 90"};
    const int64_t days = std::stoll(asked);
    const int64_t now = call.service.now_ms();
    struct Item {
        std::string label;
        double stock = 0;
        double sold = 0;
        int64_t revenue = 0;
        bool unlimited = false;
    };
    std::map<std::string, Item> items;
    int sku = 0, low = 0, no_barcode = 0;
    double units = 0, value = 0;
    for (const auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        const std::string branch = id_of(member(row, "branchId"));
        // A row with no branch belongs to the whole shop and counts for every branch; a caller not
        // tied to a branch sees them all. counted_bills applies the same rule to bills.
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        const std::string id = id_of(member(row, "id"));
        if (id.empty()) continue;
        const double quantity = field_number(row, "quantity").value_or(0);
        const double reorder = field_number(row, "reorderLevel").value_or(0);
        // 9999 or more is the unlimited stock of services and menu items: not counted as units.
        const bool unlimited = quantity >= 9999;
        // Unlimited items count as a product and can lack a barcode, but they stay out of the
        // units, the low-stock count and the stock value.
        ++sku;
        if (!unlimited) units += quantity;
        // A reorder level of 0 means none is set, so an item with zero stock and no level is not
        // reported as low.
        if (!unlimited && reorder > 0 && quantity <= reorder) ++low;
        if (!field_text(row, "barcode")) ++no_barcode;
        if (!unlimited) value += field_number(row, "sellPaise").value_or(0) / 100 * quantity;
        std::string label = field_text(row, "name").value_or("Item");
        if (auto size = field_text(row, "size")) label += " · " + *size;
        items[id] = Item{label, quantity, 0, 0, unlimited};
    }
    // The window rolls back from this moment, not from midnight: 7 days means the last 168 hours.
    // Bills pass the same filters as in the sales reports.
    for (const auto& sale : counted_bills(call, caller, now - days * kDayMs, now))
        for (const auto& line : sale_items(sale)) {
            auto it = items.find(field_text(line, "inventoryItemId").value_or(""));
            // Skips a line whose item was left out above, such as one of another branch, as well
            // as a line with no link.
            if (it == items.end()) continue;
            const double qty = field_number(line, "qty").value_or(0);
            it->second.sold += qty;
            it->second.revenue += pricing::line_gross_paise(qty, field_number(line, "priceRupees").value_or(0));
        }
    auto row_of = [](const std::string& id, const Item& item) {
        return Json{{"itemId", id},
                    {"label", item.label},
                    {"qtySold", std::round(item.sold * 1000) / 1000},
                    {"revenueRupees", static_cast<double>(item.revenue) / 100},
                    {"stockQty", item.stock}};
    };
    // Both lists point into items, so the map must not change from here until the rows are built.
    // An item can stand in both lists when the shop has few products.
    std::vector<std::pair<std::string, const Item*>> sold, in_stock;
    for (const auto& [id, item] : items) {
        if (item.sold > 0) sold.emplace_back(id, &item);
        if (!item.unlimited && item.stock > 0) in_stock.emplace_back(id, &item);
    }
    std::stable_sort(sold.begin(), sold.end(), [](const auto& a, const auto& b) {
        return a.second->sold != b.second->sold ? a.second->sold > b.second->sold : a.second->revenue > b.second->revenue;
    });
    // Least sold first, and among equals the larger stock first, so unsold goods with the most
    // pieces lead the list. Unlimited items never enter it.
    std::stable_sort(in_stock.begin(), in_stock.end(), [](const auto& a, const auto& b) {
        return a.second->sold != b.second->sold ? a.second->sold < b.second->sold : a.second->stock > b.second->stock;
    });
    Json top = Json::array(), bottom = Json::array();
    for (size_t i = 0; i < sold.size() && i < 5; ++i) top.push_back(row_of(sold[i].first, *sold[i].second));
    for (size_t i = 0; i < in_stock.size() && i < 5; ++i) bottom.push_back(row_of(in_stock[i].first, *in_stock[i].second));
    return Reply::data({{"days", days},
                        {"snapshot", {{"skuCount", sku}, {"totalUnits", units}, {"stockValueRupees", std::llround(value)}, {"lowStockCount", low}, {"noBarcodeCount", no_barcode}}},
                        {"topSellers", top},
                        {"bottomSellers", bottom}});
}

// ---- WhatsApp invoice log ----------------------------------------------------------------------

constexpr const char* kWhatsAppSchema = R"sql(
CREATE TABLE IF NOT EXISTS shop_whatsapp_messages(org_id TEXT NOT NULL, id TEXT NOT NULL, bill_number TEXT,
  phone_masked TEXT, status TEXT NOT NULL, error_message TEXT, created_ms INTEGER NOT NULL, PRIMARY KEY(org_id, id));
)sql";

}  // namespace

std::string masked_phone(const Json& phone) {
    const auto digits = mobile_digits(phone);
    if (!digits) return "••••";
    // Keeps two digits at each end: 9876543210 becomes 98••••••10.
    return digits->substr(0, 2) + "••••••" + digits->substr(digits->size() - 2);
}

// Writes one row per shop and message id. Recording the same id again replaces the whole row,
// including its status and time. The phone number is masked before it is stored, so the full
// number cannot be read back from this table.
void record_whatsapp_message(Database& db, const std::string& org_id, const std::string& id, const Json& bill_number,
                             const Json& phone, const std::string& status, const Json& error_message, int64_t at_ms) {
    db.exec(kWhatsAppSchema);
    db.run("INSERT OR REPLACE INTO shop_whatsapp_messages(org_id, id, bill_number, phone_masked, status, error_message, created_ms) "
                  "VALUES(?,?,?,?,?,?,?)",
                  {org_id, id, text_of(bill_number), masked_phone(phone), status, text_of(error_message), at_ms});
}

// A delivery report for a message, as the sender's webhook brings it.
bool record_whatsapp_status(Call& call, const std::string& org_id, const std::string& id, const std::string& status,
                            const Json& error_message) {
    call.db().exec(kWhatsAppSchema);
    // True when the message was known. A report for an unknown id changes nothing and returns
    // false, and no row is created for it. The last report to arrive overwrites both the status
    // and the error text.
    return call.db().run("UPDATE shop_whatsapp_messages SET status = ?, error_message = ? WHERE org_id = ? AND id = ?",
                         {status, text_of(error_message), org_id, id}) == 1;
}

// Meta's rate for one utility template message to an Indian number, in thousandths of a rupee.
constexpr int64_t kUtilityMessageMilliRupees = 115;

// Covers all shops together, unlike the other message functions, which work within one org_id.
// Most figures start at the first of the Indian month, while the failures use a rolling seven
// days, so the two cannot be set against each other.
Json whatsapp_platform_figures(Database& db, int64_t now_ms) {
    db.exec(kWhatsAppSchema);
    // The first eight characters of the day key are the year and month with their dashes, so
    // adding 01 names the first of the month.
    const int64_t month_start = *ist_midnight(day_key(now_ms).substr(0, 8) + "01");
    const int64_t week_ago = now_ms - 7 * kDayMs;
    // Statuses past the queue are messages the sender took, each billed as one utility message.
    auto month = db.row("SELECT COUNT(*), COUNT(DISTINCT org_id), SUM(status IN ('DELIVERED', 'READ')), "
                        "SUM(status IN ('SUBMITTED', 'SENT', 'DELIVERED', 'READ')) FROM shop_whatsapp_messages WHERE created_ms >= ?",
                        {month_start});
    auto failed = db.row("SELECT COUNT(*) FROM shop_whatsapp_messages WHERE status = 'FAILED' AND created_ms >= ?", {week_ago});
    // SUM over no rows is NULL in SQL while COUNT is 0, so only the two sums need the null check.
    const int64_t accepted = month->is_null(3) ? 0 : month->integer(3);
    // Ten thousandths of a rupee make one paisa, and the 5 rounds halves up: 3 messages cost 345,
    // and (345 + 5) / 10 gives 35 paise, or 0.35 rupees.
    const int64_t cost_paise = (accepted * kUtilityMessageMilliRupees + 5) / 10;
    // submittedThisMonth counts every row of the month whatever its status, failed ones included;
    // acceptedUtilityMessages is the narrower count behind the cost.
    return {{"submittedThisMonth", month->integer(0)},
            {"orgsWithSends", month->integer(1)},
            {"deliveredThisMonth", month->is_null(2) ? 0 : month->integer(2)},
            {"failedLast7d", failed->integer(0)},
            {"estimatedMetaCostInr", static_cast<double>(cost_paise) / 100.0},
            {"acceptedUtilityMessages", accepted}};
}

namespace {

Reply whatsapp_messages(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    call.db().exec(kWhatsAppSchema);
    const int limit = limit_param(call, 30, 1, 100);
    Json items = Json::array();
    // The id breaks ties between messages of the same millisecond, so the cut at the limit falls
    // in the same place each time.
    for (const auto& row : call.db().rows("SELECT id, bill_number, phone_masked, status, error_message, created_ms FROM shop_whatsapp_messages "
                                          "WHERE org_id = ? ORDER BY created_ms DESC, id LIMIT ?",
                                          {caller.org.org_id, static_cast<int64_t>(limit)}))
        items.push_back({{"id", row.text(0)},
                         {"billNumber", row.is_null(1) ? Json() : Json(row.text(1))},
                         {"customerPhoneMasked", row.is_null(2) ? Json() : Json(row.text(2))},
                         {"status", row.text(3)},
                         {"errorMessage", row.is_null(4) ? Json() : Json(row.text(4))},
                         {"createdAt", sync_iso_time(row.integer(5))}});
    return Reply::data({{"items", items}});
}

}  // namespace

std::optional<int64_t> bill_time(const Json& sale) {
    // soldAt stands in only when createdAt is null. A createdAt that is present but unreadable
    // does not fall back to it.
    return time_ms(member(sale, "createdAt").is_null() ? member(sale, "soldAt") : member(sale, "createdAt"));
}

// Both ends are inclusive, the last being the final millisecond of an Indian day. Input that does
// not fit, such as a missing or impossible date, a reversed range or an unknown period, ends up as
// today and raises no error.
ReportBounds report_bounds(Call& call, int64_t now) {
    const int64_t today = ist_day_start(now);
    const std::string period = param(call, "period").value_or("");
    const auto from = ist_midnight(param(call, "from"));
    const auto to = ist_midnight(param(call, "to"));
    if ((period.empty() || period == "range") && from && to && *from <= *to) {
        // to is itself a counted day, so the latest last day is from plus 399 days, which makes
        // 400 in all. The label uses the shortened end and so tells what was really counted.
        const int64_t end = std::min(*to, *from + (kMaxDays - 1) * kDayMs);
        return {*from, end + kDayMs - 1, day_label(*from, false) + " – " + day_label(end, true), *from == end};
    }
    if (period == "date")
        if (auto day = ist_midnight(param(call, "date"))) return {*day, *day + kDayMs - 1, day_label(*day, true), true};
    if (period == "week") {
        const int64_t day_number = (today + kIstOffsetMs) / kDayMs;
        // Days back to Monday. Day 0, 1 January 1970, was a Thursday, and (0 + 3) % 7 = 3 leads
        // back to the Monday before it. On a Monday the result is 0 and the week is a single day.
        const int64_t back = ((day_number + 3) % 7 + 7) % 7;
        return {today - back * kDayMs, today + kDayMs - 1, "This week", back == 0};
    }
    if (period == "month") {
        const int64_t first = *ist_midnight(day_key(today).substr(0, 8) + "01");
        return {first, today + kDayMs - 1, "This month", first == today};
    }
    return {today, today + kDayMs - 1, "Today", true};
}

// The one filter that decides which bills count, shared by the reports, the comparison and the
// stock insights. It goes through all the sales of the org, and the order of the result is not
// settled here. It also reads invoiceKind from the request, so that choice reaches every caller.
std::vector<Json> counted_bills(Call& call, const ShopCaller& caller, int64_t start, int64_t end) {
    const bool unlocked = retail_unlocked(call, caller);
    const auto kind = param(call, "invoiceKind");
    std::vector<Json> kept;
    for (auto& sale : docs(call.db(), caller.org.org_id, "sales")) {
        const auto at = bill_time(sale);
        if (!at || *at < start || *at > end) continue;
        const bool retail = is_retail(sale);
        // Retail bills drop out when they are locked for this caller, whatever was asked, so a
        // locked caller asking for RETAIL gets an empty list. Without invoiceKind an unlocked
        // caller gets both kinds.
        if (retail && (!unlocked || kind == std::optional<std::string>("TAX"))) continue;
        if (kind == std::optional<std::string>("RETAIL") && !retail) continue;
        const std::string branch = id_of(member(sale, "branchId"));
        if (caller.branch && !branch.empty() && branch != *caller.branch) continue;
        // A bill without a status counts as completed; only the named statuses or a true deleted
        // flag take it out.
        const std::string status = field_text(sale, "status").value_or("COMPLETED");
        if (status == "DRAFT" || status == "VOID" || status == "DELETED" || member(sale, "deleted") == true) continue;
        kept.push_back(std::move(sale));
    }
    return kept;
}

// The routes carry no role here; each handler makes its own require_shop call first, and a new
// handler must do the same.
void add_shop_analytics_routes(Router& router) {
    router.add("GET", "/api/v1/shop/analytics/overview", overview);
    router.add("GET", "/api/v1/shop/analytics/timing", timing);
    router.add("GET", "/api/v1/shop/analytics/export", analytics_export);
    router.add("GET", "/api/v1/shop/whatsapp/messages", whatsapp_messages);
}

void add_inventory_insights_route(Router& router) { router.add("GET", "/api/v1/shop/inventory/analytics", inventory_insights); }

}  // namespace kx::cloud::shop
