/*
 * Checks how a suggested download name becomes a bare file name, and how a free path is then
 * picked for it. The first test only handles text, while the second creates files in a temporary
 * folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/downloads.hpp"

namespace {

using kx::platform::clean_download_name;
using kx::platform::free_download_path;

TEST(DownloadName, IsABareCleanedName) {
    struct Case {
        const char* suggested;
        std::string saved;
    };
    const Case cases[] = {
        {"Invoice-2291.pdf", "Invoice-2291.pdf"},
        {"../../.bashrc", "bashrc"},
        {"C:\\Users\\x\\report.csv", "report.csv"},
        {"bill\n7\x01.pdf", "bill7.pdf"},
        {"...", "download"},
        {"", "download"},
        {" Stock list. ", "Stock list"},
        {"/etc/", "download"},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_download_name(c.suggested), c.saved) << c.suggested;
    const std::string long_name = std::string(300, 'a') + ".pdf";
    // The input is 304 bytes long, so this passes only if the name is really shortened.
    EXPECT_LE(clean_download_name(long_name).size(), 200u);
    // Cut inside a two-byte character, the name still ends on a whole one.
    const std::string cut = clean_download_name(std::string(199, 'a') + "\xC3\xA9" + "x");
    // The two-byte character fills bytes 199 and 200, so a cut at 200 would split it. It is
    // dropped whole, leaving 199 bytes.
    EXPECT_EQ(cut, std::string(199, 'a'));
}

TEST(DownloadName, NeverTakesAnExistingFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-downloads-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a mutable
    // string.
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    EXPECT_EQ(free_download_path(folder, "Invoice 7.pdf"), folder / "Invoice 7.pdf");
    // The temporary stream closes at the end of this statement, so the file exists before the next
    // lookup.
    std::ofstream(folder / "Invoice 7.pdf") << "first";
    EXPECT_EQ(free_download_path(folder, "Invoice 7.pdf"), folder / "Invoice 7 (1).pdf");
    std::ofstream(folder / "Invoice 7 (1).pdf") << "second";
    EXPECT_EQ(free_download_path(folder, "Invoice 7.pdf"), folder / "Invoice 7 (2).pdf");
    std::filesystem::remove_all(folder);
}

}  // namespace
