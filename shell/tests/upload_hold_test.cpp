/*
 * Drives UploadHold, which keeps page calls in order while the uploads they refer to are still
 * arriving. A call names its upload by a key made from the page's nonce and a ticket, and is
 * routed once the upload's body can take the place of the argument. Calls behind it wait, even
 * those without an upload. Time is passed in as a number, so waits of half a minute are tested
 * without sleeping.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/upload_hold.hpp"

namespace {

using kx::platform::IncomingCall;
using kx::platform::UploadHold;

// Times are in microseconds, so one second is 1,000,000.
constexpr std::int64_t kSecond = 1000 * 1000;

// One page's calls through the hold, with the clock in the test's hands: what was routed (with
// the argument the upload became), and what was answered without being routed.
struct Page {
    std::vector<std::string> routed;  // "name:arg" or "name"
    std::vector<std::string> failed;  // "name:error"
    // Nonces of the documents still on show. Tests replace this set to act out a page change.
    std::set<std::string> live{"doc-1"};
    // Declared last because its callbacks use the members above, which are therefore built before
    // it and destroyed after it.
    UploadHold hold{[this](IncomingCall call, kx::Responder) {
                        // Throws for a bytes payload, which cannot occur here because call always
                        // sends a JSON object.
                        const auto& args = std::get<kx::Json>(call.payload);
                        routed.push_back(call.name + (args.contains("snapshot")
                                                          ? ":" + args["snapshot"].get<std::string>()
                                                          : std::string()));
                    },
                    [this](const std::string& nonce) { return live.count(nonce) != 0; }};

    void call(const std::string& name, const std::string& ticket = "", const std::string& nonce = "doc-1",
              std::int64_t now = 0) {
        IncomingCall c;
        c.name = name;
        c.payload = kx::Json::object();
        std::vector<UploadHold::Part> parts;
        // An empty ticket means a call with no upload. Otherwise the part ties the argument
        // snapshot to the upload's key.
        if (!ticket.empty()) parts.push_back({"snapshot", UploadHold::key(nonce, ticket)});
        hold.call(std::move(c), std::move(parts),
                  [this, name](kx::CommandResult r) { failed.push_back(name + ":" + (r.ok() ? "ok" : r.error())); },
                  nonce, now);
    }

    // A whole upload in one step: begin, fill the body, finish, then release so that calls waiting
    // on it can go. Tests that need a pause in the middle call the hold directly.
    void upload(const std::string& ticket, const std::string& body, std::int64_t now, bool failed_read = false,
                const std::string& nonce = "doc-1") {
        const auto key = UploadHold::key(nonce, ticket);
        // A failure here returns from this helper only, and the calling test carries on.
        ASSERT_TRUE(hold.may_begin(key).ok());
        hold.begin(key, now) = body;
        hold.finish(key, failed_read, now);
        hold.release(now);
    }
};

// The second call could run at once by itself, but listing must not overtake the save made before
// it.
TEST(UploadHold, CallsKeepTheirOrderBehindAnUploadStillToCome) {
    Page page;
    page.call("save_shop_db", "1");
    page.call("list_printers");  // no upload, but called after the save
    EXPECT_TRUE(page.routed.empty());
    EXPECT_EQ(page.hold.held_calls(), 2u);

    page.upload("1", "BASE64", 2 * kSecond);
    EXPECT_EQ(page.routed, (std::vector<std::string>{"save_shop_db:BASE64", "list_printers"}));
    EXPECT_TRUE(page.failed.empty());
    EXPECT_EQ(page.hold.uploads(), 0u);
    EXPECT_FALSE(page.hold.release(3 * kSecond));  // nothing left to wait for
}

TEST(UploadHold, AnUploadArrivingFirstWaitsForItsCall) {
    Page page;
    page.upload("1", "EARLY", 0);
    EXPECT_TRUE(page.hold.release(kSecond));  // kept: its call may still come
    // No release follows: the call finds its upload complete and is routed straight away.
    page.call("save_shop_db", "1", "doc-1", 2 * kSecond);
    EXPECT_EQ(page.routed, (std::vector<std::string>{"save_shop_db:EARLY"}));
}

// The wait ends somewhere between 29 and 31 seconds after the call. Release returns true while
// something is still held, and false once the save has failed and the load behind it has been
// routed.
TEST(UploadHold, AnUploadThatNeverBeginsFailsItsCallAfterTheWaitAndFreesTheCallsBehind) {
    Page page;
    page.call("save_shop_db", "1");
    page.call("load_shop_db");
    EXPECT_TRUE(page.hold.release(29 * kSecond));
    EXPECT_TRUE(page.failed.empty());
    EXPECT_TRUE(page.routed.empty());

    EXPECT_FALSE(page.hold.release(31 * kSecond));
    EXPECT_EQ(page.failed, (std::vector<std::string>{std::string("save_shop_db:") + UploadHold::kUploadMissing}));
    EXPECT_EQ(page.routed, (std::vector<std::string>{"load_shop_db"}));
}

// Once begun, an upload no longer falls under the wait: at 45 seconds the call is still held. The
// body may be appended to in pieces until finish.
TEST(UploadHold, AnUploadBegunIsWaitedForPastTheWait) {
    Page page;
    page.call("save_shop_db", "1");
    const auto key = UploadHold::key("doc-1", "1");
    page.hold.begin(key, kSecond) = "PART";
    EXPECT_TRUE(page.hold.release(45 * kSecond));  // still reading: a large body may take long
    EXPECT_TRUE(page.failed.empty());
    page.hold.body(key) += "REST";
    page.hold.finish(key, false, 46 * kSecond);
    page.hold.release(46 * kSecond);
    EXPECT_EQ(page.routed, (std::vector<std::string>{"save_shop_db:PARTREST"}));
}

// A failed read gives the same error as an upload that never came. The queue moves on to the next
// call, and the failed upload is not kept.
TEST(UploadHold, AFailedReadFailsItsCallAndNoneBehindIt) {
    Page page;
    page.call("save_shop_db", "1");
    page.call("save_session");
    page.upload("1", "", kSecond, /*failed_read=*/true);
    EXPECT_EQ(page.failed, (std::vector<std::string>{std::string("save_shop_db:") + UploadHold::kUploadMissing}));
    EXPECT_EQ(page.routed, (std::vector<std::string>{"save_session"}));
    EXPECT_EQ(page.hold.uploads(), 0u);
}

TEST(UploadHold, APageLeavingBeforeItsUploadBeganFailsTheCallAtOnce) {
    Page page;
    page.call("save_shop_db", "1");
    page.live = {"doc-2"};  // the next document is on show; the old one's upload will never come
    // This call settles the queue by itself: the save fails after one second rather than after the
    // full wait, because its document is gone and no upload had begun.
    page.call("load_shop_db", "", "doc-2", kSecond);
    EXPECT_EQ(page.failed, (std::vector<std::string>{std::string("save_shop_db:") + UploadHold::kUploadMissing}));
    EXPECT_EQ(page.routed, (std::vector<std::string>{"load_shop_db"}));
}

// Differs from the test above only in that the upload had begun, which keeps the save alive after
// its document left.
TEST(UploadHold, APageLeavingMidUploadStillDeliversWhatItSent) {
    // The old document's save was already on its way when the next page showed: it completes.
    Page page;
    page.call("save_shop_db", "1");
    const auto key = UploadHold::key("doc-1", "1");
    page.hold.begin(key, 0) = "HALF";
    page.live = {"doc-2"};
    page.call("load_shop_db", "", "doc-2", kSecond);
    EXPECT_TRUE(page.routed.empty());  // the load waits behind the save it followed
    page.hold.body(key) += "DONE";
    page.hold.finish(key, false, 2 * kSecond);
    page.hold.release(2 * kSecond);
    EXPECT_EQ(page.routed, (std::vector<std::string>{"save_shop_db:HALFDONE", "load_shop_db"}));
    EXPECT_TRUE(page.failed.empty());
}

// An upload without a call is kept for a limited time too: still there at 30 seconds, gone at 31.
TEST(UploadHold, UploadsNoCallClaimsAreLetGoAfterTheWait) {
    Page page;
    page.upload("7", "ORPHAN", 0);
    EXPECT_TRUE(page.hold.release(30 * kSecond));
    EXPECT_EQ(page.hold.uploads(), 1u);
    EXPECT_FALSE(page.hold.release(31 * kSecond));
    EXPECT_EQ(page.hold.uploads(), 0u);
}

TEST(UploadHold, RefusesASecondUploadUnderOneTicketAndMoreThanItHolds) {
    Page page;
    const auto first = UploadHold::key("doc-1", "1");
    page.hold.begin(first, 0);
    EXPECT_EQ(page.hold.may_begin(first).error(), "upload already sent");
    // Ticket 1 is already in, so starting at 2 fills the hold to exactly kMaxUploads. Ticket 99 is
    // new, so its refusal comes from the limit and not from a repeated key.
    for (int t = 2; t <= static_cast<int>(UploadHold::kMaxUploads); ++t) {
        page.hold.begin(UploadHold::key("doc-1", std::to_string(t)), 0);
    }
    EXPECT_EQ(page.hold.may_begin(UploadHold::key("doc-1", "99")).error(), "too many uploads waiting");
}

}  // namespace
