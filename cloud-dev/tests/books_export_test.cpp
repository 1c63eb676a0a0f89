// The books' files for the accountant: export jobs in each format with their SHA-256, the day
// book as CSV, and the monthly close with its pack.
#include <map>

#include "secrets.hpp"
#include "service_fixture.hpp"
#include "sync_service.hpp"
#include "zip_reading.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// This India month as a key ("2026-12") and as a GST period ("122026").
std::string month_key() { return sync_iso_time(now_ms() + 19'800'000).substr(0, 7); }
std::string gst_period() { return month_key().substr(5, 2) + month_key().substr(0, 4); }

class BooksExportTest : public CloudTest {
protected:
    httplib::Headers owner() { return shop_headers(kOwnerEmail, kOwnerPassword); }
    httplib::Headers cashier() { return shop_headers(kCashierEmail, kCashierPassword); }

    void udhaar_sale(const std::string& id, const std::string& customer) {
        const json sale = {{"id", id},
                           {"billNumber", "SS/T/" + id},
                           {"invoiceKind", "TAX"},
                           {"paymentMethod", "CREDIT"},
                           {"totalRupees", 120},
                           {"pricingJson", json::object()},
                           {"customerName", customer},
                           {"createdAt", sync_iso_time(now_ms() - 60'000)},
                           {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 120}}})}};
        const Answer a = post("/_test/shop/records", {{"orgId", kShopId}, {"records", {{"sales", {sale}}}}});
        ASSERT_EQ(a.status, 201) << a.body;
    }
    json queue(const json& body) {
        const Answer a = post("/api/v1/exports", body, owner());
        EXPECT_EQ(a.status, 201) << a.body;
        return a.data();
    }
};

TEST_F(BooksExportTest, JobsKeepTheirFileWithItsChecksumInEachFormat) {
    const json parameters = {{"periodKey", month_key()}};
    struct Case {
        const char* type;
        const char* format;
        const char* ending;
        const char* starts;
    };
    for (const Case& c : {Case{"TRIAL_BALANCE", "CSV", ".csv", "\xEF\xBB\xBF" "Code,Account,Type,Debit,Credit\r\n"},
                          Case{"PROFIT_AND_LOSS", "JSON", ".json", "{"},
                          Case{"GROUP_SUMMARY", "XLSX", ".xls", "<html>"},
                          Case{"BALANCE_SHEET", "PDF", ".pdf", "%PDF-"}}) {
        const json job = queue({{"exportType", c.type}, {"format", c.format}, {"parameters", parameters}});
        ASSERT_EQ(job["status"], "COMPLETED") << job.dump();
        const std::string name = job["fileName"];
        EXPECT_TRUE(name.ends_with(std::string(month_key()) + c.ending)) << name;
        const Answer file = get("/api/v1/exports?download=" + job["id"].get<std::string>(), owner());
        ASSERT_EQ(file.status, 200) << c.type;
        EXPECT_TRUE(file.body.starts_with(c.starts)) << c.type << ": " << file.body.substr(0, 40);
        EXPECT_EQ(secrets::sha256_hex(file.body), job["checksum"]) << c.type;
        EXPECT_EQ(job["byteSize"], file.body.size());
        EXPECT_NE(file.header("Content-Disposition").find(name), std::string::npos);
    }
    // The trial balance's JSON carries the statement itself, balanced.
    const json tb = queue({{"exportType", "TRIAL_BALANCE"}, {"format", "JSON"}, {"parameters", parameters}});
    const json body = json::parse(get("/api/v1/exports?download=" + tb["id"].get<std::string>(), owner()).body);
    EXPECT_EQ(body["data"]["balanced"], true);

    // A job the books cannot make fails with its reason; a request out of form is refused.
    const json ledger = queue({{"exportType", "LEDGER"}, {"format", "CSV"}, {"parameters", parameters}});
    EXPECT_EQ(ledger["status"], "FAILED");
    EXPECT_EQ(ledger["errorMessage"], "Give the account code");
    EXPECT_TRUE(ledger["fileName"].is_null());
    EXPECT_EQ(get("/api/v1/exports?download=" + ledger["id"].get<std::string>(), owner()).status, 409);
    EXPECT_EQ(post("/api/v1/exports", {{"exportType", "TRIAL_BALANCE"}, {"format", "DOCX"}}, owner()).status, 400);
    EXPECT_EQ(get("/api/v1/exports?download=nope", owner()).status, 404);

    const Answer list = get("/api/v1/exports", owner());
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.data()[0]["id"], ledger["id"]);
    // Kept for 365 days.
    const auto created = sync_parse_time(list.data()[1]["createdAt"]);
    const auto until = sync_parse_time(list.data()[1]["retentionUntil"]);
    EXPECT_EQ(*until - *created, 365LL * 86'400'000);

    EXPECT_EQ(get("/api/v1/exports", cashier()).status, 403);
    EXPECT_EQ(post("/api/v1/exports", {{"exportType", "TRIAL_BALANCE"}, {"format", "CSV"}}, cashier()).status, 403);
}

TEST_F(BooksExportTest, DayBookCsvKeepsPartyNamesAsText) {
    udhaar_sale("formula-1", "=HYPERLINK(\"http://x\",\"Pay\")");
    const Answer csv = get("/api/v1/books/day-book-export?periodKey=" + month_key(), owner());
    ASSERT_EQ(csv.status, 200) << csv.body;
    EXPECT_NE(csv.header("Content-Type").find("text/csv"), std::string::npos);
    EXPECT_NE(csv.body.find("Date,Voucher,Source,Narration,Account,Account name,Party,Debit,Credit\r\n"), std::string::npos);
    // The party cell cannot run as a formula; the amounts stay numbers.
    EXPECT_NE(csv.body.find(",\"'=HYPERLINK(\"\"http://x\"\",\"\"Pay\"\")\",120.00,0.00\r\n"), std::string::npos) << csv.body;
    EXPECT_EQ(get("/api/v1/books/day-book-export?periodKey=2026-13", owner()).status, 400);
    EXPECT_EQ(get("/api/v1/books/day-book-export?periodKey=" + month_key(), cashier()).status, 403);
}

TEST_F(BooksExportTest, MonthlyCloseWaitsUntilReadyThenLocksAndPacksTheFiles) {
    const auto who = owner();
    // A pushed bill still waiting for the ledger keeps the month open.
    json bill = {{"clientId", "close-1"}, {"invoiceKind", "TAX"}, {"paymentMethod", "CASH"}, {"totalRupees", 40},
                 {"gstRupees", 0}, {"items", json::array({{{"name", "Toor Dal"}, {"qty", 1}, {"priceRupees", 40}}})}};
    ASSERT_EQ(post("/api/v1/sync/push", {{"items", {{{"id", "close-1"}, {"kind", "sale.create"}, {"payload", bill}}}}}, who).status,
              200);
    const json close_body = {{"gstPeriod", gst_period()}, {"freezeGst", true}};
    const Answer early = post("/api/v1/books/monthly-close", close_body, who);
    EXPECT_EQ(early.status, 400) << early.body;
    EXPECT_EQ(early.error()["message"], "This month is not ready to close: 1 document(s) waiting");
    EXPECT_EQ(post("/api/v1/books/monthly-close", {{"gstPeriod", month_key()}}, who).status, 400);

    ASSERT_EQ(post("/api/v1/books/posting-queue", {{"action", "sync-unposted"}}, who).status, 200);
    ASSERT_EQ(get("/api/v1/books/monthly-close?period=" + gst_period(), who).data()["readyForReview"], true);
    EXPECT_EQ(post("/api/v1/books/monthly-close", close_body, cashier()).status, 403);
    const Answer closed = post("/api/v1/books/monthly-close", close_body, who);
    ASSERT_EQ(closed.status, 200) << closed.body;
    const json ids = closed.data()["exportJobIds"];
    ASSERT_EQ(ids.size(), 10u);

    // Closed books take no manual journal, but the shop's bills still post into the month.
    const Answer periods = get("/api/v1/accounting/periods", who);
    for (const auto& p : periods.data())
        if (p["periodKey"] == month_key()) EXPECT_EQ(p["status"], "SOFT_LOCKED");
    const json lines = json::array({{{"code", "CASH"}, {"debitRupees", "5"}}, {{"code", "SALES"}, {"creditRupees", "5"}}});
    EXPECT_EQ(post("/api/v1/books/journals", {{"narration", "Late"}, {"lines", lines}}, who).status, 400);
    udhaar_sale("after-close", "Mehta Traders");
    EXPECT_EQ(get("/api/v1/books/posting-queue", who).data()["failedServerOutbox"], 0);

    // The pack holds each job's file, a SHA256SUMS naming each one's digest, and a manifest.
    std::string list;
    for (const auto& id : ids) list += (list.empty() ? "" : ",") + id.get<std::string>();
    const Answer zip = get("/api/v1/books/ca-pack-zip?jobs=" + list, who);
    ASSERT_EQ(zip.status, 200) << zip.body;
    EXPECT_EQ(zip.header("Content-Type"), "application/zip");
    const auto files = unzip(zip.body);
    ASSERT_EQ(files.size(), 12u);
    const json manifest = json::parse(files.at("manifest.json"));
    std::string sums;
    for (const auto& f : manifest["files"]) {
        const std::string name = f["fileName"];
        ASSERT_TRUE(files.count(name)) << name;
        EXPECT_EQ(secrets::sha256_hex(files.at(name)), f["sha256"]) << name;
        sums += f["sha256"].get<std::string>() + "  " + name + "\n";
    }
    EXPECT_EQ(files.at("SHA256SUMS"), sums);
    EXPECT_TRUE(files.count("day-book-" + month_key() + ".csv"));
    EXPECT_TRUE(files.at("trial-balance-" + month_key() + ".pdf").starts_with("%PDF-"));

    EXPECT_EQ(get("/api/v1/books/ca-pack-zip?jobs=" + list + ",missing", who).status, 404);
    EXPECT_EQ(get("/api/v1/books/ca-pack-zip?jobs=", who).status, 400);
    EXPECT_EQ(get("/api/v1/books/ca-pack-zip?jobs=" + list, cashier()).status, 403);
}

}  // namespace
}  // namespace kx::cloud::testing
