/*
 * Pairs calls with request bodies that arrive separately, and keeps the calls in order while one
 * of them waits. An upload goes from `begin` to `finish` in a map keyed by nonce and ticket, while
 * `call` queues what cannot be routed at once. `release` works from the front of the queue and
 * moves finished bodies into the call's payload. Time comes in only as an argument, so an expired
 * wait is noticed only when `release` runs.
 */
#include "platform/upload_hold.hpp"

#include <algorithm>
#include <utility>

namespace kx::platform {

UploadHold::UploadHold(Route route, LiveNonce live, std::int64_t wait_us)
    : m_route(std::move(route)), m_live(std::move(live)), m_wait_us(wait_us) {}

// The newline keeps pairs apart: "ab" with "c" and "a" with "bc" give different keys, as long as a
// nonce holds no newline.
std::string UploadHold::key(const std::string& nonce, const std::string& ticket) { return nonce + '\n' + ticket; }

Status UploadHold::may_begin(const std::string& key) const {
    if (m_uploads.count(key) != 0) return fail("upload already sent");
    if (m_uploads.size() >= kMaxUploads) return fail("too many uploads waiting");
    return ok_status();
}

std::string& UploadHold::begin(const std::string& key, std::int64_t now_us) {
    Upload& upload = m_uploads[key];
    // A reused key starts afresh, with `reading` true. References into a std::map survive changes
    // to other entries, so several bodies can be read at once.
    upload = Upload{};
    upload.since_us = now_us;
    return upload.body;
}

std::string& UploadHold::body(const std::string& key) { return m_uploads[key].body; }

void UploadHold::finish(const std::string& key, bool failed, std::int64_t now_us) {
    auto it = m_uploads.find(key);
    if (it == m_uploads.end()) return;
    it->second.reading = false;
    it->second.failed = failed;
    it->second.since_us = now_us;
    // The failed entry stays without its text, so a call naming it is answered at once instead of
    // waiting out the time.
    if (failed) it->second.body = std::string();
}

void UploadHold::call(IncomingCall call, std::vector<Part> parts, Responder answer, const std::string& nonce,
                      std::int64_t now_us) {
    if (parts.empty() && m_held.empty()) {
        m_route(std::move(call), std::move(answer));
        return;
    }
    m_held.push_back({std::move(call), std::move(parts), std::move(answer), now_us, nonce});
    release(now_us);
}

bool UploadHold::release(std::int64_t now_us) {
    while (!m_held.empty()) {
        HeldCall& first = m_held.front();
        // Once its document is gone, an upload not yet begun will never come.
        const bool gone = !m_live(first.nonce);
        bool ready = true;
        bool lost = false;
        for (const Part& part : first.parts) {
            auto it = m_uploads.find(part.key);
            if (it == m_uploads.end()) {
                // The limit itself still waits: with 30,000,000 us, a call held at 5,000,000 is
                // lost from 35,000,001.
                lost = lost || gone || now_us - first.since_us > m_wait_us;
                ready = false;
            } else if (it->second.failed) {
                lost = true;
            } else if (it->second.reading) {
                ready = false;
            }
        }
        if (!ready && !lost) break;
        HeldCall held = std::move(first);
        m_held.pop_front();
        for (const Part& part : held.parts) {
            auto it = m_uploads.find(part.key);
            if (it == m_uploads.end()) continue;
            if (!lost) std::get<Json>(held.call.payload)[part.name] = std::move(it->second.body);
            // One still being read is let go once it ends, by the sweep below.
            if (!it->second.reading) m_uploads.erase(it);
        }
        if (lost) held.answer(fail(kUploadMissing));
        else m_route(std::move(held.call), std::move(held.answer));
    }
    // Uploads no call claimed in time (their page went) are let go.
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        // A claimed upload is kept whatever its age, since its call may be waiting for another
        // part or behind an earlier call.
        const bool claimed = std::any_of(m_held.begin(), m_held.end(), [&](const HeldCall& h) {
            return std::any_of(h.parts.begin(), h.parts.end(), [&](const Part& p) { return p.key == it->first; });
        });
        if (!claimed && !it->second.reading && now_us - it->second.since_us > m_wait_us) it = m_uploads.erase(it);
        else ++it;
    }
    return !m_held.empty() || !m_uploads.empty();
}

}  // namespace kx::platform
