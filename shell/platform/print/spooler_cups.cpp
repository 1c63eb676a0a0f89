#include <cups/cups.h>

#include <algorithm>
#include <utility>

#include "platform/print/spooler.hpp"

namespace kx::platform::print {
namespace {

// Owns a destination array as the library hands it out.
class Destinations {
public:
    Destinations(int count, cups_dest_t* dests) : m_count(count), m_dests(dests) {}
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;
    ~Destinations() {
        if (m_dests) cupsFreeDests(m_count, m_dests);
    }
    int count() const { return m_dests ? m_count : 0; }
    const cups_dest_t& operator[](int i) const { return m_dests[i]; }
    cups_dest_t* first() const { return m_dests; }

private:
    int m_count;
    cups_dest_t* m_dests;
};

// One connection to the scheduler for one command; closed when the command ends.
class Connection {
public:
    Connection()
        : m_http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (m_http) httpClose(m_http);
    }
    http_t* get() const { return m_http; }
    explicit operator bool() const { return m_http != nullptr; }

private:
    // A scheduler on another machine may be slow to answer; the window waits at most this.
    static constexpr int kConnectTimeoutMs = 15000;
    http_t* m_http;
};

constexpr const char* kNoScheduler = "Could not connect to the print service";

// Cancels a created job unless it was completed.
class PendingJob {
public:
    PendingJob(http_t* http, std::string queue, int id) : m_http(http), m_queue(std::move(queue)), m_id(id) {}
    PendingJob(const PendingJob&) = delete;
    PendingJob& operator=(const PendingJob&) = delete;
    ~PendingJob() {
        if (m_id > 0) cupsCancelJob2(m_http, m_queue.c_str(), m_id, 0);
    }
    void completed() { m_id = 0; }

private:
    http_t* m_http;
    std::string m_queue;
    int m_id;
};

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }
int last_code() { return static_cast<int>(cupsLastError()); }
std::string last_reason() {
    const char* text = cupsLastErrorString();
    return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

// Chunks keep each request write small; the scheduler takes them as one document.
constexpr std::size_t kWriteChunk = 64 * 1024;

}  // namespace

Result<std::vector<SpoolerQueue>> spooler_queues() {
    Connection http;
    if (!http) return fail(kNoScheduler);
    cups_dest_t* raw = nullptr;
    const int count = cupsGetDests2(http.get(), &raw);
    Destinations dests(count, raw);
    // No queues at all is not an error: the scheduler answers "not found" for an empty list.
    if (dests.count() == 0 && failed(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        return fail(last_reason());

    std::vector<SpoolerQueue> out;
    for (int i = 0; i < dests.count(); ++i) {
        const cups_dest_t& d = dests[i];
        // Saved instances are option presets of a queue, not printers of their own.
        if (d.instance != nullptr || d.name == nullptr) continue;
        out.push_back({d.name, d.is_default != 0});
    }
    return out;
}

std::optional<RawJobFailure> spool_raw_job(const std::string& printer, const std::string& title,
                                           std::string_view bytes) {
    // An empty name would otherwise select the default queue.
    if (printer.empty()) return RawJobFailure{RawJobStage::Open, IPP_STATUS_ERROR_NOT_FOUND, 0};
    Connection http;
    if (!http) return RawJobFailure{RawJobStage::Open, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, 0};
    Destinations dest(1, cupsGetNamedDest(http.get(), printer.c_str(), nullptr));
    if (dest.count() == 0) return RawJobFailure{RawJobStage::Open, last_code(), 0};
    const std::string queue = dest.first()->name;

    const int job_id = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), 0, nullptr);
    if (job_id <= 0) return RawJobFailure{RawJobStage::StartDocument, last_code(), 0};
    PendingJob job(http.get(), queue, job_id);

    if (cupsStartDocument(http.get(), queue.c_str(), job_id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return RawJobFailure{RawJobStage::StartPage, last_code(), 0};

    std::size_t written = 0;
    bool write_ok = true;
    while (written < bytes.size()) {
        const std::size_t n = std::min(kWriteChunk, bytes.size() - written);
        if (cupsWriteRequestData(http.get(), bytes.data() + written, n) != HTTP_STATUS_CONTINUE) {
            write_ok = false;
            break;
        }
        written += n;
    }
    // The answer to the document request arrives here, also after a failed write.
    const ipp_status_t finished = cupsFinishDocument(http.get(), queue.c_str());
    if (!write_ok || failed(finished)) {
        int code = last_code();
        if (!failed(static_cast<ipp_status_t>(code))) code = IPP_STATUS_ERROR_INTERNAL;
        return RawJobFailure{RawJobStage::Write, code, written};
    }
    job.completed();
    return std::nullopt;
}

Status spool_pdf_file(PrintTarget target, const std::string& printer, const std::string& path,
                      const std::string& title) {
    Connection http;
    if (!http) return fail(kNoScheduler);
    const char* name = target == PrintTarget::NamedPrinter ? printer.c_str() : nullptr;
    Destinations dest(1, cupsGetNamedDest(http.get(), name, nullptr));
    if (dest.count() == 0) return fail(last_reason());
    const cups_dest_t* d = dest.first();

    // The queue's saved choices (paper, sides) apply as they do to any document of the user.
    cups_option_t* options = nullptr;
    int num_options = 0;
    for (int i = 0; i < d->num_options; ++i)
        num_options = cupsAddOption(d->options[i].name, d->options[i].value, num_options, &options);
    num_options = cupsAddOption("document-format", CUPS_FORMAT_PDF, num_options, &options);

    const int job_id = cupsPrintFile2(http.get(), d->name, path.c_str(), title.c_str(), num_options, options);
    cupsFreeOptions(num_options, options);
    if (job_id <= 0) return fail(last_reason());
    return ok_status();
}

Result<std::vector<SpoolerQueue>> queues_for_listing() {
    auto queues = spooler_queues();
    if (!queues) return fail("Failed to list printers: " + queues.error());
    return queues;
}

Status print_pdf_for_command(PrintTarget target, const std::string& printer, const std::filesystem::path& path) {
    auto spooled = spool_pdf_file(target, printer, path.string(), path.filename().string());
    if (!spooled) return fail("PDF print failed: " + spooled.error());
    return spooled;
}

bool pdf_file_free_after_submit() { return true; }

}  // namespace kx::platform::print
