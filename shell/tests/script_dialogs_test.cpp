/*
 * Checks who answers a page's script dialog: the person on screen, WebKit's default handling, or a
 * refusal. The decision depends on the dialog kind, the page address and whether automation is
 * driving the window.
 */
#include <gtest/gtest.h>

#include "platform/script_dialogs.hpp"

namespace {

using kx::platform::script_dialog_answer;
using kx::platform::ScriptDialogAnswer;
using kx::platform::ScriptDialogKind;

// Automation is decided before the page address: example.com gets WebKit's default with it and a
// refusal without it. Otherwise a page that is not the app's own is refused whatever the kind, and
// on the app's own pages only Confirm and Alert reach the screen.
TEST(ScriptDialogs, OnlyTheAppsOwnPagesAskThePersonAndAutomationAnswersItself) {
    const kx::bundle::PermissionAuthority authority;
    constexpr const char* kOwn = "kalvendrix://app.localhost/shop/b/_/inventory";
    struct Case {
        ScriptDialogKind kind;
        const char* page;
        bool automation;
        ScriptDialogAnswer answer;
    };
    const Case cases[] = {
        {ScriptDialogKind::Confirm, kOwn, false, ScriptDialogAnswer::AskOnScreen},
        {ScriptDialogKind::Alert, kOwn, false, ScriptDialogAnswer::AskOnScreen},
        {ScriptDialogKind::Prompt, kOwn, false, ScriptDialogAnswer::WebKitDefault},
        {ScriptDialogKind::BeforeUnload, kOwn, false, ScriptDialogAnswer::WebKitDefault},
        {ScriptDialogKind::Confirm, kOwn, true, ScriptDialogAnswer::WebKitDefault},
        {ScriptDialogKind::Confirm, "https://example.com/", true, ScriptDialogAnswer::WebKitDefault},
        {ScriptDialogKind::Confirm, "https://example.com/", false, ScriptDialogAnswer::Refuse},
        {ScriptDialogKind::Alert, "kalvendrix://app.localhost.example.com/", false, ScriptDialogAnswer::Refuse},
        {ScriptDialogKind::Prompt, "https://app.localhost/", false, ScriptDialogAnswer::Refuse},
        {ScriptDialogKind::BeforeUnload, "about:blank", false, ScriptDialogAnswer::Refuse},
        {ScriptDialogKind::Confirm, "", false, ScriptDialogAnswer::Refuse},
    };
    // Prints page, kind and automation on a mismatch, because several rows differ in just one of
    // them.
    for (const Case& c : cases)
        EXPECT_EQ(script_dialog_answer(c.kind, c.page, c.automation, authority), c.answer)
            << c.page << " kind " << static_cast<int>(c.kind) << " automation " << c.automation;
}

}  // namespace
