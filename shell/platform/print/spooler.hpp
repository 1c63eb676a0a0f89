#pragma once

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

}  // namespace kx::platform::print
