/*
 * Checks that verify_build hands out a build when its signature, key and digest all fit, and
 * refuses it otherwise. One good call comes first, then a table in which each case spoils one
 * input. The expected error text shows that a case fails for its own reason and not for some other
 * one.
 */
#include <gtest/gtest.h>

#include "platform/updater/tests/test_support.hpp"
#include "platform/updater/verified_build.hpp"

namespace kx::platform::updater {
namespace {

using namespace testing;

TEST(VerifiedBuild, PassesOnlyTheExactBytesSignedWithTheBuildsKey) {
    const SigningKey release_key;
    const SigningKey other_key;
    // The literal is split because \x7f followed by E would be read as one longer hex escape. The
    // 20 counts the first byte and the 19 characters after it.
    const Bytes build = bytes_of(std::string("\x7f" "ELF new shell build", 20));
    Bytes one_byte_changed = build;
    // Index 7 is the w of "new"; flipping its lowest bit turns it into v.
    one_byte_changed[7] ^= 0x01;
    Bytes one_byte_longer = build;
    one_byte_longer.push_back(0);

    auto passed = verify_build(build, release_key.sign(build), release_key.public_base64(), "1.0.3", sha256_of(build));
    ASSERT_TRUE(passed) << passed.error();
    EXPECT_EQ(passed->bytes(), build);
    EXPECT_EQ(passed->version(), "1.0.3");

    struct Case {
        const char* name;
        Bytes bytes;
        std::string signature;
        std::string key;
        const char* failure;
    };
    // 31 key bytes are valid Base64 of the wrong size, and 40 characters of signature decode to 30
    // bytes instead of 64. The empty download is signed correctly, so it must be refused for being
    // empty. The last case is signed correctly too, but its digest is not the one expected.
    const Case refused[] = {
        {"one byte changed", one_byte_changed, release_key.sign(build), release_key.public_base64(), "does not match"},
        {"one byte added", one_byte_longer, release_key.sign(build), release_key.public_base64(), "does not match"},
        {"signed by another key", build, other_key.sign(build), release_key.public_base64(), "does not match"},
        {"no key in this build", build, release_key.sign(build), "", "no update public key"},
        {"key of the wrong size", build, release_key.sign(build), base64(release_key.public_key.data(), 31), "public key"},
        {"signature not Base64", build, "!!not base64!!", release_key.public_base64(), "signature is not"},
        {"signature cut short", build, release_key.sign(build).substr(0, 40), release_key.public_base64(), "signature is not"},
        {"empty download", Bytes{}, release_key.sign(Bytes{}), release_key.public_base64(), "empty"},
        {"another signed build than the manifest names", one_byte_longer, release_key.sign(one_byte_longer),
         release_key.public_base64(), "not the signed release"},
    };
    for (const Case& c : refused) {
        // The expected digest stays that of the original build in all cases.
        auto result = verify_build(c.bytes, c.signature, c.key, "1.0.3", sha256_of(build));
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().find(c.failure), std::string::npos) << c.name << ": " << result.error();
    }
}

}  // namespace
}  // namespace kx::platform::updater
