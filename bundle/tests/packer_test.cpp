// The build step's parts: finding inline scripts, naming content types, the perfect hash.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "bundle/asset_table.hpp"
#include "bundle/packer/packing.hpp"

namespace {

using Scripts = std::vector<std::string>;

struct ScriptCase {
    const char* label;
    const char* html;
    Scripts expected;
};

// The hash in the policy must cover the same text the browser hashes, so the scan has to split the
// page as an HTML parser does. Line ends are normalised for that reason: "\r\n" and a lone "\r"
// both become "\n". An empty script still yields an entry, while a src attribute without a value
// already counts as a source and yields none.
TEST(InlineScripts, FindsEveryScriptElementWithoutASource) {
    const ScriptCase cases[] = {
        {"plain", "<p><script>a()</script><script>b()</script>", {"a()", "b()"}},
        {"with a source", "<script src=\"/x.js\"></script><script async src=/y.js></script><script>c()</script>",
         {"c()"}},
        {"valueless source attribute", "<script src>d()</script>", {}},
        {"data-src is not a source", "<script data-src=\"/x.js\">e()</script>", {"e()"}},
        {"upper case", "<SCRIPT TYPE=\"module\">f()</SCRIPT >", {"f()"}},
        {"quoted > in an attribute", "<script id=\"a>b\" data-x='c>d'>g()</script>", {"g()"}},
        {"empty inline script", "<script></script>", {""}},
        {"inside a comment", "<!-- <script>no()</script> --><script>yes()</script>", {"yes()"}},
        {"inside an attribute value", "<div title=\"<script>no()</script>\"></div>", {}},
        {"inside raw text", "<title><script>no()</script></title><style>/*<script>*/</style>", {}},
        {"inside noscript", "<noscript><script>no()</script></noscript><script>yes()</script>", {"yes()"}},
        {"tag-like text in a script", "<script>if (a<b && '</scri' + 'pt>') x()</script>", {"if (a<b && '</scri' + 'pt>') x()"}},
        {"end tag needs a delimiter", "<script>a='</scripts>'</script>", {"a='</scripts>'"}},
        {"line ends as the parser reads them", "<script>a()\r\nb()\rc()</script>", {"a()\nb()\nc()"}},
        {"unclosed at the end", "<script>tail()", {"tail()"}},
        {"self-closing syntax still takes content", "<script/>h()</script>", {"h()"}},
    };
    for (const ScriptCase& c : cases) EXPECT_EQ(kx::packer::inline_scripts(c.html), c.expected) << c.label;
}

// The single quotes are part of the result because a policy accepts a hash source only in quotes,
// so the text can be inserted as it is.
TEST(ScriptHash, IsTheBase64OfTheSha256InQuotes) {
    // Known digests: of the empty text and of "alert('Hello, world.');" (the CSP standard's example).
    EXPECT_EQ(kx::packer::script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    EXPECT_EQ(kx::packer::script_hash_source("alert('Hello, world.');"),
              "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
}

// Appends byte by byte, so zero bytes are kept; a string built from a C literal would end at the
// first one.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

struct TypeCase {
    const char* key;
    // A std::string rather than a C string, because the binary samples contain zero bytes.
    std::string content;
    const char* expected;
};

// Binary content is recognised by its first bytes, so JPEG data under "/logo.png" is "image/jpeg".
// Text has no such signature and goes by extension: "/login/index.txt" stays plain text although
// it looks like JSON. An svg extension wins even over PNG bytes, in either case. With no known
// extension, readable text becomes "text/plain" and other bytes "application/octet-stream".
TEST(ContentType, SignatureFirstExtensionForText) {
    const std::string png = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0,
                                   1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89});
    const std::string jpeg = bytes({0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    const std::string wasm = bytes({0, 'a', 's', 'm', 1, 0, 0, 0});
    const TypeCase cases[] = {
        {"/logo.png", jpeg, "image/jpeg"},
        {"/brand/Kalvendrix logo.jpeg", png, "image/png"},
        {"/icon.png", png, "image/png"},
        {"/sql-wasm.wasm", wasm, "application/wasm"},
        {"/icon.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        {"/ICON.SVG", png, "image/svg+xml"},
        {"/a.js", "function f() { return 1; }\n", "text/javascript"},
        {"/empty.js", "", "text/javascript"},
        {"/print-bridge.mjs", "export default 1;\n", "text/javascript"},
        {"/a.css", "body { margin: 0 }\n", "text/css"},
        {"/index.html", "<!DOCTYPE html><html></html>", "text/html"},
        {"/login/index.txt", "{\"looks\":\"like json\"}", "text/plain"},
        {"/sitemap.xml", "<?xml version=\"1.0\"?><urlset/>", "application/xml"},
        {"/manifest.webmanifest", "{\"name\":\"x\"}", "application/manifest+json"},
        {"/downloads/README.md", "# Print bridge\n", "text/markdown"},
        {"/downloads/.gitkeep", "\r\n", "text/plain"},
        {"/LICENSE", "plain words\n", "text/plain"},
        {"/blob", bytes({0x01, 0x02, 0x03, 0xfe, 0xff, 0x00, 0x10}), "application/octet-stream"},
    };
    kx::packer::ContentTyper typer;
    // Asserted before the loop, so a typer that failed to start gives one clear failure instead of
    // one for each row.
    ASSERT_TRUE(typer.ready());
    for (const TypeCase& c : cases) EXPECT_EQ(typer.content_type(c.key, c.content), c.expected) << c.key;
}

// The fixed seed makes the generator give the same sequence on each run, so a failure can be
// repeated. The sizes run from a single key to several thousand.
TEST(PerfectHash, PlacesEveryKeyInItsOwnSlot) {
    std::mt19937 rng(7);
    for (std::size_t n : {1u, 2u, 3u, 17u, 1107u, 5000u}) {
        std::vector<std::string> keys;
        std::set<std::string> seen;
        while (keys.size() < n) {
            std::string k = "/route" + std::to_string(rng() % 100000) + "/__next." + std::to_string(rng() % 97) + ".txt";
            // Only new keys are taken, because build_perfect_hash refuses duplicates. The loop
            // goes on until there are n distinct ones.
            if (seen.insert(k).second) keys.push_back(k);
        }
        auto hash = kx::packer::build_perfect_hash(keys);
        ASSERT_TRUE(hash.ok()) << n;
        std::vector<kx::bundle::AssetEntry> entries(n);
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < n; ++i) {
            // Puts each key into the slot the builder chose for it, which is the layout find_asset
            // expects when it computes the slot again from the seeds.
            entries[hash->slot_of_key[i]].key = keys[i];
            slots.insert(hash->slot_of_key[i]);
        }
        // There are as many slots as keys, so n distinct slots mean that none is empty and none is
        // shared.
        ASSERT_EQ(slots.size(), n) << "slots are a permutation";
        const kx::bundle::AssetTable table{entries, hash->bucket_seeds, {}};
        for (const std::string& k : keys) {
            const auto* e = kx::bundle::find_asset(table, k);
            ASSERT_NE(e, nullptr) << k;
            EXPECT_EQ(e->key, k);
        }
        // A perfect hash promises separate slots only for the keys it was built from; another name
        // can still land on an occupied slot. With n = 1 there is just one slot to land on. The
        // lookup therefore has to compare the stored key before it returns an entry.
        for (const char* absent : {"", "/", "/route1", "/ROUTE1/__next.1.txt", "/index.html"}) {
            if (!seen.count(absent)) {
                EXPECT_EQ(kx::bundle::find_asset(table, absent), nullptr) << absent;
            }
        }
    }
}

// Two equal keys always hash alike, so no seed could separate them. An empty list is refused as
// well.
TEST(PerfectHash, RefusesDuplicateKeys) {
    EXPECT_FALSE(kx::packer::build_perfect_hash({"/a", "/b", "/a"}).ok());
    EXPECT_FALSE(kx::packer::build_perfect_hash({}).ok());
}

TEST(PackFolder, RefusesAFolderThatIsNoWebBuild) {
    auto packed = kx::packer::pack_folder("/nonexistent/web/out", 1);
    // Must hold before error() is read on the next line. The message is checked for its advice,
    // since it is what tells a developer which build step to run first.
    ASSERT_FALSE(packed.ok());
    EXPECT_NE(packed.error().find("build the web application first"), std::string::npos) << packed.error();
}

}  // namespace
