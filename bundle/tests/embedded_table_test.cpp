// The table packed from the real web build: every stream as the shell will meet it.
#include <gtest/gtest.h>

#include <string>

#include <brotli/decode.h>

#include "bundle/app_config.hpp"
#include "bundle/asset_store.hpp"
#include "bundle/packer/packing.hpp"

namespace {

const kx::bundle::AssetTable& table() { return kx::bundle::embedded_asset_table(); }

TEST(EmbeddedTable, EveryStreamHasA22BitWindowAndDecodesToItsSize) {
    ASSERT_FALSE(table().entries.empty());
    for (const auto& e : table().entries) {
        EXPECT_EQ(kx::packer::brotli_window_bits(e.stream), 22) << e.key;
        std::string out(e.size, '\0');
        // Goes in as the capacity of the buffer and comes back as the number of bytes written. A
        // stream that is too long fails to decode, and one that is too short is caught by the size
        // comparison below.
        std::size_t size = out.size();
        EXPECT_EQ(BrotliDecoderDecompress(e.stream.size(), reinterpret_cast<const uint8_t*>(e.stream.data()), &size,
                                          reinterpret_cast<uint8_t*>(out.data())),
                  BROTLI_DECODER_RESULT_SUCCESS)
            << e.key;
        EXPECT_EQ(size, e.size) << e.key;
    }
}

TEST(EmbeddedTable, EveryKeyIsFoundWhereThePackerPutIt) {
    // Compares addresses, not just keys, so a second entry with the same key would fail here.
    for (const auto& e : table().entries) EXPECT_EQ(kx::bundle::find_asset(table(), e.key), &e) << e.key;
}

TEST(EmbeddedTable, HoldsTheRootAndTheStartPage) {
    const auto& cfg = kx::bundle::app_config();
    EXPECT_NE(kx::bundle::find_asset(table(), "/index.html"), nullptr);
    // The configured start page has no leading slash, but table keys do.
    EXPECT_NE(kx::bundle::find_asset(table(), "/" + cfg.main_window.start_page), nullptr);
}

// Hashes each script as it is served, after decompression, and looks for the result in the global
// list. For pages only the number of inline hashes is compared with the number of inline scripts
// found.
TEST(EmbeddedTable, HashesEveryScriptFileAndEveryInlineScript) {
    const auto store = kx::bundle::make_asset_store();
    std::size_t scripts = 0;
    for (const auto& e : table().entries) {
        const bool script = e.key.ends_with(".js") || e.key.ends_with(".mjs");
        if (!script && !e.key.ends_with(".html")) continue;
        const auto answer = store->answer(std::string(e.key));
        if (script) {
            ++scripts;
            const std::string h = kx::packer::script_hash_source(answer.body);
            bool listed = false;
            for (auto g : table().global_script_hashes) listed = listed || g == h;
            EXPECT_TRUE(listed) << e.key;
        } else {
            EXPECT_EQ(e.page_script_hashes.size(), kx::packer::inline_scripts(answer.body).size()) << e.key;
        }
    }
    // The list holds one hash per script file, so an extra hash that belongs to no script makes
    // the counts differ.
    EXPECT_EQ(table().global_script_hashes.size(), scripts);
}

}  // namespace
