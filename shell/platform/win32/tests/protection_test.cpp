// Protected blobs through the Windows data-protection service of the running user.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "store/protected_blob.hpp"

namespace {

using kx::store::kBlobHeader;

TEST(WindowsProtection, RoundTripCarriesTheHeaderAndNotThePlaintext) {
    const std::string plain = R"({"org":"Sharma Stores","items":[1,2,3]})";
    auto blob = kx::store::protect_snapshot(plain);
    ASSERT_TRUE(blob.ok()) << blob.error();
    ASSERT_TRUE(blob->starts_with(kBlobHeader));
    EXPECT_EQ(blob->find("Sharma"), std::string::npos);
    auto back = kx::store::unprotect_snapshot(*blob);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, plain);
}

// Windows authenticates the whole blob. Wine's service leaves the master-key identifier and the
// algorithm fields of its header unauthenticated (it has one key and reads the rest from the
// blob), so there an altered byte in those fields still opens, to the unchanged plaintext.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(WindowsProtection, EveryAlteredByteAfterTheHeaderFailsToDecrypt) {
    const std::string plain = "{\"a\":1}";
    auto blob = kx::store::protect_snapshot(plain);
    ASSERT_TRUE(blob.ok()) << blob.error();
    const bool lenient_header = under_wine();
    std::size_t failed = 0;
    for (std::size_t i = kBlobHeader.size(); i < blob->size(); ++i) {
        std::string altered = *blob;
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        auto r = kx::store::unprotect_snapshot(altered);
        if (!r.ok()) {
            EXPECT_EQ(r.error(), "Windows DPAPI could not decrypt the shop database") << "byte " << i;
            ++failed;
            continue;
        }
        // Never another plaintext, and off wine not even the same one.
        EXPECT_TRUE(lenient_header) << "altered byte " << i - kBlobHeader.size() << " still opens";
        EXPECT_EQ(*r, plain) << "altered byte " << i - kBlobHeader.size() << " opened to other data";
    }
    // The encrypted data and its signature are always checked.
    EXPECT_GE(failed, blob->size() / 2);
    auto cut = kx::store::unprotect_snapshot(blob->substr(0, blob->size() - 1));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), "Windows DPAPI could not decrypt the shop database");
}

TEST(WindowsProtection, BlobsOfOtherKindsAreRefused) {
    struct Case {
        const char* label;
        std::string blob;
        const char* error;
    };
    const Case cases[] = {
        {"no header, not JSON", "garbage", "Shop database is not a Kalvendrix encrypted snapshot"},
        {"empty", "", "Shop database is not a Kalvendrix encrypted snapshot"},
        {"header only", std::string(kBlobHeader), "Windows DPAPI could not decrypt the shop database"},
        // The Linux sealed form behind the same header is no DPAPI output.
        {"sealed elsewhere", std::string(kBlobHeader) + std::string(56, '\x07'),
         "Windows DPAPI could not decrypt the shop database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = kx::store::unprotect_snapshot(c.blob);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
    }
    auto legacy = kx::store::unprotect_snapshot("{\"legacy\":true}");
    ASSERT_TRUE(legacy.ok());
    EXPECT_EQ(*legacy, "{\"legacy\":true}");
}

}  // namespace
