#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundle/grants.hpp"
#include "dispatcher.hpp"
#include "platform/plugin.hpp"

namespace kx::platform {

using InvokeHandler = std::function<bool(CommandCall&, AppHandle&)>;

// One call as the page sent it, with where it came from.
struct IncomingCall {
    std::string name;
    CallPayload payload;
    bundle::CallOrigin origin;
};

// The page-to-shell command channel without a window: the permission check, then a plugin
// or the application's handler. The window and the diagnostic tool both route through it.
class CommandChannel {
public:
    CommandChannel(const bundle::PermissionAuthority& authority, InvokeHandler handler,
                   std::vector<std::unique_ptr<Plugin>>& plugins);

    // Answers exactly once, through `answer`.
    void route(IncomingCall call, AppHandle& app, Application* application, Responder answer);

private:
    const bundle::PermissionAuthority& m_authority;
    InvokeHandler m_handler;
    std::vector<std::unique_ptr<Plugin>>& m_plugins;
};

}  // namespace kx::platform
