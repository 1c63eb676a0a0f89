/*
 * Sends commands by name through handle_invoke and checks what comes back: whether the name was
 * recognised, how often it was answered, and the exact value or error text. Each test goes through
 * the call helper, which collects the reply in an Answer. The tests read that Answer as soon as
 * the helper returns, so they rely on the reply arriving before handle_invoke does. Two tests
 * change environment variables of the whole test process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "dispatcher.hpp"

namespace {

// An app without a main window, which is enough here because decoding refusals and the data folder
// lookup need none.
class NoWindow final : public kx::AppHandle {
public:
    kx::MainWindow* main_window() override { return nullptr; }
};

// Keeps handled apart from answers, so a test can tell an unknown name (false, 0) from a known
// command that was refused (true, 1). At most one of value and error is set by a single reply.
struct Answer {
    bool handled = false;
    int answers = 0;
    std::optional<kx::Json> value;
    std::optional<std::string> error;
};

// The reply callback writes into the local Answer by reference, and the app is local too. A
// command answered after this function returned would write to a dead object, so only commands
// answered within handle_invoke can be tested through it.
Answer call(const std::string& name, kx::CallPayload payload) {
    Answer a;
    NoWindow app;
    kx::CommandCall c{name, std::move(payload), [&](kx::CommandResult r) {
                          // Counted rather than flagged, so that a second reply shows up as 2
                          // instead of silently overwriting the first.
                          ++a.answers;
                          if (r.ok())
                              a.value = r.value();
                          else
                              a.error = r.error();
                      }};
    a.handled = kx::handle_invoke(c, app);
    return a;
}

// One refused call. The arguments are kept as JSON text so that a row shows exactly what a page
// would send, including the difference between a missing key and a null one.
struct DecodeCase {
    const char* label;
    const char* name;
    const char* args;  // JSON text
    const char* refusal;
};

// Argument decoding refuses before anything of the command runs; these texts are what the
// pages see.
const DecodeCase kDecodeCases[] = {
    {"port too large", "print_raw_tcp", R"({"host":"127.0.0.1","port":70000,"dataBase64":""})",
     "invalid args `port` for command `print_raw_tcp`: invalid value: integer `70000`, expected u16"},
    {"negative port", "print_raw_tcp", R"({"host":"127.0.0.1","port":-1,"dataBase64":""})",
     "invalid args `port` for command `print_raw_tcp`: invalid value: integer `-1`, expected u16"},
    {"port as string", "print_raw_tcp", R"({"host":"127.0.0.1","port":"9100","dataBase64":""})",
     "invalid args `port` for command `print_raw_tcp`: invalid type: string \"9100\", expected u16"},
    {"port as float", "print_raw_tcp", R"({"host":"127.0.0.1","port":9100.5,"dataBase64":""})",
     "invalid args `port` for command `print_raw_tcp`: invalid type: floating point `9100.5`, expected u16"},
    {"host decoded before port", "print_raw_tcp", R"({"port":70000})",
     "invalid args `host` for command `print_raw_tcp`: command print_raw_tcp missing required key host"},
    {"missing dataBase64", "save_shop_db", R"({"orgId":"org-1"})",
     "invalid args `dataBase64` for command `save_shop_db`: command save_shop_db missing required key dataBase64"},
    {"both keys missing names the first", "save_shop_db", R"({})",
     "invalid args `orgId` for command `save_shop_db`: command save_shop_db missing required key orgId"},
    {"null counts as present", "print_raw_spooler", R"({"printerName":null,"dataBase64":""})",
     "invalid args `printerName` for command `print_raw_spooler`: invalid type: null, expected a string"},
    {"number for a string", "load_shop_db", R"({"orgId":5})",
     "invalid args `orgId` for command `load_shop_db`: invalid type: integer `5`, expected a string"},
    {"boolean for a string", "save_native_tokens", R"({"payload":true})",
     "invalid args `payload` for command `save_native_tokens`: invalid type: boolean `true`, expected a string"},
    {"list for a string", "navigate_bundled_path", R"({"path":["a"]})",
     "invalid args `path` for command `navigate_bundled_path`: invalid type: sequence, expected a string"},
    {"object for a string", "persist_shop_db", R"({"orgId":{}})",
     "invalid args `orgId` for command `persist_shop_db`: invalid type: map, expected a string"},
    {"optional printer checked for type", "print_pdf_silent", R"({"printerName":7,"pdfBase64":""})",
     "invalid args `printerName` for command `print_pdf_silent`: invalid type: integer `7`, expected a string"},
    {"optional printer absent, pdf missing", "print_pdf_silent", R"({})",
     "invalid args `pdfBase64` for command `print_pdf_silent`: command print_pdf_silent missing required key "
     "pdfBase64"},
    {"optional printer null, pdf missing", "print_pdf_silent", R"({"printerName":null})",
     "invalid args `pdfBase64` for command `print_pdf_silent`: command print_pdf_silent missing required key "
     "pdfBase64"},
};

// The rows also fix the decoding order, since only the first bad argument is reported:
// {"port":70000} complains about the missing host, not about the port. An absent or null optional
// printer passes, and decoding goes on to the PDF.
TEST(Dispatcher, DecodingRefusals) {
    for (const auto& c : kDecodeCases) {
        // Adds the row's label to a failure, as every row shares the same expectations.
        SCOPED_TRACE(c.label);
        Answer a = call(c.name, kx::Json::parse(c.args));
        // A refusal still counts as handled: the name was known, only its arguments were not
        // accepted.
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.answers, 1);
        // Guards the dereference below. A row without an error ends the whole test, so later rows
        // are not run.
        ASSERT_TRUE(a.error.has_value());
        EXPECT_EQ(*a.error, c.refusal);
    }
}

// A bytes payload has no keys to look up, so the refusal names the command's first argument, host,
// and says why it could not be found.
TEST(Dispatcher, BytesPayloadFailsTheFirstArgument) {
    Answer a = call("print_raw_tcp", kx::RawBytes{"\x01\x02"});
    ASSERT_TRUE(a.error.has_value());
    EXPECT_EQ(*a.error,
              "invalid args `host` for command `print_raw_tcp`: command print_raw_tcp expected a value for key host "
              "but the IPC call used a bytes payload");
}

// The Windows build runs this file against its own binary too; its data folder is not chosen
// by environment variables, so the two tests that set them stay with the Linux build.
#if !defined(_WIN32)
TEST(Dispatcher, CommandsWithoutArgumentsIgnoreThePayload) {
    // The overwrite flag of 1 replaces a value already in the environment, which makes the
    // expected path the same on every machine.
    setenv("XDG_DATA_HOME", "/tmp/kx-dispatch-test", 1);
    // Tries a JSON object with unknown keys and then raw bytes. The bytes would fail any command
    // that decodes an argument, so success shows that nothing is decoded here.
    for (kx::CallPayload payload : {kx::CallPayload{kx::Json::parse(R"({"extra":1,"orgId":"x"})")},
                                    kx::CallPayload{kx::RawBytes{"abc"}}}) {
        Answer a = call("local_data_dir", payload);
        EXPECT_TRUE(a.handled);
        ASSERT_TRUE(a.value.has_value()) << a.error.value_or("");
        EXPECT_EQ(*a.value, "/tmp/kx-dispatch-test/Tessaron");
    }
}

#endif

// Near misses in case, a trailing space, a missing last letter and an empty name must all be left
// unhandled and unanswered.
TEST(Dispatcher, NamesAreExactAndCaseSensitive) {
    for (const char* name : {"Local_Data_Dir", "LOCAL_DATA_DIR", "local_data_dir ", "list_printer", ""}) {
        SCOPED_TRACE(name);
        Answer a = call(name, kx::Json::object());
        EXPECT_FALSE(a.handled);
        EXPECT_EQ(a.answers, 0);
    }
    // Adding or removing a command changes this count, so it has to be updated together with the
    // command list.
    EXPECT_EQ(kx::command_names().size(), 13u);
}

#if !defined(_WIN32)
TEST(Dispatcher, LocalDataDirWithoutAnyHomeFails) {
    const char* home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may not survive the unsetenv below.
    std::string saved_home = home ? home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    Answer a = call("local_data_dir", kx::Json::object());
    // Restored before the assertions, since a failing ASSERT returns at once and would leave later
    // tests without a HOME.
    if (!saved_home.empty()) setenv("HOME", saved_home.c_str(), 1);
    ASSERT_TRUE(a.error.has_value());
    EXPECT_EQ(*a.error, "Could not resolve AppData");
}
#endif

}  // namespace
