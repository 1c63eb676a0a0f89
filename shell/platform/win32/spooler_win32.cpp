// The Windows spooler for raw jobs, Windows PowerShell for the printer list and silent PDFs.
#include <windows.h>
#include <winspool.h>

#include <nlohmann/json.hpp>

#include "platform/print/spooler.hpp"
#include "platform/win32/process.hpp"
#include "platform/win32/wide_text.hpp"

namespace kx::platform::print {
namespace {

constexpr const wchar_t* kPowerShell = L"powershell";

constexpr const wchar_t* kListScript =
    L"(Get-Printer | Select-Object Name, @{n='IsDefault';e={$_.Name -eq (Get-Printer | Where-Object "
    L"Default).Name}}) | ConvertTo-Json -Compress";

// The file and the printer reach the script through its environment, which it reads as data:
// no character of either is ever part of the command text.
constexpr const wchar_t* kPrintFileVariable = L"KALVENDRIX_PRINT_FILE";
constexpr const wchar_t* kPrintPrinterVariable = L"KALVENDRIX_PRINT_PRINTER";
constexpr const wchar_t* kPrintDefaultScript =
    L"$ErrorActionPreference='Stop'; Start-Process -FilePath $env:KALVENDRIX_PRINT_FILE -Verb Print";
constexpr const wchar_t* kPrintToScript =
    L"$ErrorActionPreference='Stop'; Start-Process -FilePath $env:KALVENDRIX_PRINT_FILE -Verb PrintTo "
    L"-ArgumentList ('\"' + $env:KALVENDRIX_PRINT_PRINTER + '\"')";

std::string trimmed(std::string text) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// PowerShell writes UTF-8 here only when told; what arrives is decoded with replacement.
std::string decoded(const std::string& bytes) { return win32::narrow(win32::widen(bytes)); }

// Sets a variable for the child about to start and takes it away again afterwards.
class ChildVariable {
public:
    ChildVariable(const wchar_t* name, const std::wstring& value) : m_name(name) {
        SetEnvironmentVariableW(m_name, value.c_str());
    }
    ChildVariable(const ChildVariable&) = delete;
    ChildVariable& operator=(const ChildVariable&) = delete;
    ~ChildVariable() { SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

// Owns an open printer and closes it on every path.
class Printer {
public:
    explicit Printer(HANDLE h) : m_handle(h) {}
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer() {
        if (m_handle != nullptr) ClosePrinter(m_handle);
    }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

Result<std::vector<SpoolerQueue>> queues_for_listing() {
    auto run = win32::run_hidden(kPowerShell, {L"-NoProfile", L"-Command", kListScript});
    if (!run) return fail("Failed to list printers: " + run.error());
    if (run->exit_code != 0) return fail(trimmed(decoded(run->standard_error)));
    const std::string text = trimmed(decoded(run->standard_output));
    std::vector<SpoolerQueue> queues;
    if (text.empty()) return queues;
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("Parse printers: ") + e.what());
    }
    // One printer comes as a single object rather than a list of one.
    const nlohmann::json items = parsed.is_array() ? parsed : nlohmann::json::array({parsed});
    for (const auto& item : items) {
        if (!item.is_object()) continue;
        const auto name = item.find("Name");
        if (name == item.end() || !name->is_string()) continue;
        const auto is_default = item.find("IsDefault");
        queues.push_back({name->get<std::string>(), is_default != item.end() && is_default->is_boolean() &&
                                                        is_default->get<bool>()});
    }
    return queues;
}

Result<std::vector<SpoolerQueue>> spooler_queues() { return queues_for_listing(); }

std::optional<RawJobFailure> spool_raw_job(const std::string& printer, const std::string& title,
                                           std::string_view bytes) {
    std::wstring name = win32::widen(printer);
    HANDLE raw = nullptr;
    if (!OpenPrinterW(name.data(), &raw, nullptr) || raw == nullptr)
        return RawJobFailure{RawJobStage::Open, static_cast<int>(GetLastError())};
    Printer handle(raw);

    std::wstring document = win32::widen(title);
    std::wstring data_type = L"RAW";
    DOC_INFO_1W info{document.data(), nullptr, data_type.data()};
    if (StartDocPrinterW(handle.get(), 1, reinterpret_cast<LPBYTE>(&info)) == 0)
        return RawJobFailure{RawJobStage::StartDocument, static_cast<int>(GetLastError())};
    if (!StartPagePrinter(handle.get())) {
        const int code = static_cast<int>(GetLastError());
        EndDocPrinter(handle.get());
        return RawJobFailure{RawJobStage::StartPage, code};
    }
    DWORD written = 0;
    const BOOL wrote = bytes.size() <= 0xFFFFFFFFu &&
                       WritePrinter(handle.get(), const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                    &written);
    const int code = static_cast<int>(GetLastError());
    EndPagePrinter(handle.get());
    EndDocPrinter(handle.get());
    if (!wrote || written < bytes.size()) return RawJobFailure{RawJobStage::Write, code, written};
    return std::nullopt;
}

Status print_pdf_for_command(PrintTarget target, const std::string& printer, const std::filesystem::path& path) {
    ChildVariable file(kPrintFileVariable, path.native());
    ChildVariable queue(kPrintPrinterVariable, win32::widen(printer));
    const wchar_t* script = target == PrintTarget::NamedPrinter ? kPrintToScript : kPrintDefaultScript;
    auto run = win32::run_hidden(kPowerShell, {L"-NoProfile", L"-Command", script});
    if (!run) return fail("PDF print failed: " + run.error());
    if (run->exit_code != 0) return fail(trimmed(decoded(run->standard_error)));
    return ok_status();
}

// The printing application reads the file after PowerShell has returned; the next silent
// print of this process replaces it.
bool pdf_file_free_after_submit() { return false; }

}  // namespace kx::platform::print
