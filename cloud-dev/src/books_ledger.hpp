#pragma once

// The general ledger as the books' other routes use it: journals posted once, balanced to the
// paisa, in months that are open.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shop_records.hpp"

namespace kx::cloud::shop {

struct BooksLine {
    std::string code;
    int64_t debit = 0;
    int64_t credit = 0;
    std::string party;
};

// The caller of a books route, with the ledger brought up to date first.
ShopCaller books_caller(Call& call, Need need);

// Stores a journal under its source once and answers its identifier; a second post of the same
// source answers the first journal. Refuses (400) an unbalanced journal, an unknown account or
// a month that is locked.
int64_t post_books_journal(Database& db, const std::string& org, const std::string& source_type,
                           const std::string& source_id, int64_t entry_ms, const std::string& narration,
                           const std::vector<BooksLine>& lines, int64_t now_ms);
std::optional<int64_t> books_journal_of(Database& db, const std::string& org, const std::string& source_type,
                                        const std::string& source_id);

// "2026-11": the India month of an instant; and the bounds [from, to) of such a month (400 when
// the key is no month).
std::string books_period_key(int64_t ms);
std::pair<int64_t, int64_t> books_month_bounds(const std::string& period_key);
// Midnight in India at the start of a YYYY-MM-DD day.
std::optional<int64_t> books_day_ms(const std::string& day);

// A statement as the reports answer it: "trial-balance", "pnl", "balance-sheet", "day-book",
// "party-ageing" or "ledger" (of `code`), over [from, to).
nlohmann::json books_statement(Database& db, const std::string& org, const std::string& report,
                               std::optional<int64_t> from, int64_t to, const std::string& code = "");
// A system account's name ("" for an unknown code).
std::string books_account_name(const std::string& code);
// The monthly close's readiness for [from, to): {readyForReview, steps}.
nlohmann::json books_close_state(Database& db, const std::string& org, int64_t from, int64_t to);
// "OPEN", "SOFT_LOCKED" or "HARD_LOCKED" for a YYYY-MM month.
std::string books_period_status(Database& db, const std::string& org, const std::string& key);
// "1234.50" for 123450 paise.
std::string books_money_text(int64_t paise);

// "2025-26" for a YYYY-MM month from April 2025 to March 2026.
std::string books_fiscal_year_label(const std::string& period_key);
// Stores a year's closing journal (source "YEAR_CLOSE") once, balanced, whatever the locks of its
// month: the close is what locks the year.
int64_t books_store_closing_journal(Database& db, const std::string& org, const std::string& source_id, int64_t entry_ms,
                                    const std::string& narration, const std::vector<BooksLine>& lines, int64_t now_ms);
// Every system account's code and type ("ASSET", "LIABILITY", "EQUITY", "INCOME", "EXPENSE").
std::vector<std::pair<std::string, std::string>> books_account_types();

// The year-end close and the new year's opening balances.
void add_books_year_routes(Router& router);

// Export jobs, the day-book CSV, the monthly close and its pack for the accountant.
void add_books_export_routes(Router& router);

// GST by head (IGST, CGST, SGST) in paise.
struct GstHeads {
    int64_t igst = 0, cgst = 0, sgst = 0;
};
struct GstSettlement {
    GstHeads cash;        // liability left to pay in cash
    GstHeads credit_left; // input credit carried forward
};
// Sets input credit off against output liability in the order of Rule 88A: IGST credit to IGST,
// then CGST, then SGST; CGST credit to CGST, then IGST; SGST credit to SGST, then IGST.
GstSettlement settle_gst(GstHeads liability, GstHeads credit);

// Party ledgers and bank reconciliation; fixed assets and loans; the GST registers.
void add_shop_books_subledger_routes(Router& router);
void add_shop_books_asset_routes(Router& router);
void add_shop_gst_routes(Router& router);
// The demo's current account with last month's bank entries, and its fixed asset and loan (the
// seed's "booksSubledgers").
void seed_books_bank_demo(Database& db, const std::string& org, const nlohmann::json& organization, int64_t now_ms);
void seed_books_asset_demo(Database& db, const std::string& org, const nlohmann::json& organization, int64_t now_ms);

// HSN/SAC, TDS/TCS, e-invoice and e-way, audit, certification, maker-checker and the GST
// autopilot. `books_control_status`: their part of the books status (certification,
// gstAutopilot, complianceTrust, accountingFlags); the demo's flags and TDS entries are seeded
// with the shop.
void add_shop_books_control_routes(Router& router);
// The owner's maker-checker policy for manual journals (all off when never set).
struct BooksMakerChecker {
    bool enabled = false;
    int64_t threshold_paise = 0;
    bool allow_self_approve = false;
};
BooksMakerChecker books_maker_checker(Database& db, const std::string& org);
// Under that policy, keeps a checked journal above the threshold as a waiting approval request
// and answers its identifier; nothing (and nothing kept) when the journal may post at once.
std::optional<int64_t> books_hold_for_approval(Database& db, const std::string& org, const std::string& maker_id,
                                               const std::string& narration, const std::vector<BooksLine>& lines,
                                               int64_t now_ms);
int64_t books_pending_approvals(Database& db, const std::string& org);
void add_shop_books_approval_routes(Router& router);
nlohmann::json books_control_status(Database& db, const std::string& org);
// base × rate (basis points) ÷ 10,000, half up.
int64_t books_tds_amount(int64_t base_paise, int64_t rate_bps);
void seed_books_controls_demo(Database& db, const std::string& org, const nlohmann::json& organization, int64_t now_ms);
// A B2B tax bill just stored, when the shop auto-issues: its sandbox IRN, and its e-way bill
// (the usual distance, no vehicle) when its value reaches the threshold. Once per bill; a
// refusal (no shop GSTIN) is kept among the IRP attempts and never fails the bill.
void auto_issue_sale_documents(Database& db, const std::string& org, const nlohmann::json& sale, int64_t now_ms);
// A register of a YYYY-MM month as GET /api/v1/gst/registers answers it ("gstr1-summary",
// "gstr2-summary", "full"), or its set-off ("settlement").
nlohmann::json gst_register_json(Database& db, const std::string& org, const std::string& period, const std::string& which);
// A table of text rows (the first a heading row, the second the header) as an A4 PDF.
std::string books_table_pdf(const std::vector<std::vector<std::string>>& rows, const std::string& heading);
// The month's registered purchase bills against a GSTR-2B list, both as
// {documentNumber, gstin, documentDate, taxPaise}: {summary, issues}.
nlohmann::json verify_gstr2b(const std::vector<nlohmann::json>& books, const std::vector<nlohmann::json>& portal);
// Return preparation, filing on the sandbox adapter, return files, 2B and IMS, the purchase match.
void add_shop_gst_return_routes(Router& router);

}  // namespace kx::cloud::shop
