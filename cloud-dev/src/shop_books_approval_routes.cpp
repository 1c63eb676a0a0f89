// Maker-checker for manual journals. With the owner's policy on, a journal whose debit total is
// above the threshold is not posted when it is written: it waits as an approval request holding
// its narration and lines in paise. An owner (accounts.approve) approves it, which posts it to
// the ledger then, in an open month, exactly once; or rejects it with a reason. The one who wrote
// a journal may approve it only when self-approval is allowed and it is within the threshold as
// the policy now stands, so a large journal always needs a second person.
#include "books_ledger.hpp"
#include "shop_records.hpp"
#include "sync_service.hpp"

namespace kx::cloud::shop {

namespace {

// A PENDING row has decided_by, decided_ms, note and journal_id NULL, and decide_approval fills
// them in one update. payload is JSON text with the narration and lines, so the journal can be
// rebuilt at approval. The index follows the filter and first sort key of list_approvals.
constexpr const char* kApprovalSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_approvals(
  id INTEGER PRIMARY KEY AUTOINCREMENT, org_id TEXT NOT NULL, request_type TEXT NOT NULL,
  amount_paise INTEGER NOT NULL, payload TEXT NOT NULL, maker_id TEXT NOT NULL, status TEXT NOT NULL,
  created_ms INTEGER NOT NULL, decided_by TEXT, decided_ms INTEGER, note TEXT, journal_id INTEGER);
CREATE INDEX IF NOT EXISTS books_approvals_by_status ON books_approvals(org_id, status, created_ms);
)SQL";

// IF NOT EXISTS makes this repeatable, so each function here that touches the table calls it first
// and works on a database that has never held a request.
void ensure_approval_schema(Database& db) { db.exec(kApprovalSchema); }

// Reads columns by position, so it depends on the order of the SELECT in list_approvals: id, type,
// amount, created, payload, status, note, journal. Change the two together.
Json request_json(const Row& row) {
    // With exceptions turned off, text that does not parse gives a discarded value instead of a
    // throw, so one bad payload does not stop the whole list.
    Json payload = Json::parse(row.text(4), nullptr, false);
    // The id and the amount leave as decimal strings, which keeps 64-bit values exact for readers
    // whose numbers are doubles.
    Json out = {{"id", std::to_string(row.integer(0))}, {"requestType", row.text(1)},
                {"amountPaise", std::to_string(row.integer(2))}, {"createdAt", sync_iso_time(row.integer(3))},
                {"status", row.text(5)}, {"payloadJson", payload}};
    if (!row.is_null(6)) out["note"] = row.text(6);
    if (!row.is_null(7)) out["journalId"] = std::to_string(row.integer(7));
    return out;
}

Reply list_approvals(Call& call) {
    const ShopCaller caller = require_shop(call, Need::BooksView);
    ensure_approval_schema(call.db());
    const std::string status = param(call, "status").value_or("PENDING");
    if (status != "PENDING" && status != "APPROVED" && status != "REJECTED")
        throw ApiFailure{400, "VALIDATION_ERROR", "status must be PENDING, APPROVED or REJECTED"};
    Json out = Json::array();
    // Oldest first, with the id settling requests made in the same millisecond; an answer holds at
    // most 200 rows.
    for (const auto& row : call.db().rows("SELECT id, request_type, amount_paise, created_ms, payload, status, note, journal_id "
                                          "FROM books_approvals WHERE org_id = ? AND status = ? ORDER BY created_ms, id LIMIT 200",
                                          {caller.org.org_id, status}))
        out.push_back(request_json(row));
    return Reply::data(out);
}

// Turns a stored payload back into ledger lines, the reverse of what books_hold_for_approval
// writes. Amounts are stored there as strings; whole JSON numbers are read too, and a value of
// another type counts as 0.
std::vector<BooksLine> lines_of(const Json& payload) {
    std::vector<BooksLine> lines;
    for (const auto& l : member(payload, "lines")) {
        const auto amount = [&](const char* key) {
            const Json& v = member(l, key);
            return v.is_string() ? std::stoll(v.get<std::string>()) : (v.is_number_integer() ? v.get<int64_t>() : 0);
        };
        lines.push_back({field_text(l, "code").value_or(""), amount("debitPaise"), amount("creditPaise"), ""});
    }
    return lines;
}

// Takes one decision on one request. The input checks come before the transaction, and the request
// itself is read inside it, so the status that is tested belongs to the same transaction as the
// update that changes it.
Reply decide_approval(Call& call) {
    const ShopCaller caller = require_shop(call, Need::OrgManage);  // accounts.approve is the owners'
    Database& db = call.db();
    ensure_approval_schema(db);
    const Json& body = call.body();
    const std::string action = field_text(body, "action").value_or("");
    if (action != "approve" && action != "reject") throw ApiFailure{400, "VALIDATION_ERROR", "action must be approve or reject"};
    const std::string id = field_text(body, "requestId").value_or("");
    const std::string note = field_text(body, "note").value_or("");
    if (action == "reject" && note.size() < 3)
        throw ApiFailure{400, "VALIDATION_ERROR", "Give a reason of three characters or more"};
    const int64_t now = call.service.now_ms();
    // The journal and the APPROVED mark are committed together. Split apart, a failure between
    // them could leave a posted journal whose request still looks open to a second approval.
    Transaction tx(db);
    auto row = db.row("SELECT id, amount_paise, payload, maker_id, status FROM books_approvals WHERE org_id = ? AND id = ?",
                      {caller.org.org_id, id});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Approval request not found"};
    // A decision is final: APPROVED and REJECTED both end here with a 409, and this is what keeps
    // a repeated request from posting the journal twice.
    if (row->text(4) != "PENDING") throw ApiFailure{409, "CONFLICT", "This request was already decided"};
    std::optional<int64_t> journal;
    if (action == "approve") {
        // The policy is read now, not taken from the time of writing. A journal of 600,000 paise
        // held under a threshold of 500,000 can be approved by its maker once the threshold is
        // 700,000 and self-approval is on.
        const BooksMakerChecker policy = books_maker_checker(db, caller.org.org_id);
        const bool own = row->text(3) == caller.org.who.user_id;
        // Both conditions bind the maker alone. An amount equal to the threshold passes; another
        // owner skips this test whatever the amount.
        if (own && !(policy.allow_self_approve && row->integer(1) <= policy.threshold_paise))
            throw ApiFailure{400, "BUSINESS_RULE", "A journal above the threshold needs an approver other than the one who wrote it"};
        const Json payload = Json::parse(row->text(2), nullptr, false);
        // The entry is dated at the approval, not at the writing, and its source id "approval-"
        // plus the request id ties the journal to the request. A throw here skips the update
        // below, so the request is not marked approved.
        journal = post_books_journal(db, caller.org.org_id, "MANUAL", "approval-" + id, now,
                                     field_text(payload, "narration").value_or(""), lines_of(payload), now);
    }
    // Updating by id alone is enough because the row was already found under the caller's
    // organisation. A rejection stores a NULL journal_id, and an approval without a note stores a
    // NULL note.
    db.run("UPDATE books_approvals SET status = ?, decided_by = ?, decided_ms = ?, note = ?, journal_id = ? WHERE id = ?",
           {action == "approve" ? "APPROVED" : "REJECTED", caller.org.who.user_id, now,
            note.empty() ? Arg(std::nullopt) : Arg(note), journal ? Arg(*journal) : Arg(std::nullopt), row->integer(0)});
    tx.commit();
    Json answer = {{"requestId", id}, {"status", action == "approve" ? "APPROVED" : "REJECTED"}};
    if (journal) answer["journalId"] = std::to_string(*journal);
    return Reply::data(answer);
}

}  // namespace

// Decides whether a manual journal must wait. It returns the new request's id when the journal is
// held, and nullopt when the policy is off or the amount is within the threshold, in which case
// nothing is written.
std::optional<int64_t> books_hold_for_approval(Database& db, const std::string& org, const std::string& maker_id,
                                               const std::string& narration, const std::vector<BooksLine>& lines,
                                               int64_t now_ms) {
    const BooksMakerChecker policy = books_maker_checker(db, org);
    // Only debits are summed, since that total is what the policy measures. Lines of 300,000 and
    // 250,000 paise make 550,000, which is held at a threshold of 500,000; a total of exactly
    // 500,000 is not.
    int64_t debit = 0;
    for (const auto& l : lines) debit += l.debit;
    if (!policy.enabled || debit <= policy.threshold_paise) return std::nullopt;
    ensure_approval_schema(db);
    // Amounts are written as strings under the same keys that lines_of reads; renaming a key here
    // would make waiting requests read back as zero lines.
    Json payload_lines = Json::array();
    for (const auto& l : lines)
        payload_lines.push_back({{"code", l.code}, {"debitPaise", std::to_string(l.debit)}, {"creditPaise", std::to_string(l.credit)}});
    db.run("INSERT INTO books_approvals(org_id, request_type, amount_paise, payload, maker_id, status, created_ms) "
           "VALUES(?,?,?,?,?,'PENDING',?)",
           {org, "MANUAL_JOURNAL", debit, Json{{"narration", narration}, {"lines", payload_lines}}.dump(), maker_id, now_ms});
    // last_insert_rowid() belongs to the connection's latest insert, so no other insert may come
    // between the two statements.
    return db.row("SELECT last_insert_rowid()")->integer(0);
}

// Creates the table first, so an organisation that has never held a journal gets 0 instead of an
// SQL error.
int64_t books_pending_approvals(Database& db, const std::string& org) {
    ensure_approval_schema(db);
    return db.row("SELECT COUNT(*) FROM books_approvals WHERE org_id = ? AND status = 'PENDING'", {org})->integer(0);
}

void add_shop_books_approval_routes(Router& router) {
    router.add("GET", "/api/v1/accounting/approvals", list_approvals);
    router.add("POST", "/api/v1/accounting/approvals", decide_approval);
}

}  // namespace kx::cloud::shop
