#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx::platform::notifications {

struct Notice {
    std::string title;
    std::string body;
};

struct ShownNotice {
    int64_t id = 0;
    Notice notice;
};

// The desktop's notification service, reached over the session bus. Showing never waits for
// the service and never fails outward: with no bus, or no service on it, nothing is shown.
class DesktopNotifier {
public:
    explicit DesktopNotifier(std::string app_name);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Hands the notice to the service; answers the identifier the page may close it by.
    int64_t show(const Notice& notice);
    void close(int64_t id);
    void close_all();
    // The notices shown and not yet closed (by the page, the user or the service).
    std::vector<ShownNotice> active() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The text the service shows as the body: services may read it as markup, so every character
// that markup gives a meaning is escaped and the cloud's text is shown as it was written.
std::string notice_body_text(const std::string& body);

}  // namespace kx::platform::notifications
