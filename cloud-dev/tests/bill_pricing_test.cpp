/*
 * Checks the bill arithmetic directly, with no service running: a table of carts goes through
 * price_bill and a smaller table through spread_paise, each compared with fixed figures.
 * Quantities and prices go in as plain numbers in rupees, while shares, tax and totals come out in
 * whole paise and must match exactly. Because lines are rounded before they are summed, a change
 * in the order of the steps shows up as a difference of a paisa or two.
 */
#include "bill_pricing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::cloud::pricing {
namespace {

// An empty offer or membership list stands for no such discount; otherwise it holds one amount in
// paise for each line, in line order.
struct Cart {
    std::string name;
    std::vector<BillLine> lines;
    StoreDiscount store;
    bool included = false;
    bool whole_rupees = false;
    bool retail = false;
    std::vector<int64_t> offer, membership;
    // Expected, in paise: the store share per line, pay per line, and the bill's columns.
    std::vector<int64_t> store_shares, pay;
    int64_t taxable, gst, cgst, sgst, round_off, total;
};

// The catalogue amount is in rupees and comes off the whole line, not off each unit: 3 x 99.50 =
// 298.50 less 29.85. A line with skip set takes no share of the store discount.
BillLine at(double qty, double price, double rate, bool skip = false, double catalogue = 0) {
    return {qty, price, paise_of(catalogue), rate, skip};
}

std::vector<BillLine> times(int count, BillLine line) { return std::vector<BillLine>(static_cast<size_t>(count), line); }

// Figures as the counter's own pricing gives them for the same carts.
const std::vector<Cart>& carts() {
    // The loose goods cart, traced: 0.125 x 10.99 rounds to 137 paise, eight lines make 1096, and
    // 7.5 % of that is 82. Each line takes 10, and the 2 left over go to the last two lines. Tax
    // at 5 % on 127 or on 126 rounds to 6 either way, so the lines pay 133 or 132.
    static const std::vector<Cart> all = {
        {"ten percent off, tax on top", {at(1, 60, 18), at(1, 40, 18)}, {true, 10}, false, false, false, {}, {},
         {600, 400}, {6372, 4248}, 9000, 1620, 810, 810, -20, 10600},
        {"rupees off before tax on top", {at(1, 1000, 18)}, {false, 118}, false, false, false, {}, {},
         {11800}, {104076}, 88200, 15876, 7938, 7938, -76, 104000},
        {"rupees off tax included", {at(1, 33.33, 18), at(1, 33.33, 18), at(1, 33.34, 18)}, {false, 10}, true, false, false, {}, {},
         {333, 333, 334}, {3000, 3000, 3000}, 7626, 1374, 687, 687, 0, 9000},
        {"rupees above the bill are the bill", {at(1, 100, 18)}, {false, 150.30}, false, false, false, {}, {},
         {10000}, {0}, 0, 0, 0, 0, 0, 0},
        {"whole rupees", {at(1, 10.5, 5), at(1, 10.5, 5)}, {false, 1}, false, true, false, {}, {},
         {50, 50}, {1050, 1050}, 2000, 100, 50, 50, 0, 2100},
        {"lines below nothing are worth nothing", {at(-1, 100, 18), at(2, 50, 18), at(1, -20, 18)}, {false, 10}, false, false, false, {}, {},
         {0, 1000, 0}, {0, 10620, 0}, 9000, 1620, 810, 810, -20, 10600},
        {"membership sale line takes no discount", {at(1, 500, 18, true), at(1, 200, 18), at(2, 50, 18)}, {false, 30}, false, false, false, {}, {},
         {0, 2000, 1000}, {59000, 21240, 10620}, 77000, 13860, 6930, 6930, -60, 90800},
        {"loose goods, percent", times(8, at(0.125, 10.99, 5)), {true, 7.5}, false, false, false, {}, {},
         {10, 10, 10, 10, 10, 10, 11, 11}, {133, 133, 133, 133, 133, 133, 132, 132}, 1014, 48, 24, 24, -62, 1000},
        {"tax split is the lines' splits", times(6, at(1, 10.25, 18)), {false, 0}, false, false, false, {}, {},
         {0, 0, 0, 0, 0, 0}, {1210, 1210, 1210, 1210, 1210, 1210}, 6150, 1110, 558, 552, -60, 7200},
        {"offer and membership per line, then rupees", {at(3, 99.5, 12, false, 29.85), at(1, 250, 5), at(2, 45, 0)}, {false, 37.5},
         false, false, false, {2000, 0, 900}, {1050, 1250, 405},
         {1616, 1612, 522}, {24863, 23245, 7173}, 51510, 3771, 1886, 1885, -81, 55200},
        {"retail bill carries no tax", {at(1, 199, 18), at(1, 1, 18)}, {false, 0.99}, false, false, true, {}, {},
         {99, 0}, {19801, 100}, 19901, 0, 0, 0, -1, 19900},
        {"percent off, tax included at mixed rates", {at(7, 13.99, 5), at(1, 1250, 28), at(0.5, 321.45, 12)}, {true, 3.25}, true, false, false, {}, {},
         {318, 4063, 522}, {9475, 120937, 15551}, 117391, 28572, 14287, 14285, -63, 145900},
    };
    return all;
}

TEST(BillPricing, CartsPriceToThePaisaAsTheCounterPricesThem) {
    for (const Cart& cart : carts()) {
        SCOPED_TRACE(cart.name);
        // The order here differs from the cart's own: retail comes before whole_rupees, which also
        // goes in negated. These are plain bools, so swapping them would still compile.
        BillPricingInput input{cart.lines, cart.offer, cart.membership, cart.store, cart.included, cart.retail, !cart.whole_rupees};
        const BillPricing priced = price_bill(input);
        std::vector<int64_t> store, pay;
        for (const auto& line : priced.lines) {
            store.push_back(line.store);
            pay.push_back(line.pay);
        }
        EXPECT_EQ(store, cart.store_shares);
        EXPECT_EQ(pay, cart.pay);
        EXPECT_EQ(priced.taxable, cart.taxable);
        EXPECT_EQ(priced.gst, cart.gst);
        // Tax is halved line by line and the odd paisa goes to CGST. Six lines with 185 paise of
        // tax split into 93 and 92 each, giving 558 and 552, where halving the sum of 1110 would
        // give 555 twice.
        EXPECT_EQ(priced.cgst, cart.cgst);
        EXPECT_EQ(priced.sgst, cart.sgst);
        // Paise are dropped, not rounded to the nearest rupee: 552.81 becomes 552.00 with a
        // round-off of -81.
        EXPECT_EQ(priced.round_off, cart.round_off);
        EXPECT_EQ(priced.total, cart.total);
    }
}

TEST(BillPricing, SpreadsShareTheWholeAmountByLargestRemainder) {
    // An empty skip list leaves no line out. In the first case 667 over two equal lines is 333.5
    // each; both get 333 and the paisa left goes to the later one.
    struct Case {
        std::vector<int64_t> bases;
        int64_t amount;
        std::vector<bool> skip;
        std::vector<int64_t> shares;
    };
    const std::vector<Case> cases = {
        {{3333, 3333, 0}, 667, {}, {333, 334, 0}},                               // never 6.68 for 6.67
        {std::vector<int64_t>(10, 100), 5, {}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},  // later lines first on a tie
        {{10000, 10000, 10000}, 10000, {false, true, false}, {5000, 0, 5000}},   // skip lines take nothing
        {{500, 500}, 2000, {}, {500, 500}},                                      // never more than a line
        {{-300, 700}, 100, {}, {0, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(spread_paise(c.bases, c.amount, c.skip), c.shares);
}

}  // namespace
}  // namespace kx::cloud::pricing
