// The update of a copy of the real shell executable, through the updater plugin's commands and
// a loopback https update server.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "bundle/app_config.hpp"
#include "kx_build_settings.hpp"
#include "platform/updater/tests/test_feed_server.hpp"
#include "platform/updater/update_settings.hpp"
#include "platform/updater/updater_plugin.hpp"

namespace kx::platform::updater {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// What the release key signed for an offer: the manifest's version, system, processor and build.
struct Signed {
    // The defaults describe a release that fits this build and is newer than it, so a case names
    // just the field it wants to be wrong.
    std::string version = "1.0.3";
    std::string target = this_build("").target;
    std::string arch = this_build("").arch;
    std::optional<Bytes> build;  // the offered build itself when not given
};

// Each test gets a fresh server, release key and installed copy, so no test sees what another one
// installed or requested. The running version is 1.0.2 throughout, and the usual offer is 1.0.3.
class UpdateOfShellCopy : public ::testing::Test {
protected:
    void SetUp() override {
        installed = install_folder / "kalvendrix";
        // The updater replaces a copy in a temporary folder, so the built executable stays as it
        // was for the other tests.
        fs::copy_file(KX_TEST_SHELL_EXECUTABLE, installed);
        fs::permissions(installed, fs::perms(0755));
        original = read_bytes(installed);
        // Guards against an empty or truncated copy, which would make the later byte comparisons
        // meaningless.
        ASSERT_GT(original.size(), 1000u);
        next_build = original;
        const std::string marker = "\nnext release build 1.0.3\n";
        // The appended text makes the new build differ from the installed one, so comparing the
        // bytes shows whether a replacement took place.
        next_build.insert(next_build.end(), marker.begin(), marker.end());
    }

    // Settings that accept what offer() serves: the same server, the same release key and the
    // server's own certificate. Tests that need a failure change one field of the returned value.
    UpdateSettings settings() const {
        UpdateSettings s;
        s.endpoint_templates = {server.origin() + "/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}"};
        s.public_key = release_key.public_base64();
        s.build = this_build("1.0.2");
        s.installed_executable = installed;
        // The server's certificate is self-signed, so the client has to be told to accept this
        // one.
        s.pinned_certificate_file = server.certificate_file().string();
        s.user_agent = "Kalvendrix/1.0.2";
        return s;
    }

    // Must equal the path that the template in settings() expands to, for example
    // /api/desktop-updates/linux/x86_64/1.0.2 on an x86_64 machine. Otherwise the server would
    // answer the check with 404.
    std::string feed_path() const { return "/api/desktop-updates/linux/" + this_build("").arch + "/1.0.2"; }

    // The server offers `offered`: `served` is what it hands out, `signature` what it claims for
    // it, and the manifest is what the release key signed.
    void offer(const Bytes& served, const std::string& signature, Signed signed_release = {},
               const std::string& offered = "1.0.3") {
        // Without an explicit build the manifest carries the digest of the served bytes, so the
        // two agree. Giving one makes them disagree on purpose.
        const std::string manifest = release_manifest(signed_release.version, signed_release.target,
                                                      signed_release.arch, signed_release.build.value_or(served));
        // The manifest is signed with the release key here in all cases, so a wrong `signature`
        // argument tests the build's own signature alone. `offered` is what the feed claims and
        // may differ from the version inside the manifest.
        const Json answer = {{"version", offered},
                             {"url", server.origin() + "/builds/kalvendrix-" + offered},
                             {"signature", signature},
                             {"notes", "Faster bill search"},
                             {"manifest", manifest},
                             {"manifestSignature", release_key.sign(manifest)}};
        // Both entries replace earlier ones under the same path, so a loop can call offer() again
        // for each case.
        server.serve(feed_path(), 200, bytes_of(answer.dump()));
        server.serve("/builds/kalvendrix-" + offered, 200, served, "application/octet-stream");
    }

    static CommandResult call(Plugin& plugin, const char* command) { return plugin.invoke(command, Json::object(), nullptr); }

    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // server writes its certificate there, and it goes away after the server.
    TempFolder server_folder;
    TempFolder install_folder;
    TestFeedServer server{server_folder.path()};
    SigningKey release_key;
    fs::path installed;
    Bytes original;
    Bytes next_build;
};

TEST_F(UpdateOfShellCopy, ACorrectlySignedBuildReplacesTheInstalledExecutable) {
    offer(next_build, release_key.sign(next_build));
    // One plugin serves both commands, because the update found by check is what
    // download_and_install works on.
    auto plugin = make_updater_plugin(settings());

    auto checked = call(*plugin, "check");
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked.value()["available"], true);
    EXPECT_EQ(checked.value()["version"], "1.0.3");
    EXPECT_EQ(checked.value()["currentVersion"], "1.0.2");
    EXPECT_EQ(checked.value()["notes"], "Faster bill search");

    auto done = call(*plugin, "download_and_install");
    ASSERT_TRUE(done) << done.error();
    // A successful install has no data to report and answers with JSON null.
    EXPECT_TRUE(done.value().is_null());
    EXPECT_EQ(read_bytes(installed), next_build);
    // The new file must keep mode 0755, or the shell could no longer be started. The mask leaves
    // out the file type and special bits.
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
    // No temporary file may stay beside the executable once it has been replaced.
    EXPECT_FALSE(fs::exists(install_folder / "kalvendrix.tmp"));
    ASSERT_FALSE(server.requested().empty());
    // The feed has to be asked before the build, and at the address filled in for this version and
    // processor.
    EXPECT_EQ(server.requested().front(), feed_path());
}

TEST_F(UpdateOfShellCopy, DownloadAndInstallCanAlsoRunAsTwoSteps) {
    offer(next_build, release_key.sign(next_build));
    auto plugin = make_updater_plugin(settings());
    // The plugin carries state across three commands here: the offer from check to download, and
    // the downloaded build from download to install.
    ASSERT_TRUE(call(*plugin, "check"));
    auto downloaded = call(*plugin, "download");
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(read_bytes(installed), original) << "a download alone changes nothing";
    auto done = call(*plugin, "install");
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_bytes(installed), next_build);
}

TEST_F(UpdateOfShellCopy, ABuildThatDoesNotMatchItsSignatureIsRefusedAndNothingChanges) {
    const SigningKey other_key;
    Bytes one_byte_changed = next_build;
    // Flipping one bit in the middle keeps the length the same, so just a check over the content
    // can notice it.
    one_byte_changed[one_byte_changed.size() / 2] ^= 0x20;
    struct Case {
        const char* name;
        Bytes served;
        std::string signature;
    };
    // One case breaks the bytes and keeps a genuine signature; the other keeps the bytes and
    // breaks the signer.
    const Case cases[] = {
        {"one byte changed on the way", one_byte_changed, release_key.sign(next_build)},
        {"signed by another key", next_build, other_key.sign(next_build)},
    };
    for (const Case& c : cases) {
        // offer() puts the digest of the served bytes into the manifest, so even the changed build
        // agrees with its manifest. That leaves the build signature as the reason for the refusal.
        offer(c.served, c.signature);
        // A new plugin for each case, so an update remembered from the case before cannot affect
        // the result.
        auto plugin = make_updater_plugin(settings());
        // The check still succeeds, because the build's bytes are not there to compare until the
        // download.
        ASSERT_TRUE(call(*plugin, "check")) << c.name;
        auto refused = call(*plugin, "download_and_install");
        ASSERT_FALSE(refused) << c.name;
        EXPECT_NE(refused.error().find("does not match its signature"), std::string::npos) << c.name << ": " << refused.error();
        // A refused download must leave nothing behind that a separate install could still pick
        // up.
        auto install = call(*plugin, "install");
        ASSERT_FALSE(install) << c.name;
        EXPECT_EQ(read_bytes(installed), original) << c.name;
        EXPECT_FALSE(fs::exists(install_folder / "kalvendrix.tmp")) << c.name;
    }
}

TEST_F(UpdateOfShellCopy, OnlyTheSignedReleaseForThisBuildAndNewerThanItIsInstalled) {
    // This build gets a genuine release signature below, so the signature by itself cannot keep it
    // out; the version has to.
    Bytes old_build = original;
    const std::string old_marker = "\nrelease build 1.0.0\n";
    old_build.insert(old_build.end(), old_marker.begin(), old_marker.end());
    struct Case {
        const char* name;
        Bytes served;
        Signed signed_release;
        std::string offered;
        const char* refusal;  // nullptr: no update at all
    };
    // The first case lies in the feed: it says 9.9.9 while the signed manifest says 1.0.0, and the
    // mismatch is an error. The next two are honest but not newer than 1.0.2, so they count as no
    // update. The last two have a fitting version and fail on the processor or system in the
    // manifest.
    const Case cases[] = {
        {"an old signed build offered as newer", old_build, {.version = "1.0.0"}, "9.9.9",
         "the offered version 9.9.9 is not the signed version 1.0.0"},
        {"a downgrade, signed as such", old_build, {.version = "1.0.0"}, "1.0.0", nullptr},
        {"the running version again", old_build, {.version = "1.0.2"}, "1.0.2", nullptr},
        {"a build signed for another processor", next_build, {.arch = "aarch64"}, "1.0.3", "is for linux/aarch64"},
        {"a build signed for another system", next_build, {.target = "windows"}, "1.0.3", "is for windows/"},
    };
    for (const Case& c : cases) {
        offer(c.served, release_key.sign(c.served), c.signed_release, c.offered);
        auto plugin = make_updater_plugin(settings());
        auto checked = call(*plugin, "check");
        // Not being newer is a normal answer, a successful null, while a manifest that contradicts
        // the offer or this build is an error.
        if (c.refusal == nullptr) {
            ASSERT_TRUE(checked) << c.name << ": " << checked.error();
            EXPECT_TRUE(checked.value().is_null()) << c.name;
        } else {
            ASSERT_FALSE(checked) << c.name;
            EXPECT_NE(checked.error().find(c.refusal), std::string::npos) << c.name << ": " << checked.error();
        }
        // Either way no update may stay pending, so a download that ignores the result of check
        // has to fail as well.
        EXPECT_FALSE(call(*plugin, "download_and_install")) << c.name;
        EXPECT_EQ(read_bytes(installed), original) << c.name;
    }

    // The manifest of the real 1.0.3 with the bytes of an older signed build served under it.
    offer(old_build, release_key.sign(old_build), {.build = next_build});
    auto plugin = make_updater_plugin(settings());
    // Version, system and processor in the manifest are all right, so check accepts the offer. The
    // digest can be compared once the bytes have arrived, which is why the refusal comes with the
    // download.
    ASSERT_TRUE(call(*plugin, "check"));
    auto swapped = call(*plugin, "download_and_install");
    ASSERT_FALSE(swapped);
    EXPECT_NE(swapped.error().find("not the signed release"), std::string::npos) << swapped.error();
    EXPECT_EQ(read_bytes(installed), original);

    // A manifest the release key did not sign.
    const std::string manifest = release_manifest("1.0.3", this_build("").target, this_build("").arch, next_build);
    const SigningKey other_key;
    // The build signature is genuine and the manifest text is correct; the manifest's signer alone
    // is wrong. The refusal must already come from check, before any build is fetched.
    const Json forged = {{"version", "1.0.3"}, {"url", server.origin() + "/builds/kalvendrix-1.0.3"},
                         {"signature", release_key.sign(next_build)}, {"manifest", manifest},
                         {"manifestSignature", other_key.sign(manifest)}};
    server.serve(feed_path(), 200, bytes_of(forged.dump()));
    auto refused = call(*make_updater_plugin(settings()), "check");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("manifest does not match its signature"), std::string::npos) << refused.error();
}

TEST_F(UpdateOfShellCopy, EveryRedirectHopMustBeHttps) {
    offer(next_build, release_key.sign(next_build));
    // https -> http -> https again: the plain hop alone is enough to refuse.
    server.redirect("/moved/feed", "http://127.0.0.1:9/hop?to=" + server.origin() + feed_path());
    UpdateSettings via_plain = settings();
    // A template without placeholders is used as it stands, so the request goes straight to the
    // redirecting path.
    via_plain.endpoint_templates = {server.origin() + "/moved/feed"};
    auto refused = call(*make_updater_plugin(via_plain), "check");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("redirected away from https"), std::string::npos) << refused.error();

    // https -> https is followed, for the feed and for the download.
    server.redirect("/moved/feed", server.origin() + feed_path());
    server.redirect("/moved/build", server.origin() + "/builds/kalvendrix-1.0.3");
    const std::string manifest = release_manifest("1.0.3", this_build("").target, this_build("").arch, next_build);
    // The download address points at a redirect too, so installing from this offer follows one hop
    // for the feed and another for the build.
    const Json answer = {{"version", "1.0.3"}, {"url", server.origin() + "/moved/build"},
                         {"signature", release_key.sign(next_build)}, {"manifest", manifest},
                         {"manifestSignature", release_key.sign(manifest)}};
    // Replaces the feed answer that offer() stored, while the build it stored under /builds stays
    // and is the target of the second redirect.
    server.serve(feed_path(), 200, bytes_of(answer.dump()));
    auto plugin = make_updater_plugin(via_plain);
    auto checked = call(*plugin, "check");
    ASSERT_TRUE(checked) << checked.error();
    auto done = call(*plugin, "download_and_install");
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_bytes(installed), next_build);
}

TEST_F(UpdateOfShellCopy, NoOfferMeansNothingToDownload) {
    // Status 204 is the server's way to say that there is no update.
    server.serve(feed_path(), 204, {});
    auto plugin = make_updater_plugin(settings());
    auto checked = call(*plugin, "check");
    ASSERT_TRUE(checked) << checked.error();
    // No update is a successful check with a null value, so callers must not take null for a
    // failure.
    EXPECT_TRUE(checked.value().is_null());
    auto download = call(*plugin, "download_and_install");
    ASSERT_FALSE(download);
    // The message is compared in full, so changing its wording in the plugin breaks this test.
    EXPECT_EQ(download.error(), "No update to download: check for an update first");
    EXPECT_EQ(read_bytes(installed), original);

    // An unknown command must come back as an error result.
    auto unknown = call(*plugin, "rollback");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Command rollback not found in plugin updater");
}

TEST_F(UpdateOfShellCopy, OnlyThePinnedCertificateIsTrusted) {
    offer(next_build, release_key.sign(next_build));
    TempFolder other_folder;
    TestFeedServer other(other_folder.path());  // its certificate is not the one this server uses
    UpdateSettings untrusted = settings();
    // The pinned file is a readable, valid certificate, but another server's. The offer itself is
    // sound, so the failure comes from the mismatch and not from a missing file.
    untrusted.pinned_certificate_file = other.certificate_file().string();
    auto plugin = make_updater_plugin(untrusted);
    auto checked = call(*plugin, "check");
    ASSERT_FALSE(checked);
    // The error must name the server that was asked.
    EXPECT_NE(checked.error().find("Update request to " + server.origin()), std::string::npos) << checked.error();
}

TEST_F(UpdateOfShellCopy, TheNextEndpointIsAskedWhenOneFails) {
    server.serve(feed_path(), 204, {});
    UpdateSettings two = settings();
    // Nothing is served under /down, so the first endpoint answers 404 and the plugin has to go on
    // to the second.
    two.endpoint_templates.insert(two.endpoint_templates.begin(), server.origin() + "/down/{{current_version}}");
    auto plugin = make_updater_plugin(two);
    auto checked = call(*plugin, "check");
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_TRUE(checked.value().is_null());
    // One request per endpoint: the failed one is not repeated, and the 204 from the second
    // settles the check.
    ASSERT_EQ(server.requested().size(), 2u);
    EXPECT_EQ(server.requested()[0], "/down/1.0.2");
}

TEST(UpdateSettings, ComeFromTheConfigurationAndInTestBuildsFromTheEnvironment) {
    // Variables set in the shell that runs the tests would otherwise override the configuration in
    // the first half.
    for (const char* name : {"KALVENDRIX_UPDATE_ENDPOINT", "KALVENDRIX_UPDATE_PUBKEY", "KALVENDRIX_UPDATE_INSTALL_PATH",
                             "KALVENDRIX_CLOUD_CERT"}) {
        ::unsetenv(name);
    }
    const auto& config = bundle::app_config();
    UpdateSettings plain = update_settings_from(config);
    ASSERT_EQ(plain.endpoint_templates.size(), 1u);
    // The placeholders are still unfilled here; the settings hold templates, and the build's
    // values go in later.
    EXPECT_EQ(plain.endpoint_templates[0], std::string("https://www.") + kx::build_settings::kWebsiteHost +
                                               "/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}");
    EXPECT_EQ(plain.public_key, kx::build_settings::kUpdatePublicKey);
    EXPECT_EQ(plain.build.current_version, "1.0.2");
    EXPECT_EQ(plain.installed_executable, running_executable());

    ::setenv("KALVENDRIX_UPDATE_ENDPOINT", "https://127.0.0.2:8443/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}", 1);
    ::setenv("KALVENDRIX_UPDATE_PUBKEY", "a2V5", 1);
    ::setenv("KALVENDRIX_UPDATE_INSTALL_PATH", "/tmp/copy/kalvendrix", 1);
    ::setenv("KALVENDRIX_CLOUD_CERT", "/tmp/copy/cert.pem", 1);
    // The same configuration gives different settings now, so the environment is read on each call
    // and wins over the configured values.
    UpdateSettings injected = update_settings_from(config);
    EXPECT_EQ(injected.endpoint_templates,
              std::vector<std::string>{"https://127.0.0.2:8443/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}"});
    // The key text comes through unchanged, with no check of its length at this stage.
    EXPECT_EQ(injected.public_key, "a2V5");
    EXPECT_EQ(injected.installed_executable, "/tmp/copy/kalvendrix");
    EXPECT_EQ(injected.pinned_certificate_file, "/tmp/copy/cert.pem");
    // The environment belongs to the whole process, so leftovers would reach tests that run later.
    for (const char* name : {"KALVENDRIX_UPDATE_ENDPOINT", "KALVENDRIX_UPDATE_PUBKEY", "KALVENDRIX_UPDATE_INSTALL_PATH",
                             "KALVENDRIX_CLOUD_CERT"}) {
        ::unsetenv(name);
    }
}

}  // namespace
}  // namespace kx::platform::updater
