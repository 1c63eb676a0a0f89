#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"
#include "sqlite.hpp"

namespace kx::cloud::shop {

// What checkout reads beside the shop records: customers' points, wallets and gift cards (codes
// kept only as SHA-256 and their last four characters), the branches' and staff members' UPI
// accounts, and the card machine's collections. Tables are made on first use.
void ensure_checkout_schema(Database& db);

// The demo data of one organisation's seed entry ("checkout": branchUpi, staffUpi,
// customerBenefits, giftCards, offers).
void seed_checkout_demo(Database& db, const std::string& org_id, const nlohmann::json& org_seed);

// Takes a stored sale's points, wallet amount and gift card off the balances, once per client
// identifier however often the sale arrives.
void take_sale_benefits(Database& db, const std::string& org_id, const std::string& client_id,
                        const nlohmann::json& sale);

// The customer's engagement with the balances checkout keeps laid over it.
nlohmann::json with_checkout_balances(Database& db, const std::string& org_id, const std::string& customer_id,
                                      nlohmann::json engagement);

// The branch's UPI address for its payment QR, if it has one.
struct BranchUpi {
    std::string vpa;
    bool show_qr = true;
};
std::optional<BranchUpi> branch_upi(Database& db, const std::string& branch_id);

// A bill the counter marked to show its payment QR (`showUpiQrOnInvoice`) keeps the account it
// pays: the staff member's account it names (`checkoutStaffUpiId`), else its branch's. The bill is
// stored with `upiVpa` and `upiPayeeName` (and the shop's own QR caption when it has one), so a
// reprint asks for what is due as the first print did. A bill that already names its UPI ID keeps it.
void note_sale_payment_qr(Database& db, const std::string& org_id, nlohmann::json& sale);

void add_shop_checkout_routes(Router& router);
// Test controls: POST /_test/shop/payment-terminal scripts the machine's next collection.
void add_shop_checkout_test_routes(Router& router);

}  // namespace kx::cloud::shop
