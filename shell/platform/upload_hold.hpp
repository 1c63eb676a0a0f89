#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/channel.hpp"

namespace kx::platform {

// The shell's own pages send long arguments (a snapshot of many megabytes) as request bodies
// beside the call's message, each named by the document's nonce and a ticket. A call naming
// uploads is held until they have all arrived, and every call after it is held behind it, so
// answers keep the order of the calls. A call whose upload failed, or never began within the
// wait, or whose document is gone before it began, is answered with `kUploadMissing` instead.
//
// No toolkit here: the window feeds it what arrives and the time, and keeps a one-second timer
// running while `release` says something still waits.
class UploadHold {
public:
    static constexpr const char* kUploadMissing = "Command arguments could not be sent: an upload did not arrive";
    // Uploads arrived or being read at one time; a page sends one or two per call.
    static constexpr std::size_t kMaxUploads = 16;
    static constexpr std::int64_t kDefaultWaitUs = 30LL * 1000 * 1000;

    using Route = std::function<void(IncomingCall, Responder)>;
    // Whether a nonce still names a document the window holds (on show or loading).
    using LiveNonce = std::function<bool(const std::string&)>;

    struct Part {
        std::string name;  // the argument the upload's body becomes
        std::string key;   // see `key`
    };

    UploadHold(Route route, LiveNonce live, std::int64_t wait_us = kDefaultWaitUs);

    static std::string key(const std::string& nonce, const std::string& ticket);

    // Whether an upload under `key` may begin now.
    Status may_begin(const std::string& key) const;
    // Begins an upload; its body is read into the text returned, which stays in place until
    // `finish` (its size may change while reading).
    std::string& begin(const std::string& key, std::int64_t now_us);
    std::string& body(const std::string& key);
    // The upload's body has been read whole, or its reading failed.
    void finish(const std::string& key, bool failed, std::int64_t now_us);

    // Routes the call at once when nothing is held and it names no uploads; else holds it.
    void call(IncomingCall call, std::vector<Part> parts, Responder answer, const std::string& nonce,
              std::int64_t now_us);

    // Routes the held calls whose uploads are all here, in order, fails those that cannot be
    // completed, and lets go uploads no call claimed within the wait. True while something
    // still waits, so the caller looks again a moment later.
    bool release(std::int64_t now_us);

    std::size_t held_calls() const { return m_held.size(); }
    std::size_t uploads() const { return m_uploads.size(); }

private:
    struct Upload {
        std::string body;
        std::int64_t since_us = 0;
        bool reading = true;
        bool failed = false;
    };
    struct HeldCall {
        IncomingCall call;
        std::vector<Part> parts;
        Responder answer;
        std::int64_t since_us = 0;
        std::string nonce;
    };

    Route m_route;
    LiveNonce m_live;
    std::int64_t m_wait_us;
    std::map<std::string, Upload> m_uploads;  // by key
    std::deque<HeldCall> m_held;
};

}  // namespace kx::platform
