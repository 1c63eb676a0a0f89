/*
 * Tests the temporary PDF file: where its name comes from, how it is written and what happens when
 * writing can't start. The fixture points TMPDIR at a fresh folder for each test and restores the
 * old value afterwards, so the path must be asked for after SetUp has run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "commands/commands.hpp"
#include "loopback_listener.hpp"
#include "printing/temp_pdf.hpp"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A private temporary folder as $TMPDIR for one test; the name carries every character a
// command line would trip over.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/kx-print-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_dir = m_root / "it's \"$HOME\" `id`";
        fs::create_directories(m_dir);
        const char* old = std::getenv("TMPDIR");
        // Copied into a string, since the setenv below may invalidate the pointer from getenv. An
        // empty optional means the variable was unset, which differs from set but empty.
        if (old) m_old = old;
        ::setenv("TMPDIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // The error_code overload keeps a failed clean-up from throwing.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path m_root, m_dir;
    std::optional<std::string> m_old;
};

TEST_F(TempFolder, PathIsTheProcessNameInTmpdirOrTmp) {
    EXPECT_EQ(kx::printing::temp_pdf_path(), m_dir / ("kalvendrix-print-" + std::to_string(::getpid()) + ".pdf"));
    ::setenv("TMPDIR", "", 1);
    // An empty TMPDIR counts as unset.
    EXPECT_EQ(kx::printing::temp_pdf_path().parent_path(), fs::path("/tmp"));
}

TEST_F(TempFolder, WritesAPrivateFileAndReplacesAnOldOne) {
    const fs::path path = kx::printing::temp_pdf_path();
    ASSERT_TRUE(kx::printing::write_private_file(path, "old, longer content").ok());
    const std::string pdf = "%PDF-1.7\n" + kx::testing::all_byte_values(8) + "%%EOF\n";
    ASSERT_TRUE(kx::printing::write_private_file(path, pdf).ok());
    EXPECT_EQ(read_all(path), pdf);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Someone who plants a link at the predictable name must not get another file overwritten.
TEST_F(TempFolder, ALinkAtTheNameIsReplacedNotFollowed) {
    const fs::path victim = m_root / "victim.txt";
    std::ofstream(victim) << "keep me";
    const fs::path path = kx::printing::temp_pdf_path();
    fs::create_symlink(victim, path);
    ASSERT_TRUE(kx::printing::write_private_file(path, "%PDF-1.4").ok());
    EXPECT_EQ(read_all(victim), "keep me");
    // Needed beside the content check, because read_all follows links and would also succeed
    // through one.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_all(path), "%PDF-1.4");
}

TEST_F(TempFolder, MissingFolderAnswersTheFileSystemText) {
    ::setenv("TMPDIR", (m_root / "not-there").c_str(), 1);
    // Building the path does not need the folder to exist; the write is what fails.
    auto written = kx::printing::write_private_file(kx::printing::temp_pdf_path(), "%PDF");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "No such file or directory");
}

TEST_F(TempFolder, BadBase64IsRefusedBeforeAnyFileIsWritten) {
    // The line break inside the text is outside the base64 alphabet, and decoding is strict.
    auto answer = kx::commands::print_pdf_silent(std::nullopt, "JVBERi0x\r\nLjQ=");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("Invalid base64: ", 0), 0u) << answer.error();
    EXPECT_FALSE(fs::exists(kx::printing::temp_pdf_path()));
}

}  // namespace
