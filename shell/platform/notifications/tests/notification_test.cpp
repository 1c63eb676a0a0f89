// The notification plugin against a stand-in of the desktop's notification service on a
// private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bundle/grant_table.hpp"
#include "platform/notifications/desktop_notifier.hpp"
#include "platform/notifications/notification_plugin.hpp"

namespace kx::platform::notifications {
namespace {

// GDBus checks each incoming call against these signatures before on_call sees it, so the eight
// inputs of Notify must stay in step with the format string there. A method that is not declared
// here is refused by GDBus itself.
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)XML";

// One Notify call as it arrived. The id is the one the service gave out in its answer, not one
// chosen by the shell.
struct Shown {
    std::string app, summary, body;
    uint32_t id;
};

// Records what the shell sends, as a desktop's notification daemon would receive it.
class FakeNotificationService {
public:
    // Opens a connection of its own to the bus at `address`. The object is registered before the
    // name is requested, so a caller that finds the name owned also finds the object. Ownership
    // arrives through a callback, so named() stays false until the main loop has run.
    explicit FakeNotificationService(const char* address) {
        m_conn = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        m_info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeNotificationService::on_call, nullptr, nullptr, {}};
        m_object = g_dbus_connection_register_object(m_conn, "/org/freedesktop/Notifications", m_info->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
        m_owner = g_bus_own_name_on_connection(
            m_conn, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeNotificationService*>(self)->m_named = true; },
            nullptr, this, nullptr);
    }
    // Gives up the name and the object while the connection is still open; both registrations hold
    // a pointer to this object.
    ~FakeNotificationService() {
        g_bus_unown_name(m_owner);
        g_dbus_connection_unregister_object(m_conn, m_object);
        g_dbus_node_info_unref(m_info);
        g_dbus_connection_close_sync(m_conn, nullptr, nullptr);
        g_object_unref(m_conn);
    }

    bool named() const { return m_named; }
    const std::vector<Shown>& shown() const { return m_shown; }
    const std::vector<uint32_t>& closed() const { return m_closed; }

    // The user dismisses a notification on the desktop.
    void dismiss(uint32_t id) {
        // A null destination broadcasts the signal, so whichever connection subscribed to it hears
        // it without the service knowing its bus name.
        g_dbus_connection_emit_signal(m_conn, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      "NotificationClosed", g_variant_new("(uu)", id, 2u), nullptr);
    }

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationService*>(data);
        if (g_strcmp0(method, "Notify") == 0) {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            gint32 timeout = 0;
            // The & formats lend pointers into `parameters`, which is why Shown copies them into
            // strings. The null targets skip the actions array and the hints dictionary, which no
            // test looks at.
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr,
                          &timeout);
            // Ids start at 1, and `replaces` is read but not used, so each Notify adds a new entry
            // to m_shown.
            const uint32_t id = ++self->m_last_id;
            self->m_shown.push_back({app, summary, body, id});
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
            return;
        }
        // The introspection data declares just two methods, so a call that reaches this point is
        // CloseNotification.
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        self->m_closed.push_back(id);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Sent after the reply on the same connection, so the caller sees its call answered first
        // and then the same closing signal that a dismissal by the user gives.
        self->dismiss(id);
    }

    GDBusConnection* m_conn = nullptr;
    GDBusNodeInfo* m_info = nullptr;
    guint m_object = 0;
    guint m_owner = 0;
    bool m_named = false;
    uint32_t m_last_id = 0;
    std::vector<Shown> m_shown;
    std::vector<uint32_t> m_closed;
};

// Runs the main loop until `done` holds, at most a few seconds.
bool wait_until(const std::function<bool()>& done) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop. Tests may pass a `done` that calls the plugin; it is run again on each
    // round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Does not block when no event is pending; a blocking iteration could sleep past the
        // deadline. The fake service's callbacks are delivered on this default context too, so
        // nothing reaches it while a test is not waiting.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Gives each test a private bus, so neither the user's real desktop nor another test's notices can
// interfere.
class NotificationTest : public ::testing::Test {
protected:
    // Starting the test bus also sets DBUS_SESSION_BUS_ADDRESS, which is how a plugin made later
    // finds this bus without being given an address.
    void SetUp() override {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
    }
    void TearDown() override {
        // The service closes its connection while the bus is still running. Plugins are locals of
        // the test bodies and are already destroyed by now.
        m_service.reset();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }
    // Kept out of SetUp so that a test can run with a bus but no service. It returns after the
    // name is owned, so a notice sent next has a receiver.
    FakeNotificationService& start_service() {
        m_service = std::make_unique<FakeNotificationService>(g_test_dbus_get_bus_address(m_bus));
        EXPECT_TRUE(wait_until([&] { return m_service->named(); }));
        return *m_service;
    }

    GTestDBus* m_bus = nullptr;
    std::unique_ptr<FakeNotificationService> m_service;
};

TEST_F(NotificationTest, ShowsTheTitleAndTheBodyAsPlainText) {
    FakeNotificationService& service = start_service();
    auto plugin = make_notification_plugin("Kalvendrix");
    auto answer = plugin->invoke("notify", {{"title", "Low stock: Toor Dal"}, {"body", "Only <b>3</b> left & reorder"}}, nullptr);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().is_null());
    // A good answer does not show that the notice arrived; the service records it only while the
    // loop runs. The assertion also guards the indexing below.
    ASSERT_TRUE(wait_until([&] { return service.shown().size() == 1; }));
    EXPECT_EQ(service.shown()[0].app, "Kalvendrix");
    EXPECT_EQ(service.shown()[0].summary, "Low stock: Toor Dal");
    // A body the service would read as markup is shown as the text it is.
    EXPECT_EQ(service.shown()[0].body, "Only &lt;b&gt;3&lt;/b&gt; left &amp; reorder");
}

TEST_F(NotificationTest, ALongTitleIsCutBetweenCharacters) {
    FakeNotificationService& service = start_service();
    auto plugin = make_notification_plugin("Kalvendrix");
    std::string rupees;
    // 300 characters make 900 bytes, well over the 500 allowed. Since 500 is not a multiple of
    // three, a cut at exactly that byte would split a character: 166 whole ones take 498 bytes.
    for (int i = 0; i < 300; ++i) rupees += "₹";  // three bytes each
    ASSERT_TRUE(plugin->invoke("notify", {{"title", rupees}}, nullptr).ok());
    ASSERT_TRUE(wait_until([&] { return service.shown().size() == 1; }));
    const std::string& summary = service.shown()[0].summary;
    EXPECT_LE(summary.size(), 500u);
    EXPECT_EQ(summary.size() % 3, 0u);
    EXPECT_TRUE(g_utf8_validate(summary.c_str(), static_cast<gssize>(summary.size()), nullptr));
}

TEST_F(NotificationTest, ActiveNoticesCanBeClosedAndFollowTheDesktop) {
    FakeNotificationService& service = start_service();
    auto plugin = make_notification_plugin("Kalvendrix");
    ASSERT_TRUE(plugin->invoke("batch", {{"notifications", {{{"title", "One"}}, {{"title", "Two"}, {"body", "b"}}}}}, nullptr).ok());
    ASSERT_TRUE(wait_until([&] { return service.shown().size() == 2; }));
    // Safe to index after the size check; the second entry is compared so that the order of the
    // batch is tested as well.
    Json active = plugin->invoke("get_active", Json::object(), nullptr).value();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[1]["title"], "Two");
    EXPECT_EQ(active[1]["body"], "b");

    // The page closes the first (at once, or as soon as the service's answer names it); the user
    // dismisses the second on the desktop.
    ASSERT_TRUE(plugin->invoke("cancel", {{"notifications", {active[0]["id"]}}}, nullptr).ok());
    ASSERT_TRUE(wait_until([&] { return service.closed().size() == 1; }));
    // The page passes the id from get_active, while the service must receive the id it issued
    // itself, so this checks the translation between the two.
    EXPECT_EQ(service.closed()[0], service.shown()[0].id);
    service.dismiss(service.shown()[1].id);
    // Empty only once both notices have gone. The list is asked for again on each round because
    // the closing signals are handled between rounds.
    EXPECT_TRUE(wait_until([&] { return plugin->invoke("get_active", Json::object(), nullptr).value().empty(); }));
}

TEST_F(NotificationTest, WithoutAServiceNothingIsShownAndNothingFails) {
    // No start_service here: the bus is up, but the notification name has no owner.
    auto plugin = make_notification_plugin("Kalvendrix");
    auto answer = plugin->invoke("notify", {{"title", "Nobody listens"}}, nullptr);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The bus answers that nobody owns the name; the notice leaves the active list.
    EXPECT_TRUE(wait_until([&] { return plugin->invoke("get_active", Json::object(), nullptr).value().empty(); }));
}

TEST_F(NotificationTest, WithoutABusTheCallsStillAnswerAtOnce) {
    // Copied into strings because unsetenv may invalidate what getenv returned. The address saved
    // is the private bus's, set by SetUp.
    const std::string saved = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved_runtime = runtime ? runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address GIO can still find a bus socket in the runtime directory, so both
    // variables have to go.
    unsetenv("XDG_RUNTIME_DIR");
    {
        // The inner scope destroys the notifier before the environment is restored, so it never
        // sees the test bus.
        DesktopNotifier notifier("Kalvendrix");
        const auto started = std::chrono::steady_clock::now();
        notifier.show({"Offline desktop", "no bus at all"});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
        EXPECT_TRUE(notifier.active().empty());
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    if (!saved_runtime.empty()) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
}

TEST_F(NotificationTest, EveryGrantedCommandIsAnsweredAndBadArgumentsAreRefused) {
    auto plugin = make_notification_plugin("Kalvendrix");
    // Walks the grant table rather than a list kept here, so a command granted to pages but
    // unknown to the plugin fails this test.
    for (const auto& manifest : bundle::permission_manifests()) {
        if (manifest.plugin != "notification") continue;
        for (const auto& permission : manifest.permissions)
            for (std::string_view command : permission.commands) {
                auto answer = plugin->invoke(command, Json::object(), nullptr);
                // With empty arguments many commands may rightly refuse; only the "not found"
                // refusal counts as a failure.
                if (!answer.ok()) {
                    EXPECT_EQ(answer.error().find("not found"), std::string::npos) << command << ": " << answer.error();
                }
            }
    }
    EXPECT_EQ(plugin->invoke("is_permission_granted", Json::object(), nullptr).value(), true);
    EXPECT_EQ(plugin->invoke("request_permission", Json::object(), nullptr).value(), "granted");

    // The texts are compared whole, so a change of wording in the plugin must be made here too. An
    // empty title counts as missing, and one untitled entry is enough to refuse a batch.
    const struct {
        const char* command;
        Json args;
        const char* error;
    } refusals[] = {
        {"notify", Json::object(), "Notification title missing"},
        {"notify", {{"title", ""}}, "Notification title missing"},
        {"show", {{"title", "t"}, {"body", 5}}, "Notification body must be text"},
        {"batch", {{"notifications", {{{"body", "no title"}}}}}, "Notification title missing"},
        {"cancel", {{"notifications", {"x"}}}, "Notification identifiers must be whole numbers"},
        {"remove_active", Json::object(), "Notification identifiers missing"},
        {"snooze", Json::object(), "Command snooze not found in plugin notification"},
    };
    for (const auto& r : refusals) {
        auto answer = plugin->invoke(r.command, r.args, nullptr);
        ASSERT_FALSE(answer.ok()) << r.command;
        EXPECT_EQ(answer.error(), r.error) << r.command;
    }
}

TEST(NoticeText, InvalidBytesAreMendedAndMarkupIsEscaped) {
    // The byte ff cannot occur in UTF-8 and becomes the replacement character U+FFFD, three bytes
    // long. The literals are split because a following "b" would be read as another hex digit of
    // the escape.
    EXPECT_EQ(notice_body_text("a\xff" "b"), "a\xef\xbf\xbd" "b");
    // The rupee sign and the comma pass unchanged; only the apostrophes are escaped.
    EXPECT_EQ(notice_body_text("₹1,250 'due'"), "₹1,250 &apos;due&apos;");
}

}  // namespace
}  // namespace kx::platform::notifications
