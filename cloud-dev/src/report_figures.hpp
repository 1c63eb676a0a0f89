#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shop_records.hpp"

namespace kx::cloud::shop {

// The period a report asks for, in Indian days: `from` and `to` (a range, with or without
// period=range), period=date&date=…, week, month, else today. `end` is inclusive.
struct ReportBounds {
    int64_t start;
    int64_t end;
    std::string label;
    bool single_day;
};
ReportBounds report_bounds(Call& call, int64_t now_ms);

// The bills a report counts, as the dashboard counts them: stored and not voided, in the
// caller's branches, retail ones only with the unlock (and never for invoiceKind=TAX), only
// retail ones for invoiceKind=RETAIL; optionally only those made in [start, end].
std::vector<Json> counted_bills(Call& call, const ShopCaller& caller, int64_t start, int64_t end);
std::optional<int64_t> bill_time(const Json& sale);

// The report fields of the dashboard for the period [start, end]: expenses, purchases, returns of
// the last 7 days, udhaar outstanding, the top customer of all time, and the net profit after
// expenses. `answer` already holds `profitPaise`.
void add_dashboard_report_fields(Call& call, const ShopCaller& caller, int64_t start, int64_t end, Json& answer);

// A WhatsApp invoice message for the shop's log; the phone is kept masked, as the log shows it.
void record_whatsapp_message(Database& db, const std::string& org_id, const std::string& id, const Json& bill_number,
                             const Json& phone, const std::string& status, const Json& error_message, int64_t at_ms);
std::string masked_phone(const Json& phone);
// A message's delivery report (DELIVERED, READ, FAILED, …); false when the shop has no such message.
bool record_whatsapp_status(Call& call, const std::string& org_id, const std::string& id, const std::string& status,
                            const Json& error_message);
// The platform's WhatsApp figures for the operators: this Indian month's messages, the shops that
// sent them, those delivered or read and those the sender took (with their estimated cost in
// rupees), and the failures of the last 7 days.
Json whatsapp_platform_figures(Database& db, int64_t now_ms);

// GET /api/v1/shop/analytics/{overview,timing,export} and GET /api/v1/shop/whatsapp/messages.
void add_shop_analytics_routes(Router& router);
// GET /api/v1/shop/inventory/analytics?days=7|30|90: added before the inventory's own reads take the path.
void add_inventory_insights_route(Router& router);
// The shop's made-up past of `days` days before its organisation was made (bills, expenses and
// WhatsApp messages), the same for the same seed; and its test control, POST /_test/shop/demo-history.
Json generate_demo_history(Database& db, const std::string& org, int days, uint64_t seed, int bills_per_day = 0);
void add_demo_history_test_route(Router& router);
// The demo shop's business buyer with its two tax invoices and its interstate supplier's bill on
// credit, dated back from `made_ms` (nothing for a shop without the demo's shelves).
void seed_books_demo_parties(Database& db, const std::string& org, int64_t made_ms);
// GET/PUT /api/v1/shop/channels (settings, or report=sales) and GET/POST /api/v1/shop/payouts.
void add_shop_channel_routes(Router& router);

}  // namespace kx::cloud::shop
