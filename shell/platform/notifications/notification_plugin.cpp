/*
 * Answers the page's notification commands by checking their JSON arguments and passing them to a
 * DesktopNotifier. invoke() looks the command up in a table filled by the constructor; several
 * names share one function, and some commands have fixed answers because nothing is kept for them.
 * Arguments are checked in full before the notifier is called, so a rejected command shows or
 * closes nothing.
 */
#include "platform/notifications/notification_plugin.hpp"

#include <functional>
#include <map>
#include <string_view>

#include "platform/notifications/desktop_notifier.hpp"

namespace kx::platform::notifications {

namespace {

// Both limits count bytes, not characters.
constexpr size_t kMaxTitle = 500;
constexpr size_t kMaxBody = 5000;

// Cut at a character boundary, never inside one.
std::string clipped(const std::string& text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // text[end] is the first byte cut off; while it continues a character, the cut moves back. An
    // "a" followed by a two-byte letter, cut at 2, has a continuation byte at index 2, so end
    // becomes 1 and only "a" is kept.
    size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// A title must be non-empty text. A missing or null body counts as empty, any other non-text body
// is an error, and further keys are ignored.
Result<Notice> notice_from(const Json& args) {
    if (!args.is_object()) return fail("Notification options must be an object");
    auto title = args.find("title");
    if (title == args.end() || !title->is_string() || title->get<std::string>().empty())
        return fail("Notification title missing");
    Notice notice{clipped(title->get<std::string>(), kMaxTitle), {}};
    if (auto body = args.find("body"); body != args.end() && !body->is_null()) {
        if (!body->is_string()) return fail("Notification body must be text");
        notice.body = clipped(body->get<std::string>(), kMaxBody);
    }
    return notice;
}

Result<std::vector<int64_t>> ids_from(const Json& args) {
    auto list = args.is_object() ? args.find("notifications") : args.end();
    if (list == args.end() || !list->is_array()) return fail("Notification identifiers missing");
    std::vector<int64_t> ids;
    for (const auto& id : *list) {
        // Text such as "1" and fractional numbers are refused, and one bad entry rejects the whole
        // list.
        if (!id.is_number_integer()) return fail("Notification identifiers must be whole numbers");
        ids.push_back(id.get<int64_t>());
    }
    return ids;
}

class NotificationPlugin final : public Plugin {
public:
    // The functions in the table capture this, so the plugin must stay at one address; the
    // notifier member, which cannot be copied, keeps it from being copied or moved.
    explicit NotificationPlugin(std::string app_name) : m_notifier(std::move(app_name)) {
        const auto granted = [](const Json&) -> CommandResult { return Json("granted"); };
        const auto empty_list = [](const Json&) -> CommandResult { return Json::array(); };
        const auto nothing = [](const Json&) -> CommandResult { return Json(nullptr); };
        const auto show = [this](const Json& args) -> CommandResult {
            auto notice = notice_from(args);
            if (!notice) return std::move(notice).take_error();
            // The id is not returned to the page, which learns it from get_active and passes it
            // back to cancel or remove_active.
            m_notifier.show(notice.value());
            return Json(nullptr);
        };
        const auto cancel = [this](const Json& args) -> CommandResult {
            auto ids = ids_from(args);
            if (!ids) return std::move(ids).take_error();
            for (int64_t id : ids.value()) m_notifier.close(id);
            return Json(nullptr);
        };
        m_commands = {
            {"is_permission_granted", [](const Json&) -> CommandResult { return Json(true); }},
            {"request_permission", granted},
            {"permission_state", granted},
            {"check_permissions", granted},
            {"notify", show},
            {"show", show},
            {"batch",
             [this](const Json& args) -> CommandResult {
                 auto list = args.is_object() ? args.find("notifications") : args.end();
                 if (list == args.end() || !list->is_array()) return fail("Notifications missing");
                 // Every item is converted before the first is shown, so a bad third item means
                 // the first two do not appear either. An empty list succeeds and shows nothing.
                 std::vector<Notice> notices;
                 for (const auto& item : *list) {
                     auto notice = notice_from(item);
                     if (!notice) return std::move(notice).take_error();
                     notices.push_back(notice.value());
                 }
                 for (const auto& notice : notices) m_notifier.show(notice);
                 return Json(nullptr);
             }},
            {"get_pending", empty_list},
            {"get_active",
             [this](const Json&) -> CommandResult {
                 Json list = Json::array();
                 // Notices the service has not answered for yet are listed too; those with a close
                 // pending are not.
                 for (const auto& shown : m_notifier.active())
                     list.push_back({{"id", shown.id}, {"title", shown.notice.title}, {"body", shown.notice.body}});
                 return list;
             }},
            {"cancel", cancel},
            {"remove_active", cancel},
            {"cancel_all",
             [this](const Json&) -> CommandResult {
                 m_notifier.close_all();
                 return Json(nullptr);
             }},
            {"create_channel", nothing},
            {"delete_channel", nothing},
            {"list_channels", empty_list},
            {"register_action_types", nothing},
        };
    }

    std::string_view name() const override { return "notification"; }

    CommandResult invoke(std::string_view command, const Json& args, Application*) override {
        // The std::less<> comparator lets the map be searched by string_view without building a
        // string.
        auto it = m_commands.find(command);
        if (it == m_commands.end())
            return fail("Command " + std::string(command) + " not found in plugin " + std::string(name()));
        return it->second(args);
    }

private:
    // Declared before the table, so it is destroyed after the functions that use it.
    DesktopNotifier m_notifier;
    std::map<std::string, std::function<CommandResult(const Json&)>, std::less<>> m_commands;
};

}  // namespace

std::unique_ptr<Plugin> make_notification_plugin(std::string app_name) {
    return std::make_unique<NotificationPlugin>(std::move(app_name));
}

}  // namespace kx::platform::notifications
