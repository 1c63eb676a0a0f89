#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

#include "bundle/grants.hpp"

namespace kx::platform {

// What a page's alert(), confirm(), prompt() or leave-page question may become.
enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };

enum class ScriptDialogAnswer {
    WebKitDefault,  // WebKit's own handling (a test's automation answers it there)
    AskOnScreen,    // a GTK question over the window; the person's choice is the answer
    Refuse,         // nothing is shown: a confirm reads as "Cancel", a prompt as no text
};

// The program's own pages may ask the person at the counter; a page from anywhere else never
// shows a question over the shop's window. A window driven by test automation leaves every
// dialog to WebKit, where the automation answers it.
ScriptDialogAnswer script_dialog_answer(ScriptDialogKind kind, std::string_view page_url, bool automation,
                                        const bundle::PermissionAuthority& authority);

// Answers the view's script dialogs by the rule above, for the address the view shows when the
// dialog is asked for.
void answer_script_dialogs(WebKitWebView* view, const bundle::PermissionAuthority& authority);

}  // namespace kx::platform
