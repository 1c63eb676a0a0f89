/*
 * Serves the two Print Bridge scripts through StaticSite and checks that the digest written in the
 * .cmd is the SHA-256 of the .vbs as served. Any edit to the .vbs, even to its line endings,
 * therefore needs a new digest in the .cmd.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <regex>

#include "static_site.hpp"

namespace kx::cloud {
namespace {

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, then the low four, so byte 0xA7 becomes "a7" in the lower case the
        // pattern below expects.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

TEST(PrintBridgeDownloads, TheWrapperPinsTheServedLaunchersDigest) {
    const StaticSite downloads(KX_CLOUD_DOWNLOADS_DIR);
    const Reply vbs = downloads.serve("/dravelle-print-bridge.vbs");
    const Reply cmd = downloads.serve("/dravelle-print-bridge.cmd");
    ASSERT_EQ(vbs.status, 200);
    ASSERT_EQ(cmd.status, 200);
    // Windows script files: every line ends in CR LF.
    for (const Reply* reply : {&vbs, &cmd}) {
        EXPECT_EQ(std::regex_search(reply->body, std::regex("[^\r]\n")), false);
        // Text with no line end at all would pass the check above, so at least one CR LF is
        // required too.
        EXPECT_NE(reply->body.find("\r\n"), std::string::npos);
    }
    std::smatch pinned;
    ASSERT_TRUE(std::regex_search(cmd.body, pinned, std::regex("set \"VBS_SHA256=([0-9a-f]{64})\"")));
    EXPECT_EQ(pinned[1].str(), sha256_hex(vbs.body));
    EXPECT_NE(vbs.body.find("Print Bridge is already running on this PC."), std::string::npos);
    EXPECT_NE(vbs.body.find("Could not download Print Bridge. Check your internet connection."), std::string::npos);
    EXPECT_EQ(downloads.serve("/../seed/demo.json").status, 404);
    EXPECT_EQ(downloads.serve("/missing.exe").status, 404);
}

}  // namespace
}  // namespace kx::cloud
