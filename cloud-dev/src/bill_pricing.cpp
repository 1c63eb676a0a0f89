/*
 * Prices a bill in whole paise, from each line's gross to the rounded total. price_bill takes off
 * the catalogue discount, then the offer and membership shares, spreads the store discount over
 * what is left, taxes each line's net and adds the lines up. The amounts left by one step cap the
 * next, so the order of steps is part of the result. Quantities, prices and rates arrive as
 * doubles, are turned into scaled whole numbers first and are multiplied in 128 bits, so the sums
 * carry no binary fractions.
 */
#include "bill_pricing.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kx::cloud::pricing {

namespace {

__extension__ typedef __int128 Wide;

// n / d rounded to the nearest whole, halves up (d > 0).
int64_t divide_half_up(Wide n, Wide d) {
    // Computes the floor of (2n + d) / 2d. For 5 / 2 that is 12 / 4 = 3; for -5 / 2 it is -8 / 4 =
    // -2, so halves go up for negative numbers too.
    const Wide twice = 2 * n + d;
    const Wide den = 2 * d;
    Wide q = twice / den;
    // C++ division cuts toward zero, so a negative result with a remainder is one too high: -7 / 4
    // gives -10 / 8 = -1 and is corrected to -2.
    if (twice % den != 0 && twice < 0) --q;
    return static_cast<int64_t>(q);
}

// A number given with at most `places` decimals, as a whole count of those units.
int64_t scaled(double value, double units) { return std::isfinite(value) ? std::llround(value * units) : 0; }

int64_t sum(const std::vector<int64_t>& values) { return std::accumulate(values.begin(), values.end(), int64_t{0}); }

// The taxable value and tax of a line's amount at a rate (hundredths of a percent).
void tax_line(PricedLine& line, int64_t net, int64_t rate_bp, bool included) {
    line.taxable = net;
    line.tax = 0;
    if (rate_bp > 0 && included) {
        // Takes the tax out of an inclusive price: 118000 paise at 1800 gives 118000 * 10000 /
        // 11800 = 100000 taxable. The tax is the difference, so both parts add up to the net
        // again.
        line.taxable = divide_half_up(static_cast<Wide>(net) * 10000, 10000 + rate_bp);
        line.tax = net - line.taxable;
    } else if (rate_bp > 0) {
        line.tax = divide_half_up(static_cast<Wide>(net) * rate_bp, 10000);
    }
    line.pay = included ? net : net + line.tax;
    // The central half rounded up to the paisa, the rest to the state.
    line.cgst = (line.tax + 1) / 2;
    // Subtracting rather than halving again keeps the two parts equal to the tax: 1799 splits into
    // 900 and 899.
    line.sgst = line.tax - line.cgst;
}

}  // namespace

int64_t paise_of(double rupees) { return divide_half_up(scaled(rupees, 10000), 100); }

std::vector<int64_t> apportion_paise(const std::vector<int64_t>& weights, int64_t total) {
    std::vector<int64_t> shares(weights.size(), 0);
    Wide whole = 0;
    for (int64_t w : weights) whole += std::max<int64_t>(0, w);
    if (whole <= 0 || total <= 0) return shares;
    std::vector<std::pair<Wide, size_t>> remainders;
    int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const Wide part = static_cast<Wide>(std::max<int64_t>(0, weights[i])) * total;
        // Each part first gets its share rounded down. With weights 1, 1, 1 and a total of 2 all
        // shares start at 0 with equal remainders, and the loop below gives the two paise to the
        // last two parts, so the result is 0, 1, 1.
        shares[i] = static_cast<int64_t>(part / whole);
        given += shares[i];
        // Only parts with a remainder may get an extra paisa. The remainders add up to the
        // undistributed paise times the whole, and each is below the whole, so there are always
        // enough parts to take them.
        if (part % whole > 0) remainders.emplace_back(part % whole, i);
    }
    std::sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) {
        return a.first == b.first ? a.second > b.second : a.first > b.first;
    });
    for (size_t k = 0; k < remainders.size() && given < total; ++k, ++given) ++shares[remainders[k].second];
    return shares;
}

std::vector<int64_t> spread_paise(const std::vector<int64_t>& bases, int64_t amount, const std::vector<bool>& skip) {
    std::vector<int64_t> weights(bases.size(), 0);
    // A skip list shorter than the bases leaves the remaining lines unskipped.
    for (size_t i = 0; i < bases.size(); ++i)
        if (i >= skip.size() || !skip[i]) weights[i] = std::max<int64_t>(0, bases[i]);
    return apportion_paise(weights, std::min(sum(weights), std::max<int64_t>(0, amount)));
}

int64_t line_gross_paise(double qty, double price_rupees) {
    // Quantities carry up to three decimals, prices up to four: the product in 1e-7 rupees.
    const Wide exact = static_cast<Wide>(scaled(qty, 1000)) * scaled(price_rupees, 10000);
    // One paisa is 100000 of these units. For 1.5 at 99.99 the product is 1500 * 999900 =
    // 1499850000, that is 14998.5 paise, rounded to 14999.
    return std::max<int64_t>(0, divide_half_up(exact, 100000));
}

BillPricing price_bill(const BillPricingInput& input) {
    BillPricing out;
    const size_t n = input.lines.size();
    out.lines.resize(n);
    std::vector<bool> skip(n);
    std::vector<int64_t> after_catalogue(n);
    for (size_t i = 0; i < n; ++i) {
        const BillLine& line = input.lines[i];
        PricedLine& priced = out.lines[i];
        skip[i] = line.skip;
        priced.gross = line_gross_paise(line.qty, line.price_rupees);
        // The discount is held between 0 and the gross, so after_catalogue cannot fall below 0.
        priced.catalogue = line.skip ? 0 : std::clamp<int64_t>(line.catalogue_paise, 0, priced.gross);
        priced.after_catalogue = after_catalogue[i] = priced.gross - priced.catalogue;
    }
    // A list whose length differs from the number of lines counts as no discount at all, which is
    // how an empty list means "none". Other entries are cut to what the line still holds.
    const auto allocate = [&](const std::vector<int64_t>& bases, const std::vector<int64_t>& asked) {
        std::vector<int64_t> shares(n, 0);
        if (asked.size() == n)
            for (size_t i = 0; i < n; ++i)
                if (!skip[i]) shares[i] = std::clamp<int64_t>(asked[i], 0, std::max<int64_t>(0, bases[i]));
        return shares;
    };
    const auto less = [](const std::vector<int64_t>& amounts, const std::vector<int64_t>& shares) {
        std::vector<int64_t> out(amounts.size());
        for (size_t i = 0; i < amounts.size(); ++i) out[i] = std::max<int64_t>(0, amounts[i] - shares[i]);
        return out;
    };
    const std::vector<int64_t> offer = allocate(after_catalogue, input.offer_paise);
    const std::vector<int64_t> after_offer = less(after_catalogue, offer);
    const std::vector<int64_t> membership = allocate(after_offer, input.membership_paise);
    const std::vector<int64_t> after_membership = less(after_offer, membership);

    int64_t store_amount = 0;
    if (input.store.percent) {
        // The percentage is taken of the amounts after catalogue discounts, before offer and
        // membership, and without skipped lines. At 10 percent the scaled value is 100000, so a
        // base of 50000 paise gives 50000 * 100000 / 1000000 = 5000.
        int64_t base = 0;
        for (size_t i = 0; i < n; ++i)
            if (!skip[i]) base += after_catalogue[i];
        const int64_t percent = std::max<int64_t>(0, scaled(input.store.value, 10000));
        store_amount = std::min(base, divide_half_up(static_cast<Wide>(base) * percent, 1000000));
    } else {
        store_amount = std::max<int64_t>(0, paise_of(input.store.value));
    }
    // Rupees or a percentage, the store discount comes off the lines before tax.
    const std::vector<int64_t> store = spread_paise(after_membership, store_amount, skip);

    int64_t pay_sum = 0, after_catalogue_total = 0;
    for (size_t i = 0; i < n; ++i) {
        PricedLine& priced = out.lines[i];
        priced.offer = offer[i];
        priced.membership = membership[i];
        priced.store = store[i];
        const int64_t net = std::max<int64_t>(0, priced.after_catalogue - offer[i] - membership[i] - store[i]);
        // A retail bill gets rate 0, so tax_line leaves the net as both the taxable value and the
        // amount to pay.
        const int64_t rate = input.retail ? 0 : std::max<int64_t>(0, scaled(input.lines[i].rate_percent, 100));
        tax_line(priced, net, rate, input.tax_included);
        out.taxable += priced.taxable;
        out.gst += priced.tax;
        out.cgst += priced.cgst;
        out.sgst += priced.sgst;
        pay_sum += priced.pay;
        after_catalogue_total += priced.after_catalogue;
    }
    out.offer = sum(offer);
    out.membership = sum(membership);
    out.store = sum(store);
    out.amount = input.tax_included && !input.retail ? after_catalogue_total - out.offer - out.membership - out.store : pay_sum;
    // With the flag set the amount goes down to the whole rupee: 12375 paise become 12300 with a
    // round_off of -75.
    if (input.use_decimal_places) {
        // Down to the whole rupee.
        const int64_t floor = out.amount >= 0 ? out.amount / 100 * 100 : -((-out.amount + 99) / 100) * 100;
        out.round_off = floor - out.amount;
        out.total = std::max<int64_t>(0, floor);
    } else {
        const int64_t charged = std::max<int64_t>(0, out.amount);
        // Without the flag it goes to the nearest rupee, halves up: 12350 becomes 12400 with a
        // round_off of 50, and 12349 becomes 12300 with -49.
        out.total = (charged + 50) / 100 * 100;
        out.round_off = out.total - charged;
    }
    return out;
}

}  // namespace kx::cloud::pricing
