#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

// The printing system of the desktop: queues, the default queue and job submission. Names and
// file paths travel to the scheduler as data of its requests, never through a command line.
namespace kx::platform::print {

struct SpoolerQueue {
    std::string name;  // as the scheduler reports it
    bool is_default = false;
};

// Every queue the user can print to, in the scheduler's order. The failure is the
// scheduler's reason.
Result<std::vector<SpoolerQueue>> spooler_queues();

// The queues as the list_printers command reports them: its failure is the whole answer, either
// "Failed to list printers: " with the reason the printing system could not be asked, or a text
// that the printing system's own listing tool reported.
Result<std::vector<SpoolerQueue>> queues_for_listing();

// Where a raw job stopped, with the scheduler's status code.
enum class RawJobStage { Open, StartDocument, StartPage, Write };
struct RawJobFailure {
    RawJobStage stage;
    int code = 0;
    std::size_t written = 0;  // bytes handed over before the failure
};

// One job of raw bytes on the named queue, passed to the device unchanged. A job that was
// created but could not be completed is cancelled, so no half document reaches the printer.
std::optional<RawJobFailure> spool_raw_job(const std::string& printer, const std::string& title,
                                           std::string_view bytes);

enum class PrintTarget { NamedPrinter, DefaultPrinter };

// Submits a PDF file to the named queue or to the default one. The scheduler has a copy of
// the file when this returns. The failure is the scheduler's reason.
Status spool_pdf_file(PrintTarget target, const std::string& printer, const std::string& path,
                      const std::string& title);

// The print_pdf_silent step after the file is written: its failure is the whole answer.
Status print_pdf_for_command(PrintTarget target, const std::string& printer, const std::filesystem::path& path);

// Whether the file may go as soon as print_pdf_for_command returns: a scheduler that copies it
// has done so; a printing application started for it may still have to read it.
bool pdf_file_free_after_submit();

}  // namespace kx::platform::print
