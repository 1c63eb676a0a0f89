// Printing through a real print scheduler. CUPS_SERVER names a private scheduler whose raw
// queues this test points at loopback listeners it owns, so every byte that a queue's device
// receives is checked here.
#include <cups/cups.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "loopback_listener.hpp"
#include "printing/temp_pdf.hpp"

namespace {

namespace fs = std::filesystem;
using kx::Json;
using kx::testing::LoopbackListener;

constexpr const char* kCounter = "Counter";
constexpr const char* kOddName = "Bar$HOME`id`";  // characters a command line would act on

// The fixed path is the fallback because an ordinary user's PATH often leaves out /usr/sbin.
std::string lpadmin_program() {
    gchar* found = g_find_program_in_path("lpadmin");
    std::string path = found ? found : "/usr/sbin/lpadmin";
    g_free(found);
    return path;
}

// Runs the scheduler's admin tool with an argument vector; no shell is involved.
void lpadmin(std::vector<std::string> args) {
    args.insert(args.begin(), lpadmin_program());
    // The pointers refer to the strings in args, which must not change until the program has run.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Only the error output is collected, to explain a failed run. A fatal assertion here leaves
    // just this helper; the calling function carries on.
    const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                                      nullptr, &err, &status, &error);
    ASSERT_TRUE(ran) << (error ? error->message : "");
    const std::string err_text = err ? err : "";
    g_free(err);
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err_text;
}

// A raw queue passes data on without filtering, which makes a byte comparison possible. With
// abort-job a failed delivery drops its job instead of stopping the queue for later tests.
void raw_queue(const std::string& name, std::uint16_t port) {
    lpadmin({"-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port), "-m", "raw", "-o",
             "printer-error-policy=abort-job"});
}

// Finished jobs are counted too, so a job that was printed quickly cannot slip past a before and
// after comparison.
int scheduler_job_count() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

// The scheduler hands out rising job numbers, so the highest id marks the latest job whatever the
// order of the list. The title is copied before the list is freed.
std::string newest_job_title() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    int newest = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = jobs[i].title ? jobs[i].title : "";
        }
    cupsFreeJobs(n, jobs);
    return title;
}

const std::string kReceipt = "\x1b@\x1b!\x08KALVENDRIX STORE\n\x00\xff\r\n" + kx::testing::all_byte_values(64) + "\x1dV\x42";
const std::string kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<</Type/Catalog>>endobj\n" +
                         kx::testing::all_byte_values(16) + "\n%%EOF\n";

// Shares two listeners and two queues among the tests, one listener behind each queue. Streams are
// taken in sequence, so a test that prints must also collect what it sent, or the next test on
// that queue would receive it.
class PrintScheduler : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a private scheduler nothing is set up, so a developer's real printers are never
        // changed; SetUp then skips the tests.
        if (std::getenv("CUPS_SERVER") == nullptr) return;
        s_counter = std::make_unique<LoopbackListener>();
        s_odd = std::make_unique<LoopbackListener>();
        // The listeners must exist first, because the queue addresses contain their ports.
        raw_queue(kCounter, s_counter->port());
        raw_queue(kOddName, s_odd->port());
        lpadmin({"-d", kCounter});
    }
    static void TearDownTestSuite() {
        s_counter.reset();
        s_odd.reset();
    }
    void SetUp() override {
        if (std::getenv("CUPS_SERVER") == nullptr) GTEST_SKIP() << "needs the private scheduler of the printing suite";
        // The pointers are tested before use, and a fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(s_counter && s_counter->listening() && s_odd && s_odd->listening());
    }

    // Static because GoogleTest creates a new fixture object for each test.
    static std::unique_ptr<LoopbackListener> s_counter;
    static std::unique_ptr<LoopbackListener> s_odd;
};
std::unique_ptr<LoopbackListener> PrintScheduler::s_counter;
std::unique_ptr<LoopbackListener> PrintScheduler::s_odd;

TEST_F(PrintScheduler, ListsTheQueuesWithTheDefaultMarked) {
    auto answer = kx::commands::list_printers();
    ASSERT_TRUE(answer.ok()) << answer.error();
    // Order counts in this comparison: the oddly named queue was added second but is expected
    // first.
    const Json expected = Json::parse(std::string(R"([{"name":")") + kOddName + R"(","is_default":false},)" +
                                      R"({"name":"Counter","is_default":true}])");
    EXPECT_EQ(*answer, expected);
}

TEST_F(PrintScheduler, RawJobReachesTheDeviceUnchanged) {
    auto answer = kx::commands::print_raw_spooler(kCounter, kx::encode_base64(kReceipt));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
    // A stream that never arrives is an empty optional, which also compares unequal.
    EXPECT_EQ(s_counter->next_stream(), kReceipt);
    EXPECT_EQ(newest_job_title(), "Dravelle Raw Print");
}

TEST_F(PrintScheduler, LargeRawJobReachesTheDeviceUnchanged) {
    const std::string labels = kx::testing::all_byte_values(8 * 1024);  // 2 MiB
    auto answer = kx::commands::print_raw_spooler(kCounter, kx::encode_base64(labels));
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The larger job gets a longer wait of its own.
    auto got = s_counter->next_stream(std::chrono::seconds(30));
    ASSERT_TRUE(got.has_value());
    // Compared as a plain condition, so a mismatch reports two sizes instead of dumping megabytes
    // of binary data.
    EXPECT_TRUE(*got == labels) << "received " << got->size() << " of " << labels.size() << " bytes";
}

// If the name passed through a shell anywhere, $HOME and `id` would be expanded and the queue not
// found.
TEST_F(PrintScheduler, RawAndPdfJobsReachAQueueWithShellCharactersInItsName) {
    ASSERT_TRUE(kx::commands::print_raw_spooler(kOddName, kx::encode_base64(kReceipt)).ok());
    EXPECT_EQ(s_odd->next_stream(), kReceipt);
    auto pdf = kx::commands::print_pdf_silent(std::string(kOddName), kx::encode_base64(kPdf));
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    EXPECT_EQ(s_odd->next_stream(), kPdf);
}

TEST_F(PrintScheduler, UnknownQueueAnswersCouldNotOpenWithTheNameQuoted) {
    // The count before and after shows that a failed open leaves no job behind.
    const int jobs_before = scheduler_job_count();
    for (const std::string name : {"Back Office", "Bob's \"Printer\"", "$(reboot)", "`id`", ""}) {
        auto answer = kx::commands::print_raw_spooler(name, kx::encode_base64("x"));
        ASSERT_FALSE(answer.ok()) << name;
        // Quotes inside the name are not escaped, so Bob's "Printer" appears with its own quotes
        // inside the outer pair.
        EXPECT_EQ(answer.error(), "Could not open printer \"" + name + "\" (1030)");
    }
    EXPECT_EQ(scheduler_job_count(), jobs_before);
}

TEST_F(PrintScheduler, PdfPrintsOnTheNamedQueueAndLeavesNoFile) {
    auto answer = kx::commands::print_pdf_silent(std::string(kCounter), kx::encode_base64(kPdf));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
    // The device gets the full data although the command removes its file before returning,
    // because the scheduler works from its own copy.
    EXPECT_EQ(s_counter->next_stream(), kPdf);
    EXPECT_FALSE(fs::exists(kx::printing::temp_pdf_path()));
}

TEST_F(PrintScheduler, PdfWithoutAPrinterNamePrintsOnTheDefault) {
    // An absent name, one of blanks only and an empty one all have to select the default queue.
    for (const auto& name : {std::optional<std::string>{}, std::optional<std::string>{"   "},
                             std::optional<std::string>{""}}) {
        auto answer = kx::commands::print_pdf_silent(name, kx::encode_base64(kPdf));
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(s_counter->next_stream(), kPdf);
    }
}

TEST_F(PrintScheduler, PdfFromATemporaryFolderWithQuotesInItsPath) {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/kx-cups-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = fs::path(tmpl) / "it's \"$HOME\" `id`";
    fs::create_directories(dir);
    const char* old = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", dir.c_str(), 1);
    auto answer = kx::commands::print_pdf_silent(std::nullopt, kx::encode_base64(kPdf));
    // temp_pdf_path reads TMPDIR anew, so this has to be asked while the test's folder is still
    // set.
    const bool left_behind = fs::exists(kx::printing::temp_pdf_path());
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    fs::remove_all(tmpl);
    // The assertions wait until TMPDIR is restored and the folder removed; an earlier fatal one
    // would leave the changed setting to later tests.
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(s_counter->next_stream(), kPdf);
    EXPECT_FALSE(left_behind);
}

TEST_F(PrintScheduler, PdfOnAnUnknownQueueFailsAndLeavesNoFile) {
    auto answer = kx::commands::print_pdf_silent(std::string("Back Office"), kx::encode_base64(kPdf));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "PDF print failed: The printer or class does not exist.");
    // The file is written before the submission is refused, so this covers removal on the failure
    // path.
    EXPECT_FALSE(fs::exists(kx::printing::temp_pdf_path()));
}

TEST_F(PrintScheduler, StrictBase64RefusalCreatesNoJob) {
    const int jobs_before = scheduler_job_count();
    // The line break within the data is what makes this invalid; in the PDF case below it is a
    // character after the padding.
    auto raw = kx::commands::print_raw_spooler(kCounter, "G0A=\nG0A=");
    ASSERT_FALSE(raw.ok());
    // rfind with position 0 looks only at the start, so this checks the prefix and leaves the
    // decoder's details open.
    EXPECT_EQ(raw.error().rfind("Invalid base64: ", 0), 0u) << raw.error();
    auto pdf = kx::commands::print_pdf_silent(std::string(kCounter), "JVBERi0=x");
    ASSERT_FALSE(pdf.ok());
    EXPECT_EQ(pdf.error().rfind("Invalid base64: ", 0), 0u) << pdf.error();
    EXPECT_EQ(scheduler_job_count(), jobs_before);
    // A short wait is enough here, since the unchanged job count already shows that nothing was
    // queued.
    EXPECT_FALSE(s_counter->next_stream(std::chrono::milliseconds(300)).has_value());
}

}  // namespace
