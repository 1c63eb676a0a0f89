// The printer list, raw spooler jobs and silent PDF printing.
#include <optional>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "platform/print/spooler.hpp"
#include "printing/printer_list.hpp"
#include "printing/temp_pdf.hpp"

namespace kx::commands {
namespace {

namespace print = platform::print;

// The title the printer's queue shows for every raw receipt or label.
constexpr const char* kRawJobTitle = "Dravelle Raw Print";

std::string raw_job_failure_text(const std::string& printer, const print::RawJobFailure& f, std::size_t total) {
    const std::string code = std::to_string(f.code);
    switch (f.stage) {
        case print::RawJobStage::Open: return "Could not open printer \"" + printer + "\" (" + code + ")";
        case print::RawJobStage::StartDocument: return "StartDocPrinter failed (" + code + ")";
        case print::RawJobStage::StartPage: return "StartPagePrinter failed (" + code + ")";
        case print::RawJobStage::Write: break;
    }
    return "WritePrinter failed (" + code + ", wrote " + std::to_string(f.written) + " of " +
           std::to_string(total) + ")";
}

}  // namespace

CommandResult list_printers() {
    auto queues = print::queues_for_listing();
    if (!queues) return std::move(queues).take_error();
    return printing::printer_list_answer(*queues);
}

CommandResult print_raw_spooler(const std::string& printer_name, const std::string& data_base64) {
    auto bytes = decode_base64_strict(data_base64);
    if (!bytes) return std::move(bytes).take_error();
    if (auto failure = print::spool_raw_job(printer_name, kRawJobTitle, *bytes))
        return fail(raw_job_failure_text(printer_name, *failure, bytes->size()));
    return Json(nullptr);
}

CommandResult print_pdf_silent(const std::optional<std::string>& printer_name, const std::string& pdf_base64) {
    auto bytes = decode_base64_strict(pdf_base64);
    if (!bytes) return std::move(bytes).take_error();

    const std::filesystem::path path = printing::temp_pdf_path();
    // Where the scheduler keeps its own copy once the submission returns, the file never
    // outlives the command, also when the write or the submission failed. Otherwise it stays
    // for the printing application, and the next silent print replaces it.
    std::optional<printing::RemoveOnExit> remove;
    if (print::pdf_file_free_after_submit()) remove.emplace(path);
    if (auto written = printing::write_private_file(path, *bytes); !written) return std::move(written).take_error();

    // A blank name means "no printer given"; any other name is used exactly as the page sent it.
    const bool named = printer_name && !printing::trim_blanks(*printer_name).empty();
    const auto target = named ? print::PrintTarget::NamedPrinter : print::PrintTarget::DefaultPrinter;
    auto printed = print::print_pdf_for_command(target, named ? *printer_name : std::string(), path);
    if (!printed) return std::move(printed).take_error();
    return Json(nullptr);
}

}  // namespace kx::commands
