// Files the books hand to the accountant: export jobs of the statements (CSV, JSON, an HTML table
// a spreadsheet opens, PDF), each kept with its SHA-256 for 365 days; the day book as CSV; and
// the monthly close, which checks the month is ready, soft-locks it and freezes its GST
// preparation, and queues the pack of files the accountant downloads as one ZIP.
#include <algorithm>
#include <regex>
#include <set>

#include "books_ledger.hpp"
#include "inventory_csv.hpp"
#include "secrets.hpp"
#include "sync_service.hpp"
#include "table_pdf.hpp"
#include "zip_writer.hpp"

namespace kx::cloud::shop {

namespace {

// Times in this code are milliseconds since the epoch, so the retention can be added straight to
// created_ms.
constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kRetentionMs = 365 * kDayMs;
// Limits the distinct jobs of one ZIP, which is put together in memory. The refusal in ca_pack_zip
// spells the number out in its text.
constexpr size_t kMaxPackJobs = 50;

// The file columns allow NULL because a FAILED job is kept without a file. The key of
// books_month_closes is the organisation and period, so closing a month again replaces its record
// instead of adding a second one.
constexpr const char* kExportSchema = R"SQL(
CREATE TABLE IF NOT EXISTS books_exports(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, export_type TEXT NOT NULL, format TEXT NOT NULL,
  template_id TEXT NOT NULL, status TEXT NOT NULL, file_name TEXT, byte_size INTEGER, checksum TEXT,
  error_message TEXT, parameters TEXT NOT NULL, content TEXT, created_ms INTEGER NOT NULL,
  retention_until_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS books_exports_by_org ON books_exports(org_id, created_ms);
CREATE TABLE IF NOT EXISTS books_month_closes(
  org_id TEXT NOT NULL, period_key TEXT NOT NULL, closed_ms INTEGER NOT NULL, closed_by TEXT NOT NULL,
  gst_frozen INTEGER NOT NULL, job_ids TEXT NOT NULL, PRIMARY KEY(org_id, period_key));
)SQL";

// Handlers that use these tables call this before their first query. It can run on each request
// because the statements skip what already exists; changing a column here therefore does not alter
// a table that is already there.
void ensure_export_schema(Database& db) { db.exec(kExportSchema); }

// A statement laid out as rows of text, the one shape every file format is written from.
struct Table {
    std::string title;
    std::vector<std::string> header;
    // Each row has as many cells as the header; rows that need fewer, such as headings, are filled
    // up with empty strings.
    std::vector<std::vector<std::string>> rows;
    Json data;  // the statement as the reports answer it, for the JSON file
};

// The type is what a request names, the label appears in refusals and the slug begins the file
// name.
struct ReportKind {
    const char* type;
    const char* label;
    const char* slug;
};

// Being listed makes a type known to make_job, but it also needs a branch in table_of.
// PARTY_LEDGER and GST_REGISTER have none, so asking for them gives a FAILED job with a reason
// rather than an "Unknown export type" refusal.
const std::vector<ReportKind> kReportKinds = {
    {"TRIAL_BALANCE", "Trial balance", "trial-balance"},
    {"GROUP_SUMMARY", "Group summary", "group-summary"},
    {"PROFIT_AND_LOSS", "Profit & loss", "profit-and-loss"},
    {"BALANCE_SHEET", "Balance sheet", "balance-sheet"},
    {"DAY_BOOK", "Day book", "day-book"},
    {"LEDGER", "Account ledger", "ledger"},
    {"PARTY_LEDGER", "Party statement", "party-statement"},
    {"PARTY_AGEING", "Party ageing", "party-ageing"},
    {"GST_REGISTER", "GST register", "gst-register"},
};

// The pointer leads into the constant list above and stays valid; null means the type is unknown.
const ReportKind* kind_of(const std::string& type) {
    for (const auto& k : kReportKinds)
        if (type == k.type) return &k;
    return nullptr;
}

// Statements carry paise as decimal strings, which keeps large amounts exact in JSON readers that
// use doubles. Whole numbers are taken as well, and null or another kind counts as 0.
int64_t paise_of(const Json& v) {
    if (v.is_string()) return std::stoll(v.get<std::string>());
    return v.is_number_integer() ? v.get<int64_t>() : 0;
}

std::string rupees(const Json& v) { return books_money_text(paise_of(v)); }
// Anything that is not a string, such as the null party of a journal line, becomes an empty cell.
std::string str(const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The range a job covers: a month by its key (YYYY-MM) or GST period (MMYYYY), else all dates
// up to now; and the label naming it.
struct Range {
    // No start means from the first entry. The end is exclusive: the day book query asks for
    // entry_ms below it.
    std::optional<int64_t> from;
    int64_t to;
    std::string label;
};

Range range_of_parameters(const Json& parameters, int64_t now) {
    // periodKey is tried first and wins when both are given. The label is worked out from the
    // start of the month, so either spelling of December 2026 leads to the same file name.
    for (const char* name : {"periodKey", "gstPeriod"}) {
        const auto text = field_text(parameters, name);
        if (!text || text->empty()) continue;
        auto [from, to] = books_month_bounds(*text);
        return {from, to, books_period_key(from)};
    }
    // The end is exclusive, so one millisecond is added to include an entry stamped at this very
    // moment.
    return {std::nullopt, now + 1, "all-dates"};
}

// Walks the group tree depth first: the group's own line, then its subgroups, then its ledgers.
// Two spaces per level show the nesting, so a ledger in a group at depth 1 is indented by four.
void add_group_rows(Table& t, const Json& group, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    t.rows.push_back({indent + group.value("name", ""), rupees(group["debitPaise"]), rupees(group["creditPaise"])});
    for (const auto& child : group.value("children", Json::array())) add_group_rows(t, child, depth + 1);
    for (const auto& l : group.value("ledgers", Json::array()))
        t.rows.push_back({indent + "  " + l.value("code", "") + " " + l.value("name", ""), rupees(l["debitPaise"]),
                          rupees(l["creditPaise"])});
}

void add_side(Table& t, const char* heading, const Json& lines) {
    t.rows.push_back({heading, "", ""});
    // A line without a label falls back to its name, and one without an amount is written as zero.
    for (const auto& l : lines) t.rows.push_back({"  " + l.value("label", l.value("name", "")), l.value("code", ""),
                                                 rupees(l.contains("amountPaise") ? l["amountPaise"] : Json("0"))});
}

// The day book line by line: each journal's date, voucher, source and narration with every
// account it moved.
Json day_book_lines(Database& db, const std::string& org, std::optional<int64_t> from, int64_t to) {
    Json out = Json::array();
    // The join gives one row per account line, so a journal with three lines appears three times
    // under the same journalId. The rowid comes last in the order, so the lines of a journal keep
    // a stable sequence from one export to the next.
    for (const auto& row : db.rows("SELECT j.id, j.entry_ms, j.source_type, j.narration, l.code, l.party, l.debit_paise, "
                                   "l.credit_paise FROM books_journals j JOIN books_lines l ON l.journal_id = j.id "
                                   "WHERE j.org_id = ? AND j.entry_ms >= ? AND j.entry_ms < ? "
                                   "ORDER BY j.entry_ms, j.id, l.rowid",
                                   {org, from.value_or(INT64_MIN), to}))
        out.push_back({{"journalId", row.text(0)}, {"entryDate", sync_iso_time(row.integer(1))},
                       {"sourceType", row.text(2)}, {"narration", row.text(3)}, {"code", row.text(4)},
                       {"party", row.is_null(5) ? Json() : Json(row.text(5))},
                       {"debitPaise", std::to_string(row.integer(6))}, {"creditPaise", std::to_string(row.integer(7))}});
    return out;
}

// The India calendar day of an ISO instant, "2026-12-17".
std::string india_day(const std::string& iso) {
    // 19,800,000 ms is the 5 h 30 min by which India is ahead of UTC. "2026-12-16T20:00:00Z" is
    // 01:30 on the next day there, so the result is "2026-12-17". A time that cannot be parsed
    // keeps its first ten characters.
    auto ms = sync_parse_time(iso);
    return ms ? sync_iso_time(*ms + 19'800'000).substr(0, 10) : iso.substr(0, 10);
}

Table day_book_table(Database& db, const std::string& org, std::optional<int64_t> from, int64_t to) {
    Table t{"Day book", {"Date", "Voucher", "Source", "Narration", "Account", "Account name", "Party", "Debit", "Credit"}, {}, {}};
    // The rows below are written from this same data, so the JSON file and the other formats
    // describe the same lines.
    t.data = day_book_lines(db, org, from, to);
    for (const auto& l : t.data)
        t.rows.push_back({india_day(str(l["entryDate"])), str(l["journalId"]), str(l["sourceType"]), str(l["narration"]),
                          str(l["code"]), books_account_name(str(l["code"])), str(l["party"]),
                          rupees(l["debitPaise"]), rupees(l["creditPaise"])});
    return t;
}

// Picks the columns for a type and fills them from the ledger's statement, which stays in data for
// the JSON file. Refusals thrown in here are caught by make_job and end up as the reason of a
// FAILED job.
Table table_of(Database& db, const std::string& org, const std::string& type, const Json& parameters, const Range& r) {
    if (type == "TRIAL_BALANCE") {
        Table t{"Trial balance", {"Code", "Account", "Type", "Debit", "Credit"}, {}, books_statement(db, org, "trial-balance", r.from, r.to)};
        for (const auto& row : t.data["rows"])
            t.rows.push_back({str(row["code"]), str(row["name"]), str(row["type"]), rupees(row["debitPaise"]), rupees(row["creditPaise"])});
        // The totals come from the statement and are not added up again here.
        t.rows.push_back({"", "Grand total", "", rupees(t.data["totalDebitPaise"]), rupees(t.data["totalCreditPaise"])});
        return t;
    }
    if (type == "GROUP_SUMMARY") {
        // Reads the same statement as the trial balance, but its groupTree instead of the flat
        // rows, so both reports show the same grand totals.
        Table t{"Group summary", {"Group / Ledger", "Debit", "Credit"}, {}, books_statement(db, org, "trial-balance", r.from, r.to)};
        for (const auto& g : t.data["groupTree"]) add_group_rows(t, g, 0);
        t.rows.push_back({"Grand total", rupees(t.data["totalDebitPaise"]), rupees(t.data["totalCreditPaise"])});
        return t;
    }
    if (type == "PROFIT_AND_LOSS") {
        Table t{"Profit & loss", {"Particulars", "Code", "Amount"}, {}, books_statement(db, org, "pnl", r.from, r.to)};
        const Json& d = t.data;
        // The order follows the two-stage account: the trading sides lead to the gross profit, the
        // profit and loss sides to the net profit.
        add_side(t, "Trading account — Dr", d["trading"]["debitSide"]);
        add_side(t, "Trading account — Cr", d["trading"]["creditSide"]);
        t.rows.push_back({"Gross profit", "", rupees(d["grossProfitPaise"])});
        add_side(t, "P&L — Dr", d["profitLoss"]["debitSide"]);
        add_side(t, "P&L — Cr", d["profitLoss"]["creditSide"]);
        t.rows.push_back({"Net profit", "", rupees(d["netProfitPaise"])});
        return t;
    }
    if (type == "BALANCE_SHEET") {
        // A balance sheet shows the position at a date, so the start of the range is left out and
        // entries from before the month count too.
        Table t{"Balance sheet", {"Particulars", "Code", "Amount"}, {}, books_statement(db, org, "balance-sheet", std::nullopt, r.to)};
        add_side(t, "Equity & Liabilities", t.data["scheduleIII"]["equityAndLiabilities"]);
        add_side(t, "Assets", t.data["scheduleIII"]["assets"]);
        return t;
    }
    if (type == "DAY_BOOK") return day_book_table(db, org, r.from, r.to);
    if (type == "LEDGER") {
        std::string code = field_text(parameters, "accountCode").value_or("");
        // Codes are matched in upper case, so "cash" and "CASH" name one account. Taking the
        // character as unsigned keeps toupper defined for bytes above 127.
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
        if (code.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Give the account code"};
        Table t{"Account ledger · " + code, {"Date", "Narration", "Balance"}, {}, books_statement(db, org, "ledger", r.from, r.to, code)};
        for (const auto& l : t.data["lines"]) t.rows.push_back({india_day(str(l["date"])), str(l["narration"]), rupees(l["balancePaise"])});
        return t;
    }
    if (type == "PARTY_AGEING") {
        // This statement is itself a list, so the loop below runs over data directly and there is
        // no totals row.
        Table t{"Party ageing", {"Party", "Type", "0–30d", "31–60d", "Total"}, {}, books_statement(db, org, "party-ageing", r.from, r.to)};
        for (const auto& i : t.data)
            t.rows.push_back({str(i["partyName"]), str(i["itemType"]), rupees(i["current"]), rupees(i["d30"]), rupees(i["total"])});
        return t;
    }
    // Reached by known types that have no layout above. The label makes the message readable, and
    // the raw type is used if the list does not have it.
    throw ApiFailure{400, "BUSINESS_RULE", std::string(kind_of(type) ? kind_of(type)->label : type.c_str()) +
                                               " cannot be exported from the books yet"};
}

// ---- the file formats ----

std::string csv_of(const Table& t) {
    std::string out = "\xEF\xBB\xBF";  // a byte-order mark, so spreadsheets read ₹ and names as UTF-8
    // Each cell goes through spreadsheet_cell, the header's included, so quoting is decided in one
    // place. Lines end in CRLF, the usual line end of CSV files.
    const auto line = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + spreadsheet_cell(cells[i]);
        out += "\r\n";
    };
    line(t.header);
    for (const auto& row : t.rows) line(row);
    return out;
}

// Looks at each input character once, so the "&" of an entity written here is not escaped again.
// Bytes of multi-byte UTF-8 characters match none of the cases and pass unchanged.
std::string html_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The spreadsheet file: an HTML table, which spreadsheets open as a sheet. Amounts are numbers,
// every other cell text ("@" format), so nothing in it is taken for a formula.
std::string sheet_of(const Table& t, const std::string& heading) {
    // The heading holds the organisation's name, which is free text, so it is escaped in both
    // places.
    std::string out = "<html><head><meta charset=\"utf-8\"><title>" + html_escaped(heading) +
                      "</title></head><body><table border=\"1\"><caption>" + html_escaped(heading) + "</caption><tr>";
    for (const auto& h : t.header) out += "<th>" + html_escaped(h) + "</th>";
    out += "</tr>";
    for (const auto& row : t.rows) {
        out += "<tr>";
        for (const auto& cell : row)
            out += table_amount_text(cell) ? "<td style=\"mso-number-format:'0.00'\">" + cell + "</td>"
                                     : "<td style=\"mso-number-format:'\\@'\">" + html_escaped(cell) + "</td>";
        out += "</tr>";
    }
    return out + "</table></body></html>\n";
}

// The A4 PDF of a statement: the heading, then the table with its header repeated on each page.
std::string pdf_of(const Table& t, const std::string& heading) { return table_pdf(heading, t.header, t.rows); }

// What is known about an export apart from its content, so listing jobs does not load the files.
struct Job {
    std::string id, type, format, template_id, status, file_name, checksum, error;
    int64_t byte_size = 0, created_ms = 0, retention_until_ms = 0;
};

Json job_json(const Job& j) {
    // Empty strings stand for "not set" inside Job and leave as null. The size is tied to the
    // status instead, because 0 would look like a real size.
    const auto or_null = [](const std::string& s) { return s.empty() ? Json() : Json(s); };
    return {{"id", j.id},
            {"exportType", j.type},
            {"format", j.format},
            {"templateId", j.template_id},
            {"status", j.status},
            {"fileName", or_null(j.file_name)},
            {"byteSize", j.status == "COMPLETED" ? Json(j.byte_size) : Json()},
            {"checksum", or_null(j.checksum)},
            {"errorMessage", or_null(j.error)},
            {"createdAt", sync_iso_time(j.created_ms)},
            {"retentionUntil", sync_iso_time(j.retention_until_ms)}};
}

// Reads by position in the order of kJobColumns; the two must change together.
Job job_of(const Row& row) {
    Job j;
    j.id = row.text(0);
    j.type = row.text(1);
    j.format = row.text(2);
    j.template_id = row.text(3);
    j.status = row.text(4);
    j.file_name = row.text(5);
    j.byte_size = row.integer(6);
    j.checksum = row.text(7);
    j.error = row.text(8);
    j.created_ms = row.integer(9);
    j.retention_until_ms = row.integer(10);
    return j;
}

// kept_file adds content behind these eleven columns and reads it at position 11, so a column
// added here moves that index as well.
constexpr const char* kJobColumns =
    "id, export_type, format, template_id, status, file_name, byte_size, checksum, error_message, created_ms, "
    "retention_until_ms";

std::string org_name(Database& db, const std::string& org) {
    auto row = db.row("SELECT name FROM organizations WHERE id = ?", {org});
    return row ? row->text(0) : std::string();
}

// Makes one export job at once and keeps it: COMPLETED with its file and SHA-256, or FAILED
// with the reason.
Job make_job(Database& db, const std::string& org, const std::string& type, const std::string& format,
             const std::string& template_id, const Json& parameters, int64_t now) {
    // Type, format, template and period are checked before the try block, so a bad request is
    // refused and leaves no row. Only a failure while the statement is being built is kept as a
    // job.
    const ReportKind* kind = kind_of(type);
    if (!kind) throw ApiFailure{400, "VALIDATION_ERROR", "Unknown export type"};
    static const std::set<std::string> formats = {"PDF", "CSV", "XLSX", "JSON"};
    if (!formats.count(format)) throw ApiFailure{400, "VALIDATION_ERROR", "format must be PDF, CSV, XLSX or JSON"};
    if (template_id != "STANDARD" && template_id != "CA_PACKAGE")
        throw ApiFailure{400, "VALIDATION_ERROR", "templateId must be STANDARD or CA_PACKAGE"};
    const Range range = range_of_parameters(parameters, now);
    Job job;
    job.id = secrets::random_uuid();
    job.type = type;
    job.format = format;
    job.template_id = template_id;
    job.created_ms = now;
    job.retention_until_ms = now + kRetentionMs;
    std::string content;
    try {
        const Table t = table_of(db, org, type, parameters, range);
        const std::string heading = org_name(db, org) + " — " + t.title + " · " +
                                    (range.from ? range.label : std::string("all dates"));
        std::string ext;
        if (format == "CSV") {
            content = csv_of(t);
            ext = "csv";
        } else if (format == "JSON") {
            content = Json{{"title", t.title}, {"exportType", type}, {"period", range.label},
                           {"generatedAt", sync_iso_time(now)}, {"header", t.header}, {"rows", t.rows}, {"data", t.data}}
                          .dump(2);
            ext = "json";
        } else if (format == "XLSX") {
            content = sheet_of(t, heading);
            ext = "xls";  // an HTML table: spreadsheets open it under this name, not under .xlsx
        } else {
            content = pdf_of(t, heading);
            ext = "pdf";
        }
        job.status = "COMPLETED";
        // The label gives names such as "trial-balance-2026-12.csv" or
        // "trial-balance-all-dates.pdf". ca_pack_zip relies on the dot before the extension when
        // it numbers equal names.
        job.file_name = std::string(kind->slug) + "-" + range.label + "." + ext;
        job.byte_size = static_cast<int64_t>(content.size());
        // Taken over the bytes that are stored and later downloaded, so the file can be checked
        // against it.
        job.checksum = secrets::sha256_hex(content);
    } catch (const ApiFailure& failure) {
        // A refusal below 500, such as a missing account code, describes the request and is kept
        // as the job's reason. A 500 or above, or another kind of exception, goes on to the caller
        // and no row is written.
        if (failure.status >= 500) throw;
        job.status = "FAILED";
        job.error = failure.message;
    }
    // File name, checksum, error and content are stored as NULL when they do not apply. The
    // parameters are kept with the job to show what was asked for.
    db.run("INSERT INTO books_exports(id, org_id, export_type, format, template_id, status, file_name, byte_size, "
           "checksum, error_message, parameters, content, created_ms, retention_until_ms) "
           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {job.id, org, type, format, template_id, job.status,
            job.file_name.empty() ? Arg(std::nullopt) : Arg(job.file_name), job.byte_size,
            job.checksum.empty() ? Arg(std::nullopt) : Arg(job.checksum), job.error.empty() ? Arg(std::nullopt) : Arg(job.error),
            parameters.dump(), job.status == "COMPLETED" ? Arg(content) : Arg(std::nullopt), now, job.retention_until_ms});
    return job;
}

// A kept file of the organisation's, or the refusal saying why it cannot be had.
std::pair<Job, std::string> kept_file(Database& db, const std::string& org, const std::string& id, int64_t now) {
    // The organisation is part of the condition, so the id of another organisation's job is
    // answered as not found.
    auto row = db.row(std::string("SELECT ") + kJobColumns + ", content FROM books_exports WHERE org_id = ? AND id = ?", {org, id});
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Export job not found"};
    Job job = job_of(*row);
    if (job.status != "COMPLETED") throw ApiFailure{409, "BUSINESS_RULE", "Export job " + id + " has no file"};
    // The test includes equality, so a file is refused from the exact millisecond its retention
    // ends. The row itself is left in place.
    if (job.retention_until_ms <= now) throw ApiFailure{410, "GONE", "This export is past its retention"};
    return {job, row->text(11)};
}

Reply file_reply(std::string body, const std::string& type, const std::string& name) {
    Reply reply;
    reply.body = std::move(body);
    reply.content_type = type;
    reply.header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    // Tells browsers and proxies not to keep a copy of the books.
    reply.header("Cache-Control", "no-store");
    return reply;
}

// XLSX answers with the older Excel type because its content is an HTML table named .xls. PDF
// needs no test of its own, as make_job stores only these four formats.
std::string content_type_of(const std::string& format) {
    if (format == "CSV") return "text/csv; charset=utf-8";
    if (format == "JSON") return "application/json; charset=utf-8";
    if (format == "XLSX") return "application/vnd.ms-excel; charset=utf-8";
    return "application/pdf";
}

// ---- routes ----

Reply exports(Call& call) {
    const ShopCaller caller = books_caller(call, Need::ReportExport);
    Database& db = call.db();
    ensure_export_schema(db);
    const std::string& org = caller.org.org_id;
    // One route serves two uses: with "download" it sends that job's file, without it the list of
    // the latest 50 jobs.
    if (auto id = param(call, "download")) {
        auto [job, content] = kept_file(db, org, *id, call.service.now_ms());
        return file_reply(std::move(content), content_type_of(job.format), job.file_name);
    }
    Json out = Json::array();
    // The rowid settles the order among jobs with one created_ms, as the files of a monthly close
    // have.
    for (const auto& row : db.rows(std::string("SELECT ") + kJobColumns +
                                       " FROM books_exports WHERE org_id = ? ORDER BY created_ms DESC, rowid DESC LIMIT 50",
                                   {org}))
        out.push_back(job_json(job_of(row)));
    return Reply::data(out);
}

Reply queue_export(Call& call) {
    const ShopCaller caller = books_caller(call, Need::ReportExport);
    Database& db = call.db();
    ensure_export_schema(db);
    const Json& body = call.body();
    // Parameters that are missing or not an object become an empty one, which range_of_parameters
    // reads as all dates.
    const Json& parameters = member(body, "parameters");
    const Job job = make_job(db, caller.org.org_id, field_text(body, "exportType").value_or(""),
                             field_text(body, "format").value_or(""), field_text(body, "templateId").value_or("STANDARD"),
                             parameters.is_object() ? parameters : Json::object(), call.service.now_ms());
    // The answer is 201 for a FAILED job too, since the job was made and kept; the caller has to
    // look at its status.
    return Reply::data(job_json(job), 201);
}

Reply day_book_export(Call& call) {
    const ShopCaller caller = books_caller(call, Need::ReportExport);
    const std::string key = param(call, "periodKey").value_or("");
    static const std::regex form("^\\d{4}-(0[1-9]|1[0-2])$");
    // The form is checked before the bounds are worked out, so "2026-13" or "122026" gets a clear
    // refusal. The key also goes into the file name below, which this check limits to digits and a
    // dash.
    if (!std::regex_match(key, form)) throw ApiFailure{400, "VALIDATION_ERROR", "periodKey must be YYYY-MM"};
    auto [from, to] = books_month_bounds(key);
    // Built and sent directly: no job row is written, so this file does not show in the export
    // list and has no stored checksum.
    return file_reply(csv_of(day_book_table(call.db(), caller.org.org_id, from, to)), "text/csv; charset=utf-8",
                      "day-book-" + key + ".csv");
}

// The files of the accountant's pack, each in the standard form they know.
const std::vector<std::pair<const char*, const char*>> kPackFiles = {
    {"TRIAL_BALANCE", "CSV"}, {"GROUP_SUMMARY", "CSV"}, {"PROFIT_AND_LOSS", "CSV"}, {"BALANCE_SHEET", "CSV"},
    {"DAY_BOOK", "CSV"},      {"PARTY_AGEING", "CSV"},  {"TRIAL_BALANCE", "PDF"},   {"PROFIT_AND_LOSS", "PDF"},
    {"BALANCE_SHEET", "PDF"}, {"DAY_BOOK", "JSON"},
};

Reply close_month(Call& call) {
    const ShopCaller caller = books_caller(call, Need::ReportExport);
    Database& db = call.db();
    ensure_export_schema(db);
    const std::string& org = caller.org.org_id;
    const Json& body = call.body();
    const std::string period = field_text(body, "gstPeriod").value_or("");
    static const std::regex six("^(0[1-9]|1[0-2])\\d{4}$");
    // This route takes the GST form only, "122026" for December 2026; "2026-12" is refused here.
    if (!std::regex_match(period, six)) throw ApiFailure{400, "VALIDATION_ERROR", "gstPeriod must be MMYYYY"};
    auto [from, to] = books_month_bounds(period);
    const int64_t now = call.service.now_ms();
    // Refuses only a month that starts in the future. Whether the current month may be closed is
    // left to the readiness steps below.
    if (from > now) throw ApiFailure{400, "BUSINESS_RULE", "This month has not started yet"};
    const Json state = books_close_state(db, org, from, to);
    if (!state["readyForReview"].get<bool>()) {
        std::string reason = "This month is not ready to close";
        // Only the first unfinished step is named, by its detail if it has one and otherwise by
        // its label, so the user deals with one thing at a time.
        for (const auto& step : state["steps"])
            if (step["status"] != "done") {
                reason += ": " + step.value("detail", step.value("label", ""));
                break;
            }
        throw ApiFailure{400, "BUSINESS_RULE", reason};
    }
    const std::string key = books_period_key(from);
    // Only a JSON true switches this on; a missing value, a 1 or the string "true" counts as
    // false.
    const bool freeze = member(body, "freezeGst") == true;
    Json ids = Json::array();
    {
        // The lock, the jobs and the record of the close are committed together. If a job throws,
        // the month is not left locked without its pack.
        Transaction tx(db);
        // Closed books take no more manual journals (shop bills still post, as a soft lock lets
        // them); a hard lock already there stays.
        if (books_period_status(db, org, key) == "OPEN")
            db.run("INSERT OR REPLACE INTO books_periods(org_id, period_key, status) VALUES(?,?,'SOFT_LOCKED')", {org, key});
        // Both spellings name the same month. The period key is the one range_of_parameters picks,
        // and both are stored with each job.
        const Json parameters = {{"gstPeriod", period}, {"periodKey", key}};
        // The ids are collected whatever the status, so a FAILED job is listed too. ca_pack_zip
        // refuses such an id, so the status should be checked before packing.
        for (const auto& [type, format] : kPackFiles)
            ids.push_back(make_job(db, org, type, format, "CA_PACKAGE", parameters, now).id);
        // Closing again overwrites the time, the person and the job ids. The jobs of the earlier
        // close stay in books_exports until something else removes them.
        db.run("INSERT OR REPLACE INTO books_month_closes(org_id, period_key, closed_ms, closed_by, gst_frozen, job_ids) "
               "VALUES(?,?,?,?,?,?)",
               {org, key, now, caller.org.who.user_id, freeze, ids.dump()});
        tx.commit();
    }
    return Reply::data({{"periodKey", key}, {"gstFrozen", freeze}, {"exportJobIds", ids}});
}

Reply ca_pack_zip(Call& call) {
    const ShopCaller caller = books_caller(call, Need::ReportExport);
    Database& db = call.db();
    ensure_export_schema(db);
    const std::string& org = caller.org.org_id;
    std::vector<std::string> ids;
    const std::string list = param(call, "jobs").value_or("");
    // Splits at commas and trims spaces: "a, b,a" gives a and b. Without a further comma the end
    // of the text is used, and start then moves past it, which ends the loop.
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string id = list.substr(start, comma - start);
        id.erase(0, id.find_first_not_of(' '));
        id.erase(id.find_last_not_of(' ') + 1);
        // Repeated ids are dropped while the order of the request is kept, so the limit below
        // counts distinct jobs.
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        start = comma + 1;
    }
    if (ids.empty()) throw ApiFailure{400, "VALIDATION_ERROR", "Name the export jobs to pack"};
    if (ids.size() > kMaxPackJobs) throw ApiFailure{400, "VALIDATION_ERROR", "At most 50 files fit in one pack"};

    ZipWriter zip;
    std::set<std::string> names;
    Json files = Json::array();
    std::string sums;
    const int64_t now = call.service.now_ms();
    for (const auto& id : ids) {
        // A job that is missing, failed or expired throws here and ends the whole request, so the
        // accountant does not get a pack with silent gaps.
        auto [job, content] = kept_file(db, org, id, now);
        // Two jobs may carry one file name; the later one is numbered rather than overwriting.
        std::string name = job.file_name;
        // A second "day-book-2026-12.csv" becomes "day-book-2026-12-2.csv" and a third ends in
        // "-3.csv". Each try starts from the original name, so the suffixes do not pile up.
        for (int n = 2; names.count(name); ++n) {
            const auto dot = job.file_name.rfind('.');
            name = job.file_name.substr(0, dot) + "-" + std::to_string(n) + job.file_name.substr(dot);
        }
        names.insert(name);
        // Checksum, two spaces and name is the form "sha256sum -c" reads. The line is written
        // after the renaming, so it names the file as it is in the ZIP.
        sums += job.checksum + "  " + name + "\n";
        files.push_back({{"fileName", name}, {"jobId", job.id}, {"exportType", job.type}, {"format", job.format},
                         {"byteSize", job.byte_size}, {"sha256", job.checksum}});
        // The content is moved to avoid a copy, so nothing after this line may read it.
        zip.add(name, std::move(content));
    }
    // Added last because the list is complete only after the loop. It covers the job files, not
    // itself or the manifest.
    zip.add("SHA256SUMS", sums);
    zip.add("manifest.json", Json{{"organizationName", org_name(db, org)}, {"generatedAt", sync_iso_time(now)}, {"files", files}}
                                 .dump(2));
    return file_reply(zip.finish(), "application/zip", "ca-pack.zip");
}

}  // namespace

// Expects the title in the first row, the column names in the second and the data after them. With
// fewer than two rows the table stays empty. The PDF prints the given heading; pdf_of does not use
// the title.
std::string books_table_pdf(const std::vector<std::vector<std::string>>& rows, const std::string& heading) {
    Table t;
    if (rows.size() > 1) {
        t.title = rows[0].empty() ? "" : rows[0][0];
        t.header = rows[1];
        t.rows.assign(rows.begin() + 2, rows.end());
    }
    return pdf_of(t, heading);
}

// Each of these handlers starts with books_caller and Need::ReportExport, so one permission
// governs them all; a new route here needs the same first step.
void add_books_export_routes(Router& router) {
    router.add("GET", "/api/v1/exports", exports);
    router.add("POST", "/api/v1/exports", queue_export);
    router.add("GET", "/api/v1/books/day-book-export", day_book_export);
    router.add("POST", "/api/v1/books/monthly-close", close_month);
    router.add("GET", "/api/v1/books/ca-pack-zip", ca_pack_zip);
}

}  // namespace kx::cloud::shop
