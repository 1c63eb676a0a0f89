// A bill priced to the paisa, the way the counter prices it: catalogue discounts, the offer and
// membership shares, the store discount spread over the lines before tax, tax per line and the
// rounding to the rupee. Whole paise throughout, so the quote agrees with the counter exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace kx::cloud::pricing {

// Paise of a rupee amount, halves up.
int64_t paise_of(double rupees);

// Shares `total` paise out in proportion to the weights by largest remainder (the later part
// first on a tie). Negative weights count as 0; the shares add up to the total and, while the
// total is at most the weights' sum, no part takes more than its weight.
std::vector<int64_t> apportion_paise(const std::vector<int64_t>& weights, int64_t total);

// A discount spread over lines: skip lines take nothing, the amount is capped at what the
// other lines hold, and no line takes more than its own base.
std::vector<int64_t> spread_paise(const std::vector<int64_t>& bases, int64_t amount, const std::vector<bool>& skip);

struct BillLine {
    double qty = 0;
    double price_rupees = 0;
    int64_t catalogue_paise = 0;  // off the whole line
    double rate_percent = 0;
    bool skip = false;  // takes no bill discount (the membership sale line)
};

struct StoreDiscount {
    bool percent = false;
    double value = 0;  // the percentage, or the rupees entered
};

struct PricedLine {
    int64_t gross = 0, catalogue = 0, after_catalogue = 0, offer = 0, membership = 0, store = 0;
    int64_t taxable = 0, tax = 0, cgst = 0, sgst = 0, pay = 0;
};

struct BillPricing {
    std::vector<PricedLine> lines;
    int64_t taxable = 0, gst = 0, cgst = 0, sgst = 0;
    int64_t offer = 0, membership = 0, store = 0;
    int64_t amount = 0;     // before rounding
    int64_t round_off = 0;  // total − amount charged before rounding
    int64_t total = 0;
};

struct BillPricingInput {
    std::vector<BillLine> lines;
    // One amount per line from the previews (empty: none). A line takes at most its base.
    std::vector<int64_t> offer_paise;
    std::vector<int64_t> membership_paise;
    StoreDiscount store;
    bool tax_included = false;
    bool retail = false;
    bool use_decimal_places = true;
};

// The gross of a line, never below 0: a quantity or price below 0 is worth nothing.
int64_t line_gross_paise(double qty, double price_rupees);

BillPricing price_bill(const BillPricingInput& input);

}  // namespace kx::cloud::pricing
