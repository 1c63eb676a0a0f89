#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "sync_service.hpp"

namespace kx::cloud::purchases {

using Json = nlohmann::json;

// A supplier's bill and what posting it does to the shop, the same whether the page called the
// cloud or a device pushed "purchase.create": the lines priced in whole paise, a voucher number,
// stock raised and the weighted-average cost taken in, new products made for unlinked lines,
// the supplier's account credited. A cancel gives every bit of it back in one transaction.
// Refusals are ApiFailure with the texts the pages know.

struct LineAmounts {
    int64_t gross = 0;
    int64_t taxable = 0;
    int64_t tax = 0;
};
// gross = quantity × rate rounded once to the paisa; a tax-inclusive rate holds its tax.
LineAmounts line_amounts(const Json& line);

// The request's content without what only identifies its sending: a repeat of one key must
// carry the same content.
std::string request_fingerprint(const Json& request);

// A new purchase (intent "draft" or "post") stored under `id`; answers the stored record.
// `touched` collects the stock rows it moved.
Json create(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp, std::set<std::string>& touched);
// A demo purchase whose goods the seeded stock already holds: posted (or a draft) without
// moving stock, yet cancellable like any other.
Json seed_posted(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp);
// Replaces a draft's content, or only the notes of a posted purchase.
Json update(SyncContext& ctx, const std::string& id, const Json& request, int64_t stamp);
// Posts a draft.
Json post_draft(SyncContext& ctx, const std::string& id, int64_t stamp, std::set<std::string>& touched);
// Discards a draft; cancels a posted purchase (stock and cost back exactly, or nothing at all).
Json cancel(SyncContext& ctx, const std::string& id, int64_t stamp, std::set<std::string>& touched);
// A supplier payment: {purchase}, or {requiresTdsConfirm, preview} for a supplier under TDS
// until `confirmTds` is true.
Json add_payment(SyncContext& ctx, const std::string& id, const Json& body, const Json& creator, int64_t stamp);

// The purchase as the pages read it (ShopPurchase) and as a list row.
Json view(const Json& record);
Json list_row(const Json& record);

// The supplier's account: {supplier, stats, ledger {lines}}, bills credited, payments and
// notes as they fall, with the running balance payable.
Json supplier_summary(SyncContext& ctx, const Json& supplier);

// The shop's own GSTIN (its settings, else its tax invoice's).
std::string shop_gstin(Database& db, const std::string& org_id);
// "INTER" when both GST states are known and differ, else "INTRA".
std::string supply_type(const std::string& seller_gstin, const std::string& buyer_gstin);

}  // namespace kx::cloud::purchases
