#pragma once

#include <cstdint>
#include <string>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// What a stored bill does to the shop's other records, run once as the bill is applied: a bill
// left unpaid (on credit, or paid below its total) raises its customer's udhaar account by the
// unpaid part, and a bill that used an offer counts towards that offer's use.
void raise_credit_for_sale(Database& db, const std::string& org_id, const std::string& sale_id, const Json& sale,
                           int64_t now_ms, int64_t stamp);
void note_offer_use(Database& db, const std::string& org_id, const Json& sale, int64_t stamp);
// An udhaar payment: lowers the account by the amount (rupees turned to paise once) and writes
// its ledger line under the change's identifier. Refused when the account or the amount is wrong.
void apply_udhaar_payment(Database& db, const std::string& org_id, const std::string& id, const Json& payload,
                          const Json& author, int64_t now_ms, int64_t stamp);

void add_shop_credit_routes(Router& router);

}  // namespace kx::cloud::shop
