#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// A bill deleted for good: kept as a record so devices learn of it, shown nowhere.
bool sale_deleted(const Json& sale);
// What the bill detail may offer the caller on this bill: payment status, editing, permanent
// deletion and the staff correction with its window.
Json bill_detail_extras(Call& call, const ShopCaller& caller, const Json& sale);
// The latest retail bill that can still take back the item with this barcode, as the bill
// look-up answers it; nothing without the retail unlock or such a bill.
std::optional<Json> sale_lookup_by_barcode(Call& call, const ShopCaller& caller, const std::string& code);

// Puts the bill on another sales staff member (or none) and records it in the bill's staff
// history; the caller has checked who may and the window.
void record_staff_correction(Database& db, const std::string& org_id, const std::string& sale_id,
                             const std::optional<std::string>& staff_id, const std::optional<std::string>& reason,
                             const std::string& changed_by_name, int64_t now_ms);

// The operators' sender settings as the shop's sending follows them: sending on or off, and
// auto-send as the shop's choice until its owner makes another.
void provision_whatsapp(Database& db, const std::string& org_id, bool enabled, bool auto_send);

// Registered before the bill routes: their catch-all paths would answer these first.
void add_shop_bill_routes(Router& router);
void add_shop_bill_test_routes(Router& router);

}  // namespace kx::cloud::shop
