// The demo shop's business customers and an interstate supplier, for its books: two tax invoices
// to Mehta Traders (a registered buyer in the shop's own state, so CGST and SGST), the first of
// last month on udhaar and the second of this month paid to the bank; and a bill on credit from
// Jain Wholesale of Delhi, whose other state makes its input tax IGST. Dated back from the day
// the shop is made, beside its made-up history, so the books' registers, party ledgers and
// ageing have each kind of document to show.
#include <algorithm>
#include <cstdio>

#include "purchase_posting.hpp"
#include "report_figures.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kDayMs = 24 * kHourMs;
constexpr int64_t kIstOffsetMs = 19'800'000;

struct Shelf {
    std::string id, name, hsn;
    int64_t sell_paise = 0;
};

// Midnight in India on the first of the month `back` months before the one holding `ms`.
int64_t month_start(int64_t ms, int back) {
    const std::string day = sync_iso_time(ms + kIstOffsetMs);
    int year = std::stoi(day.substr(0, 4)), month = std::stoi(day.substr(5, 2)) - back;
    while (month < 1) {
        month += 12;
        --year;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01T00:00:00.000Z", year, month);
    return *sync_parse_time(text) - kIstOffsetMs;
}

// A tax invoice of `qty` of each shelf line at 5 % GST, half CGST and half SGST.
Json b2b_invoice(const std::string& id, const std::string& number, int64_t at, const Json& customer,
                 const std::vector<std::pair<Shelf, int>>& lines, const std::string& method,
                 const std::optional<std::string>& branch) {
    Json items = Json::array(), tax_lines = Json::array();
    int64_t taxable = 0;
    for (const auto& [shelf, qty] : lines) {
        const int64_t value = shelf.sell_paise * qty;
        taxable += value;
        items.push_back({{"name", shelf.name}, {"qty", qty}, {"priceRupees", static_cast<double>(shelf.sell_paise) / 100},
                         {"inventoryItemId", shelf.id}, {"hsnSac", shelf.hsn}});
        const int64_t gst = (value * 5 + 50) / 100;
        tax_lines.push_back({{"hsnSac", shelf.hsn}, {"qty", qty}, {"taxableRupees", static_cast<double>(value) / 100},
                             {"taxRatePercent", 5}, {"gstRupees", static_cast<double>(gst) / 100},
                             {"cgstRupees", static_cast<double>(gst / 2) / 100},
                             {"sgstRupees", static_cast<double>(gst - gst / 2) / 100}, {"igstRupees", 0}});
    }
    const int64_t gst = (taxable * 5 + 50) / 100, cgst = gst / 2, total = taxable + gst;
    return {{"id", id},
            {"branchId", branch ? Json(*branch) : Json()},
            {"createdAt", sync_iso_time(at)},
            {"billNumber", number},
            {"status", "COMPLETED"},
            {"invoiceKind", "TAX"},
            {"customerId", member(customer, "id")},
            {"customerName", member(customer, "name")},
            {"customerPhone", member(customer, "phone")},
            {"customerGstin", member(customer, "gstin")},
            {"paymentMethod", method},
            {"paidRupees", method == "CREDIT" ? 0.0 : static_cast<double>(total) / 100},
            {"totalRupees", static_cast<double>(total) / 100},
            {"totalPaise", std::to_string(total)},
            {"gstRupees", static_cast<double>(gst) / 100},
            {"pricingJson", {{"taxableRupees", static_cast<double>(taxable) / 100}, {"gstRupees", static_cast<double>(gst) / 100},
                             {"cgstRupees", static_cast<double>(cgst) / 100}, {"sgstRupees", static_cast<double>(gst - cgst) / 100},
                             {"igstRupees", 0}, {"supplyType", "INTRA"}, {"taxRatePercent", 5}, {"roundOffRupees", 0},
                             {"taxLines", tax_lines}, {"totalRupees", static_cast<double>(total) / 100}}},
            {"items", items}};
}

}  // namespace

void seed_books_demo_parties(Database& db, const std::string& org, int64_t made_ms) {
    std::vector<Shelf> shelves;
    std::optional<std::string> branch;
    for (const auto& row : docs(db, org, "inventory")) {
        const auto hsn = field_text(row, "hsnSac");
        const auto sell = field_text(row, "sellPaise");
        if (!hsn || !sell || sell->find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string name = field_text(row, "name").value_or("Item");
        if (std::any_of(shelves.begin(), shelves.end(), [&](const Shelf& s) { return s.name == name; })) continue;
        if (!branch) branch = field_text(row, "branchId");
        shelves.push_back({id_of(member(row, "id")), name, *hsn, std::stoll(*sell)});
        if (shelves.size() == 3) break;
    }
    if (shelves.size() < 3) return;  // not the demo shop's shelves
    const int64_t stamp = sync_stamp(db, made_ms);

    const Json mehta = {{"id", "demo-cust-mehta-traders"}, {"name", "Mehta Traders"}, {"phone", "9829055555"},
                        {"gstin", "08AAACR0000B1ZF"}, {"orgId", org}, {"createdAt", sync_iso_time(month_start(made_ms, 1))}};
    const std::string buyer = "demo-cust-mehta-traders", supplier = "demo-sup-jain-wholesale";
    if (!doc(db, org, "customers", buyer)) put_sync_doc(db, org, "customers", buyer, mehta, month_start(made_ms, 1), stamp);
    // The 12th of last month at 11:00 on udhaar; this month's at its start or two hours before the
    // shop was made, whichever is later, to the bank.
    const int64_t last = month_start(made_ms, 1) + 11 * kDayMs + 11 * kHourMs;
    const int64_t now_month = std::max(month_start(made_ms, 0), made_ms - 2 * kHourMs);
    const std::vector<std::pair<std::string, Json>> invoices = {
        {"demo-sale-mehta-1", b2b_invoice("demo-sale-mehta-1", "SS/B2B/0001", last, mehta, {{shelves[0], 20}, {shelves[1], 10}}, "CREDIT", branch)},
        {"demo-sale-mehta-2", b2b_invoice("demo-sale-mehta-2", "SS/B2B/0002", now_month, mehta, {{shelves[2], 12}}, "BANK", branch)},
    };
    for (const auto& [id, sale] : invoices) {
        const int64_t at = *sync_parse_time(sale["createdAt"].get<std::string>());
        Json stored = sale;
        stored["orgId"] = org;
        if (!doc(db, org, "sales", id)) put_sync_doc(db, org, "sales", id, stored, at, stamp);
    }

    const Json jain = {{"id", "demo-sup-jain-wholesale"}, {"name", "Jain Wholesale"}, {"phone", "9811077777"},
                       {"email", nullptr}, {"gstNumber", "07AAACJ0000C1ZN"},
                       {"address", "Khari Baoli, Chandni Chowk, Delhi 110006"}, {"notes", "Dry fruits and spices. 30 days."},
                       {"orgId", org}, {"createdAt", sync_iso_time(month_start(made_ms, 1))}};
    if (!doc(db, org, "suppliers", supplier)) put_sync_doc(db, org, "suppliers", supplier, jain, month_start(made_ms, 1), stamp);
    const std::string bill = "demo-pur-jain-0001";
    if (doc(db, org, "purchases", bill)) return;
    const int64_t bought = month_start(made_ms, 1) + 7 * kDayMs + 12 * kHourMs;
    const std::string day = sync_iso_time(bought + kIstOffsetMs).substr(0, 10);
    Json lines = Json::array();
    int64_t value = 0;
    for (const auto& shelf : shelves) {
        const int64_t rate = shelf.sell_paise * 4 / 5;
        value += rate * 10;
        lines.push_back({{"inventoryItemId", shelf.id}, {"productName", shelf.name}, {"quantity", 10},
                         {"rateRupees", static_cast<double>(rate) / 100}, {"gstRatePercent", nullptr},
                         {"taxInclusive", false}, {"resolveAction", "link_existing"}});
    }
    SyncContext ctx{db, org, branch, bought};
    purchases::seed_posted(ctx, bill,
                           {{"branchId", branch ? Json(*branch) : Json()}, {"intent", "post"}, {"supplierId", supplier},
                            {"purchaseDate", day}, {"billNumber", "JW/2291"}, {"paymentTerms", "NET30"},
                            {"dueDate", sync_iso_time(bought + 30 * kDayMs + kIstOffsetMs).substr(0, 10)},
                            {"paymentIntent", "credit"}, {"paymentMethod", "BANK"},
                            {"taxRupees", static_cast<double>((value * 5 + 50) / 100) / 100}, {"discountRupees", 0},
                            {"extraChargesRupees", 0}, {"lines", lines}},
                           stamp);
}

}  // namespace kx::cloud::shop
