/*
 * Checks the shop's expense routes end to end: single expenses, monthly recurring rules, the
 * months those rules produce, and the profit report that expenses feed. A typical test sets the
 * service's clock, creates a rent rule, then reads the overview, because months are made when it
 * is read. Paying a month posts an expense and reopening removes it, so results are compared
 * across the overview, the expense list and the profit figures. The helpers share owner_, which
 * clock_at replaces, so the clock has to be set before the requests that rely on it.
 */
#include <ctime>

#include "service_fixture.hpp"

namespace kx::cloud::testing {
namespace {

using nlohmann::json;

constexpr const char* kExpenses = "/api/v1/shop/expenses";
constexpr const char* kRecurring = "/api/v1/shop/expenses/recurring";
constexpr const char* kActions = "/api/v1/shop/expenses/recurring/occurrences";

// Seconds since the epoch of a UTC time "YYYY-MM-DDTHH:MM".
int64_t utc(const std::string& text) {
    // The zeroed struct supplies what the format does not name, such as the seconds.
    std::tm tm{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M", &tm);
    // timegm reads the fields as UTC; mktime would shift the result by the zone of the machine
    // running the test.
    return timegm(&tm);
}

// Helpers that return a value check with EXPECT, since a fatal ASSERT needs a void function; after
// a failed request they still return and the test goes on.
class ExpenseRoutesTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        owner_ = shop_headers(kOwnerEmail, kOwnerPassword);
    }
    // Moves the service's clock to a UTC time, and signs in again at that time.
    void clock_at(const std::string& when) {
        // The offset is measured from the real clock, so a second call moves to its own time and
        // does not add to the first.
        put_settings({{"clockOffsetSec", utc(when) - std::time(nullptr)}});
        // Headers from before the jump belong to a session that can be months old by the new
        // clock.
        owner_ = shop_headers(kOwnerEmail, kOwnerPassword);
    }
    // Finds the id by name. A missing name records a failure and gives an empty id.
    std::string category(const std::string& name) {
        const Answer a = get("/api/v1/shop/expenses/categories", owner_);
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& c : a.data())
            if (c["name"] == name) return c["id"];
        ADD_FAILURE() << name << " not among " << a.body;
        return "";
    }
    json overview() {
        const Answer a = get(kRecurring, owner_);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
    // The rule's months, oldest first, as "dueDate status urgency".
    std::vector<std::string> months(const std::string& rule_id) {
        const json o = overview();
        std::vector<std::pair<std::string, std::string>> found;
        for (const char* list : {"pending", "upcoming", "history"})
            for (const auto& m : o[list])
                if (m["ruleId"] == rule_id)
                    found.push_back({m["dueDate"], m["dueDate"].get<std::string>() + " " + m["status"].get<std::string>() + " " +
                                                       m["urgency"].get<std::string>()});
        // Dates written year first sort as text in calendar order, which merges the three lists
        // into one timeline.
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }
    // The rent is 25000 rupees, read back as 2500000 paise. The rule has no end date, and reminder
    // is how many days ahead of the due date a month counts as due-soon.
    std::string rent_rule(int due_day, const std::string& start, int reminder = 3) {
        const Answer a = post(kRecurring,
                              {{"name", "Shop Rent"}, {"categoryId", category("Rent")}, {"monthlyAmountRupees", 25000},
                               {"dueDay", due_day}, {"startDate", start}, {"endDate", nullptr},
                               {"reminderDaysBefore", reminder}, {"paymentMethod", "BANK"}, {"notes", ""}},
                              owner_);
        EXPECT_EQ(a.status, 201) << a.body;
        return a.data().value("id", "");
    }
    // The months of one rule in one list of the overview.
    static json of_rule(const json& list, const std::string& rule_id) {
        json out = json::array();
        for (const auto& m : list)
            if (m["ruleId"] == rule_id) out.push_back(m);
        return out;
    }
    // For rule r1 and period 2027-01 this gives occ-r1-2027-01. The period names the month without
    // a day, so the due day is no part of the id.
    std::string month_id(const std::string& rule_id, const std::string& period) { return "occ-" + rule_id + "-" + period; }
    // Amounts in the answer are strings of paise, so callers convert them with std::stoll before
    // doing sums.
    json profit(const std::string& from, const std::string& to) {
        const Answer a = get("/api/v1/shop/profit?from=" + from + "&to=" + to, owner_);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
    json expenses(const std::string& query) {
        const Answer a = get(std::string(kExpenses) + "?" + query, owner_);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data();
    }
    httplib::Headers owner_;
};

TEST_F(ExpenseRoutesTest, MonthsFallBackToTheLastDayAndAreMadeOnceWhenRead) {
    clock_at("2027-02-27T06:00");
    const std::string rule = rent_rule(31, "2027-01-01");
    // Today is 27 February in India too. January's date has passed, 28 February is one day off and
    // inside the three-day reminder, and 31 March is beyond it. Months are made up to the one
    // after the current month.
    EXPECT_EQ(months(rule), (std::vector<std::string>{"2027-01-31 PENDING overdue", "2027-02-28 UPCOMING due-soon",
                                                      "2027-03-31 UPCOMING upcoming"}));
    // The demo shop's own bills are overdue too; the counts hold January and February as well.
    const json totals = overview()["totals"];
    EXPECT_GE(totals["overdueCount"].get<int>(), 1);
    EXPECT_GE(totals["dueSoonCount"].get<int>(), 1);

    // The PC was off until May: March and April wait too, each once however often it is read.
    clock_at("2027-05-02T06:00");
    // A read whose answer is dropped: if reading made months again, the list below would hold
    // duplicates.
    overview();
    EXPECT_EQ(months(rule), (std::vector<std::string>{"2027-01-31 PENDING overdue", "2027-02-28 PENDING overdue",
                                                      "2027-03-31 PENDING overdue", "2027-04-30 PENDING overdue",
                                                      "2027-05-31 UPCOMING upcoming", "2027-06-30 UPCOMING upcoming"}));

    clock_at("2028-02-10T06:00");
    // A rule of its own with no reminder days: 2028 is a leap year, so day 31 falls back to 29
    // February.
    const std::string leap = rent_rule(31, "2028-02-01", 0);
    EXPECT_EQ(months(leap).front(), "2028-02-29 UPCOMING upcoming");
}

TEST_F(ExpenseRoutesTest, DueTodayIsTheIndianCalendarDay) {
    // 00:30 in India on 5 March is still 4 March in UTC.
    clock_at("2027-03-04T19:00");
    const std::string rule = rent_rule(5, "2027-03-01");
    // Counted by the UTC day, 5 March would be tomorrow and the month still UPCOMING and due-soon.
    EXPECT_EQ(months(rule).front(), "2027-03-05 PENDING due-today");
    // No expenseDate is sent, so the service fills in its own today, which has to be the Indian
    // date as well.
    const Answer a = post(kExpenses, {{"categoryId", category("Packaging")}, {"title", "Bags"}, {"amountRupees", 40}}, owner_);
    ASSERT_EQ(a.status, 201) << a.body;
    EXPECT_EQ(a.data()["expenseDate"], "2027-03-05");
    EXPECT_EQ(expenses("from=2027-03-05&to=2027-03-05")["items"].size(), 1u);
}

TEST_F(ExpenseRoutesTest, PayingPostsOneExpenseAndReopeningTakesItBack) {
    clock_at("2027-02-27T06:00");
    const std::string rule = rent_rule(31, "2027-01-01");
    // The shop may already have expenses in the range, so later figures are compared with this
    // one.
    const int64_t before = std::stoll(profit("2027-02-01", "2027-02-27")["expensePaise"].get<std::string>());
    // January's rent is paid on 27 February: the expense title names January, but the amount
    // counts in February, on the date paid. With no amount sent, the full 25000 rupees is taken.
    const json pay = {{"occurrenceId", month_id(rule, "2027-01")}, {"action", "pay"}, {"paymentMethod", "BANK"},
                      {"paidAt", "2027-02-27"}, {"notes", ""}};
    const Answer paid = post(kActions, pay, owner_);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(paid.data()["status"], "PAID");
    EXPECT_EQ(paid.data()["paidAmountPaise"], "2500000");

    const json listed = expenses("from=2027-02-27&to=2027-02-27")["items"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["title"], "Shop Rent — January 2027");
    EXPECT_EQ(listed[0]["category"]["name"], "Rent");
    EXPECT_EQ(listed[0]["amountPaise"], "2500000");
    const json report = profit("2027-02-01", "2027-02-27");
    EXPECT_EQ(std::stoll(report["expensePaise"].get<std::string>()), before + 2500000);
    EXPECT_EQ(std::stoll(report["netProfitPaise"].get<std::string>()),
              std::stoll(report["grossProfitPaise"].get<std::string>()) - before - 2500000);
    EXPECT_EQ(report["expensesByCategory"][0]["name"], "Rent");

    const Answer again = post(kActions, pay, owner_);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.error()["message"], "This month is already paid — reopen it first");

    const Answer reopened = post(kActions, {{"occurrenceId", month_id(rule, "2027-01")}, {"action", "reopen"}}, owner_);
    ASSERT_EQ(reopened.status, 200) << reopened.body;
    EXPECT_EQ(reopened.data()["status"], "PENDING");
    EXPECT_TRUE(expenses("from=2027-02-27&to=2027-02-27")["items"].empty());
    EXPECT_EQ(std::stoll(profit("2027-02-01", "2027-02-27")["expensePaise"].get<std::string>()), before);

    // A part payment is recorded as paid; a skipped month is history too.
    const Answer part = post(kActions, {{"occurrenceId", month_id(rule, "2027-01")}, {"action", "pay"},
                                        {"paidAmountRupees", 12000.5}, {"paidAt", "2027-02-27"}}, owner_);
    EXPECT_EQ(part.data()["paidAmountPaise"], "1200050");
    // February is due on the 28th, so this skips a month whose date has not come yet.
    ASSERT_EQ(post(kActions, {{"occurrenceId", month_id(rule, "2027-02")}, {"action", "skip"}}, owner_).status, 200);
    EXPECT_EQ(of_rule(overview()["history"], rule).size(), 2u);
    EXPECT_EQ(post(kActions, {{"occurrenceId", "occ-none"}, {"action", "pay"}}, owner_).status, 404);
}

TEST_F(ExpenseRoutesTest, PausedEditedAndRemovedRules) {
    clock_at("2027-02-27T06:00");
    const std::string rule = rent_rule(31, "2027-01-01");
    ASSERT_EQ(post(kActions, {{"occurrenceId", month_id(rule, "2027-01")}, {"action", "pay"}}, owner_).status, 200);
    // An edit re-dates and re-prices the unpaid months only.
    const Answer edited = send("PATCH", std::string(kRecurring) + "/" + rule, json{{"monthlyAmountRupees", 26000}, {"dueDay", 10}}, owner_);
    ASSERT_EQ(edited.status, 200) << edited.body;
    const json o = overview();
    EXPECT_EQ(of_rule(o["history"], rule)[0]["paidAmountPaise"], "2500000");
    EXPECT_EQ(of_rule(o["history"], rule)[0]["dueDate"], "2027-01-31");
    // February's due date moves from the 28th to the 10th, which has already passed on the 27th,
    // so the month goes from upcoming to pending. January was paid first and keeps its date and
    // amount.
    EXPECT_EQ(of_rule(o["pending"], rule)[0]["dueDate"], "2027-02-10");
    EXPECT_EQ(of_rule(o["pending"], rule)[0]["amountPaise"], "2600000");

    // Paused through April: no months are made for March to May once it resumes in May.
    ASSERT_EQ(send("PATCH", std::string(kRecurring) + "/" + rule, json{{"isActive", false}}, owner_).status, 200);
    clock_at("2027-05-02T06:00");
    EXPECT_EQ(months(rule).size(), 3u);  // January (paid), February and March from before the pause
    ASSERT_EQ(send("PATCH", std::string(kRecurring) + "/" + rule, json{{"isActive", true}}, owner_).status, 200);
    // With the clock in May the resumed rule is filled up to June, one month ahead, on its new due
    // day of 10.
    EXPECT_EQ(months(rule).back(), "2027-06-10 UPCOMING upcoming");
    EXPECT_EQ(months(rule).size(), 5u);  // + May and June; no April

    // Removing drops the unpaid months and keeps the paid one.
    ASSERT_EQ(send("DELETE", std::string(kRecurring) + "/" + rule, std::nullopt, owner_).status, 200);
    const json after = overview();
    EXPECT_TRUE(of_rule(after["pending"], rule).empty());
    EXPECT_TRUE(of_rule(after["upcoming"], rule).empty());
    ASSERT_EQ(of_rule(after["history"], rule).size(), 1u);
    // The paid month still gives the rule's name after the rule itself is gone.
    EXPECT_EQ(of_rule(after["history"], rule)[0]["name"], "Shop Rent");
    const Answer gone = send("DELETE", std::string(kRecurring) + "/" + rule, std::nullopt, owner_);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.error()["message"], "Recurring expense not found");
}

TEST_F(ExpenseRoutesTest, RequestsAreChecked) {
    const std::string rent = category("Rent");
    struct Case {
        const char* path;
        json body;
        const char* message;
    };
    // Each row breaks one field and leaves the others acceptable, so the expected message can come
    // from that field alone. A title or name of spaces counts as empty.
    const std::vector<Case> cases = {
        {kExpenses, {{"categoryId", rent}, {"title", "Rent"}, {"amountRupees", 0}}, "Enter a valid amount"},
        {kExpenses, {{"categoryId", rent}, {"title", "Rent"}, {"amountRupees", "abc"}}, "Enter a valid amount"},
        {kExpenses, {{"categoryId", rent}, {"title", " "}, {"amountRupees", 5}}, "Enter expense title"},
        {kExpenses, {{"categoryId", "nope"}, {"title", "Rent"}, {"amountRupees", 5}}, "Select a category"},
        {kRecurring, {{"name", ""}, {"categoryId", rent}, {"monthlyAmountRupees", 5}}, "Give this expense a name, e.g. Shop Rent"},
        {kRecurring, {{"name", "Rent"}, {"categoryId", "nope"}, {"monthlyAmountRupees", 5}}, "Pick a category"},
        {kRecurring, {{"name", "Rent"}, {"categoryId", rent}, {"monthlyAmountRupees", 0}}, "Enter a valid amount"},
        {kRecurring, {{"name", "Rent"}, {"categoryId", rent}, {"monthlyAmountRupees", 5}, {"dueDay", 32}}, "Due day must be between 1 and 31"},
        {"/api/v1/shop/expenses/categories", {{"name", "  "}}, "Category name is required"},
    };
    for (const auto& c : cases) {
        const Answer a = post(c.path, c.body, owner_);
        EXPECT_EQ(a.status, 400) << c.body.dump();
        EXPECT_EQ(a.error()["message"], c.message) << c.body.dump();
    }
    // A blank due day is the 1st, a blank reminder none; money rounds half up to the paisa.
    const Answer rule = post(kRecurring, {{"name", "Water"}, {"categoryId", category("Utilities")}, {"monthlyAmountRupees", "10.005"},
                                          {"dueDay", ""}, {"reminderDaysBefore", nullptr}}, owner_);
    ASSERT_EQ(rule.status, 201) << rule.body;
    EXPECT_EQ(rule.data()["dueDay"], 1);
    EXPECT_EQ(rule.data()["reminderDaysBefore"], 0);
    // 10.005 rupees is 1000.5 paise, which rounds up to 1001.
    EXPECT_EQ(rule.data()["monthlyAmountPaise"], "1001");
    // Writes are the manager's; the cashier may not record them.
    const auto cashier = shop_headers(kCashierEmail, kCashierPassword);
    EXPECT_EQ(post(kExpenses, {{"categoryId", rent}, {"title", "Rent"}, {"amountRupees", 5}}, cashier).status, 403);
    EXPECT_EQ(post(kRecurring, {{"name", "Rent"}, {"categoryId", rent}, {"monthlyAmountRupees", 5}}, cashier).status, 403);
}

TEST_F(ExpenseRoutesTest, LikelyRepeatsAreRefusedButARetryIsAppliedOnce) {
    const std::string bags = category("Packaging");
    const json expense = {{"categoryId", bags}, {"title", "Carry bags"}, {"amountRupees", 450}, {"expenseDate", "2026-05-10"},
                          {"expenseType", "DAILY"}, {"clientId", "exp-client-1"}};
    ASSERT_EQ(post(kExpenses, expense, owner_).status, 201);
    // The same request sent again (a lost answer) is answered as stored.
    const Answer retry = post(kExpenses, expense, owner_);
    // The matching clientId is what tells a retry from a duplicate: it gets 201 again, though
    // nothing more is stored.
    EXPECT_EQ(retry.status, 201) << retry.body;
    json repeat = expense;
    repeat.erase("clientId");
    // With no clientId, an expense of the same category, date and amount is refused even though
    // the title differs in case. One rupee more makes it a different expense.
    repeat["title"] = "CARRY BAGS";
    const Answer refused = post(kExpenses, repeat, owner_);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.error()["code"], "DUPLICATE_EXPENSE");
    repeat["amountRupees"] = 451;
    EXPECT_EQ(post(kExpenses, repeat, owner_).status, 201);
    // Two items, of 450 and 451 rupees: the retry and the refused request added none.
    EXPECT_EQ(expenses("from=2026-05-10&to=2026-05-10&q=carry")["items"].size(), 2u);

    // One recorded on a device and pushed names its sender, whatever the device wrote.
    json pushed = {{"categoryId", bags}, {"title", "Twine"}, {"amountRupees", "35"}, {"expenseDate", "2026-05-10"},
                   {"createdBy", {{"name", "Someone else"}}}};
    const Answer push = post("/api/v1/sync/push", {{"items", {{{"id", "exp-device-1"}, {"kind", "expense.create"}, {"payload", pushed}}}}},
                             owner_);
    ASSERT_EQ(push.status, 200) << push.body;
    const json twine = expenses("from=2026-05-10&to=2026-05-10&q=twine")["items"];
    ASSERT_EQ(twine.size(), 1u);
    // The name comes from the signed-in account, not from createdBy in the payload.
    EXPECT_EQ(twine[0]["createdBy"]["name"], "Rajesh Sharma");
    EXPECT_EQ(twine[0]["amountPaise"], "3500");

    // Pages of 25, newest first.
    const std::string misc = category("Miscellaneous");
    for (int i = 0; i < 27; ++i)
        ASSERT_EQ(post(kExpenses, {{"categoryId", misc}, {"title", "Tea " + std::to_string(i)}, {"amountRupees", 10 + i},
                                   {"expenseDate", i < 3 ? "2026-04-01" : "2026-04-02"}},
                       owner_)
                      .status,
                  201);
    const json first = expenses("from=2026-04-01&to=2026-04-02");
    // Tea 3 to Tea 26 are dated 2 April, 24 in all, so the first page also takes one from 1 April
    // and leaves two for the second. Within a day, the one recorded last comes first.
    ASSERT_EQ(first["items"].size(), 25u);
    EXPECT_EQ(first["items"][0]["title"], "Tea 26");
    EXPECT_TRUE(first["hasMore"]);
    const json second = expenses("from=2026-04-01&to=2026-04-02&cursor=" + first["nextCursor"].get<std::string>());
    ASSERT_EQ(second["items"].size(), 2u);
    EXPECT_EQ(second["items"][1]["expenseDate"], "2026-04-01");
}

TEST_F(ExpenseRoutesTest, TheDemoShopHasItsRecurringBillsAndAWeekOfExpenses) {
    const json o = overview();
    std::map<std::string, json> rules;
    for (const auto& r : o["rules"]) rules[r["name"]] = r;
    // Stops here if a rule is missing, because operator[] on the map would quietly add an empty
    // one.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules["Shop Rent"]["monthlyAmountPaise"], "2500000");
    EXPECT_EQ(rules["Shop Rent"]["dueDay"], 5);
    EXPECT_EQ(rules["Electricity"]["dueDay"], 31);
    EXPECT_EQ(rules["Electricity"]["reminderDaysBefore"], 3);
    EXPECT_EQ(rules["Internet"]["isActive"], false);
    EXPECT_EQ(o["totals"]["monthlyCommitmentPaise"], "2820000");
    // The limit raises the page above its default of 25; the demo data must fill at least seven
    // entries.
    EXPECT_GE(expenses("limit=100")["items"].size(), 7u);
}

}  // namespace
}  // namespace kx::cloud::testing
