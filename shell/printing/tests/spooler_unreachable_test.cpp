#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "printing/temp_pdf.hpp"

namespace {

// A PC whose print service is not running: every printing command answers a sentence and
// leaves nothing behind.
TEST(SpoolerUnreachable, EveryCommandSaysTheServiceIsMissing) {
    ::setenv("CUPS_SERVER", "/nonexistent/kx/cups.sock", 1);

    auto list = kx::commands::list_printers();
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), "Failed to list printers: Could not connect to the print service");

    auto raw = kx::commands::print_raw_spooler("Counter", kx::encode_base64("x"));
    ASSERT_FALSE(raw.ok());
    EXPECT_EQ(raw.error(), "Could not open printer \"Counter\" (1282)");

    auto pdf = kx::commands::print_pdf_silent(std::nullopt, kx::encode_base64("%PDF-1.4"));
    ASSERT_FALSE(pdf.ok());
    EXPECT_EQ(pdf.error(), "PDF print failed: Could not connect to the print service");
    EXPECT_FALSE(std::filesystem::exists(kx::printing::temp_pdf_path()));
}

}  // namespace
