#pragma once

#include <memory>
#include <string>

#include "platform/plugin.hpp"

namespace kx::platform::notifications {

// The "notification" plugin: desktop notifications through the desktop's notification service.
// "notify" and "show" take {title, body?}; "batch" {notifications: [...]}; "cancel" and
// "remove_active" {notifications: [id, ...]}; "get_active" answers [{id, title, body}]. This
// desktop asks no per-application permission, so the permission calls answer "granted"; there
// are no scheduled notices, channels or action types, so those calls answer empty.
std::unique_ptr<Plugin> make_notification_plugin(std::string app_name);

}  // namespace kx::platform::notifications
