/*
 * Shows and closes desktop notices over D-Bus and keeps a list of those still open. show() gives
 * out a local id at once and sends Notify asynchronously; the answer later ties that id to the
 * service's own number, which closing needs. Notices leave the list through close(), a failed
 * Notify or the service's NotificationClosed signal. Callbacks reach the shared State through weak
 * references, so they may arrive after the notifier has been destroyed. The map has no lock, so
 * calls and callbacks must run on the same thread.
 */
#include "platform/notifications/desktop_notifier.hpp"

#include <cstdlib>
#include <map>
#include <optional>

#include <gio/gio.h>

#include "platform/gobject.hpp"

namespace kx::platform::notifications {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// A service that does not answer within this time gets no more waiting: the notice is dropped.
constexpr int kCallTimeoutMs = 5000;

// A session bus to talk to, without starting one: asking GLib for the bus when none runs would
// launch a bus daemon for the display as a side effect.
bool session_bus_known() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    // With no address in the environment, the bus socket's usual place in the runtime directory is
    // tried.
    const std::string socket = std::string(runtime) + "/bus";
    return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

struct DesktopNotifier::State {
    std::string app_name;
    GObjectPtr<GDBusConnection> bus;
    GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    // Set before the attempt, so the bus is looked for once per notifier; after a failure, later
    // notices are dropped without another try.
    bool bus_tried = false;
    guint closed_subscription = 0;
    int64_t next_id = 1;
    struct Entry {
        Notice notice;
        std::optional<uint32_t> server_id;  // known once the service answered
        // Set when close() comes before the service's answer; active() hides the entry from then
        // on.
        bool close_requested = false;
    };
    // Keyed by the local id, which only grows, so active() lists notices in the order they were
    // shown.
    std::map<int64_t, Entry> shown;

    // The signal handler holds only a weak reference: a signal already queued when the notifier
    // goes finds the state gone and does nothing.
    static GDBusConnection* connection(const std::shared_ptr<State>& self) {
        State& s = *self;
        if (!s.bus_tried) {
            s.bus_tried = true;
            if (session_bus_known()) {
                GErrorPtr error;
                s.bus = GObjectPtr<GDBusConnection>::adopt(
                    g_bus_get_sync(G_BUS_TYPE_SESSION, s.cancellable.get(), error.out()));
                if (s.bus) {
                    // The subscription owns the heap-allocated weak_ptr and frees it through the
                    // last argument, so on_closed() must not delete it.
                    s.closed_subscription = g_dbus_connection_signal_subscribe(
                        s.bus.get(), kService, kInterface, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                        &State::on_closed, new std::weak_ptr<State>(self),
                        [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
                }
            }
        }
        return s.bus.get();
    }

    void send_close(uint32_t server_id) {
        if (!bus) return;
        // No answer is awaited, and NO_AUTO_START keeps the bus from launching a service merely to
        // close a notice.
        g_dbus_connection_call(bus.get(), kService, kPath, kInterface, "CloseNotification", g_variant_new("(u)", server_id),
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable.get(), nullptr,
                               nullptr);
    }

    static void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                          gpointer data) {
        auto self = static_cast<std::weak_ptr<State>*>(data)->lock();
        if (!self) return;
        uint32_t server_id = 0;
        uint32_t reason = 0;
        // g_variant_get() requires the format to match the value, so a signal of another shape is
        // ignored first.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
        g_variant_get(parameters, "(uu)", &server_id, &reason);
        // The signal carries the service's number, not the map's key, hence the search. An entry
        // still waiting for its number is an empty optional and matches none.
        for (auto it = self->shown.begin(); it != self->shown.end(); ++it) {
            if (it->second.server_id == server_id) {
                self->shown.erase(it);
                return;
            }
        }
    }
};

namespace {

// What a pending Notify call needs when its answer comes, possibly after the notifier is gone.
struct PendingShow {
    std::weak_ptr<DesktopNotifier::State> state;
    int64_t id;
};

void on_notify_answer(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the object show() allocated, so it is freed on every return path.
    std::unique_ptr<PendingShow> pending(static_cast<PendingShow*>(data));
    GErrorPtr error;
    // A null reply covers refusal, timeout and the cancellation sent by the destructor. Otherwise
    // the reply is ours and must be released on each path.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
    auto state = pending->state.lock();
    if (!state) {
        if (reply) g_variant_unref(reply);
        return;
    }
    auto it = state->shown.find(pending->id);
    if (!reply) {
        // No service, or it refused: the notice was never shown.
        if (it != state->shown.end()) state->shown.erase(it);
        return;
    }
    uint32_t server_id = 0;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)"))) g_variant_get(reply, "(u)", &server_id);
    g_variant_unref(reply);
    if (it == state->shown.end()) return;
    it->second.server_id = server_id;
    // Carries out a close that had to wait. If close(1) came before the answer and the service now
    // reports 7, CloseNotification is sent for 7 and entry 1 is removed.
    if (it->second.close_requested) {
        state->send_close(server_id);
        state->shown.erase(it);
    }
}

}  // namespace

namespace {

// The bus carries only valid UTF-8; anything else is mended rather than refused.
std::string valid_utf8(const std::string& text) {
    GString_ valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    return valid ? std::string(valid.get()) : std::string();
}

}  // namespace

// The text is mended before it is escaped because g_markup_escape_text() expects valid UTF-8. The
// title is not escaped, only mended.
std::string notice_body_text(const std::string& body) {
    const std::string valid = valid_utf8(body);
    GString_ escaped(g_markup_escape_text(valid.c_str(), static_cast<gssize>(valid.size())));
    return escaped ? std::string(escaped.get()) : std::string();
}

DesktopNotifier::DesktopNotifier(std::string app_name) : m_state(std::make_shared<State>()) {
    m_state->app_name = std::move(app_name);
}

DesktopNotifier::~DesktopNotifier() {
    // Ends pending calls early instead of leaving them to their timeout. Their callbacks still run
    // later, find the state gone and only free what they hold. Notices already on screen are not
    // closed.
    g_cancellable_cancel(m_state->cancellable.get());
    if (m_state->bus && m_state->closed_subscription != 0)
        g_dbus_connection_signal_unsubscribe(m_state->bus.get(), m_state->closed_subscription);
}

int64_t DesktopNotifier::show(const Notice& notice) {
    const int64_t id = m_state->next_id++;
    GDBusConnection* bus = State::connection(m_state);
    // The caller still gets a fresh id, but nothing is recorded under it, so a later close(id)
    // does nothing.
    if (bus == nullptr) return id;
    // Recorded before the call is sent, so that on_notify_answer() and an early close() can find
    // it.
    m_state->shown[id] = State::Entry{notice, std::nullopt, false};

    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    const std::string title = valid_utf8(notice.title);
    const std::string body = notice_body_text(notice.body);
    // The 0 asks for a new notice rather than a replacement, and -1 leaves the display time to the
    // service. g_variant_new() consumes both builders, and the call below takes over the floating
    // result, so nothing is freed here.
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", m_state->app_name.c_str(), 0u, "", title.c_str(),
                                         body.c_str(), &actions, &hints, -1);
    g_dbus_connection_call(bus, kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_state->cancellable.get(), &on_notify_answer,
                           new PendingShow{m_state, id});
    return id;
}

// Unknown ids, and ids already closed, are ignored, so closing twice is harmless.
void DesktopNotifier::close(int64_t id) {
    auto it = m_state->shown.find(id);
    if (it == m_state->shown.end()) return;
    if (!it->second.server_id) {
        // Closed as soon as the service says which one it is.
        it->second.close_requested = true;
        return;
    }
    m_state->send_close(*it->second.server_id);
    // Removed without waiting for the service; the NotificationClosed signal that follows finds no
    // entry and changes nothing.
    m_state->shown.erase(it);
}

void DesktopNotifier::close_all() {
    // The ids are copied first because close() erases from the map that would otherwise be under
    // iteration.
    std::vector<int64_t> ids;
    for (const auto& [id, entry] : m_state->shown) ids.push_back(id);
    for (int64_t id : ids) close(id);
}

std::vector<ShownNotice> DesktopNotifier::active() const {
    std::vector<ShownNotice> list;
    for (const auto& [id, entry] : m_state->shown)
        if (!entry.close_requested) list.push_back({id, entry.notice});
    return list;
}

}  // namespace kx::platform::notifications
