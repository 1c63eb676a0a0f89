/*
 * Downloads one https address into memory, up to a size limit, without stalling the caller's main
 * loop. When https_get can acquire the default main context, a worker thread does the transfer and
 * the caller iterates the context until the worker sets a flag; otherwise the transfer runs on the
 * calling thread. The transfer checks each address before requesting it, follows redirects itself
 * and then reads the body in chunks.
 */
#include "platform/updater/https_fetch.hpp"

#include <atomic>
#include <optional>
#include <thread>

#include <libsoup/soup.h>

#include "platform/gobject.hpp"
#include "platform/updater/update_endpoint.hpp"

namespace kx::platform::updater {

namespace {

constexpr gsize kReadChunk = 64 * 1024;

// The signal is emitted when the ordinary certificate check has found a problem, so returning TRUE
// admits this one certificate in addition to those that pass by themselves.
gboolean accept_pinned_certificate(SoupMessage*, GTlsCertificate* peer, GTlsCertificateFlags, gpointer pinned) {
    return pinned != nullptr && peer != nullptr && g_tls_certificate_is_same(peer, G_TLS_CERTIFICATE(pinned));
}

// Hops count from 0 and the limit is tested after a redirect arrives, so ten redirects are
// followed and the eleventh fails.
constexpr int kMaxRedirects = 10;

Result<FetchAnswer> fetch_on_this_thread(const std::string& url, const FetchLimits& limits, const FetchTrust& trust) {
    if (!is_https_address(url)) return fail("Update request refused: not an https address: " + url);

    // A session of this thread's own, used only here.
    auto session = GObjectPtr<SoupSession>::adopt(soup_session_new_with_options(
        "timeout", static_cast<guint>(limits.idle_timeout.count()), "user-agent", trust.user_agent.c_str(), nullptr));

    // Stays null when no certificate is named or loaded; no handler is then connected and the
    // ordinary check decides alone. It is declared before the message so that it outlives it: the
    // handler holds only a plain pointer.
    GObjectPtr<GTlsCertificate> pinned;
#ifdef KX_TEST_HOOKS
    if (!trust.pinned_certificate_file.empty() &&
        g_file_test(trust.pinned_certificate_file.c_str(), G_FILE_TEST_IS_REGULAR)) {
        GErrorPtr error;
        pinned = GObjectPtr<GTlsCertificate>::adopt(
            g_tls_certificate_new_from_file(trust.pinned_certificate_file.c_str(), error.out()));
    }
#else
    (void)accept_pinned_certificate;
#endif

    // Redirects are followed here, one hop at a time, so that every address on the way is
    // checked: a single plain-http hop would let anyone on the network answer in its place.
    std::string address = url;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> stream;
    for (int hop = 0;; ++hop) {
        message = GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", address.c_str()));
        if (!message) return fail("Update request refused: not a valid address: " + address);
        // Without this flag libsoup would follow redirects itself and the address check below
        // would be bypassed.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        soup_message_headers_replace(soup_message_get_request_headers(message.get()), "Cache-Control", "no-cache");
        if (pinned) {
            g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(accept_pinned_certificate), pinned.get());
        }
        GErrorPtr error;
        stream = GObjectPtr<GInputStream>::adopt(soup_session_send(session.get(), message.get(), nullptr, error.out()));
        if (!stream) return fail(std::string("Update request to ") + address + " failed: " + error.message());

        const unsigned status = soup_message_get_status(message.get());
        const char* location =
            soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
        // A redirect status without a Location header also leaves the loop and is returned to the
        // caller as an ordinary answer.
        if (!SOUP_STATUS_IS_REDIRECTION(status) || location == nullptr) break;
        g_input_stream_close(stream.get(), nullptr, nullptr);
        if (hop >= kMaxRedirects) return fail("Update request to " + url + " was redirected too many times");
        GErrorPtr resolve_error;
        // Location may be relative: "../z" seen from the path "/x/y" becomes "/z" on the same
        // host. The https check therefore runs on the resolved address.
        GString_ next(g_uri_resolve_relative(address.c_str(), location, G_URI_FLAGS_NONE, resolve_error.out()));
        if (!next) return fail("Update request to " + url + " was redirected to an invalid address");
        if (!is_https_address(next.get())) {
            return fail("Update request to " + url + " was redirected away from https: " + next.get());
        }
        address = next.get();
    }

    FetchAnswer answer;
    // An error status such as 404 is still an answer, not a failure; the caller has to look at it.
    answer.status = soup_message_get_status(message.get());
    // The length is 0 when the server announces none, so this only refuses early. The count kept
    // while reading is what enforces the limit.
    goffset announced = soup_message_headers_get_content_length(soup_message_get_response_headers(message.get()));
    if (announced > 0 && static_cast<std::size_t>(announced) > limits.max_bytes) {
        return fail("Update answer from " + url + " is larger than " + std::to_string(limits.max_bytes) + " bytes");
    }
    for (;;) {
        GErrorPtr read_error;
        // Null means an error and an empty chunk means the end of the body. Every path after a
        // successful read has to release the chunk.
        GBytes* chunk = g_input_stream_read_bytes(stream.get(), kReadChunk, nullptr, read_error.out());
        if (chunk == nullptr) return fail(std::string("Update download from ") + url + " failed: " + read_error.message());
        gsize size = 0;
        const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(chunk, &size));
        if (size == 0) {
            g_bytes_unref(chunk);
            break;
        }
        // Tested before appending, so the body never exceeds the limit: with a limit of 100000 and
        // 65536 bytes held, a chunk of 40000 is refused. A body of exactly the limit passes.
        if (answer.body.size() + size > limits.max_bytes) {
            g_bytes_unref(chunk);
            return fail("Update answer from " + url + " is larger than " + std::to_string(limits.max_bytes) + " bytes");
        }
        answer.body.insert(answer.body.end(), data, data + size);
        g_bytes_unref(chunk);
    }
    GErrorPtr close_error;
    g_input_stream_close(stream.get(), nullptr, close_error.out());
    return answer;
}

}  // namespace

// Blocks until the transfer ends, but other handlers of the main loop may run meanwhile, so
// callers must expect their state to change during the call.
Result<FetchAnswer> https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust) {
    GMainContext* context = g_main_context_default();
    // Without the main context (another thread runs it) there is nothing to keep serving: wait plainly.
    if (!g_main_context_acquire(context)) return fetch_on_this_thread(url, limits, trust);

    std::optional<Result<FetchAnswer>> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The order matters: the result must be complete before the flag is seen, and the flag
        // must be set before the wakeup, or the caller could wake, find it unset and block again.
        result.emplace(fetch_on_this_thread(url, limits, trust));
        done.store(true);
        g_main_context_wakeup(context);
    });
    while (!done.load()) g_main_context_iteration(context, TRUE);
    // Joined before returning because the worker uses this function's locals by reference.
    worker.join();
    g_main_context_release(context);
    return std::move(*result);
}

}  // namespace kx::platform::updater
