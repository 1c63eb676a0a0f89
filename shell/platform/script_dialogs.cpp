// alert(), confirm() and prompt(): a GTK question for the program's own pages, nothing for others.
#include "platform/script_dialogs.hpp"

#include <cstdlib>

#include <gtk/gtk.h>

namespace kx::platform {

ScriptDialogAnswer script_dialog_answer(ScriptDialogKind kind, std::string_view page_url, bool automation,
                                        const bundle::PermissionAuthority& authority) {
    if (automation) return ScriptDialogAnswer::WebKitDefault;
    if (!authority.is_local(page_url)) return ScriptDialogAnswer::Refuse;
    // Leaving a page and typed answers keep WebKit's own dialogs; a question or a notice gets a
    // window-modal GTK dialog the person can read over the shop's window.
    if (kind == ScriptDialogKind::Alert || kind == ScriptDialogKind::Confirm) return ScriptDialogAnswer::AskOnScreen;
    return ScriptDialogAnswer::WebKitDefault;
}

namespace {

ScriptDialogKind kind_of(WebKitScriptDialog* dialog) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: return ScriptDialogKind::Alert;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: return ScriptDialogKind::Confirm;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: return ScriptDialogKind::Prompt;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return ScriptDialogKind::BeforeUnload;
    }
    return ScriptDialogKind::Prompt;
}

bool ask_on_screen(WebKitWebView* view, WebKitScriptDialog* dialog, ScriptDialogKind kind) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    const bool confirm = kind == ScriptDialogKind::Confirm;
    GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                            confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                            webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), parent ? gtk_window_get_title(parent) : "");
    // "Cancel" is the answer Enter gives: a permanent step needs a deliberate "OK".
    if (confirm) gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_OK;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
    const auto* authority = static_cast<const bundle::PermissionAuthority*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    const ScriptDialogKind kind = kind_of(dialog);
    bool automation = webkit_web_view_is_controlled_by_automation(view);
#ifdef KX_TEST_HOOKS
    // A real-window test that answers the on-screen question itself, as the person at the
    // counter would, asks for it even though automation drives the window.
    if (const char* wanted = std::getenv("KX_TEST_SCRIPT_DIALOGS"); wanted != nullptr && std::string_view(wanted) == "on-screen")
        automation = false;
#endif
    switch (script_dialog_answer(kind, uri ? uri : "", automation, *authority)) {
        case ScriptDialogAnswer::WebKitDefault: return FALSE;
        case ScriptDialogAnswer::Refuse:
            if (kind == ScriptDialogKind::Confirm || kind == ScriptDialogKind::BeforeUnload)
                webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
            if (kind == ScriptDialogKind::Prompt) webkit_script_dialog_prompt_set_text(dialog, nullptr);
            return TRUE;
        case ScriptDialogAnswer::AskOnScreen: {
            const bool ok = ask_on_screen(view, dialog, kind);
            if (kind == ScriptDialogKind::Confirm) webkit_script_dialog_confirm_set_confirmed(dialog, ok ? TRUE : FALSE);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void answer_script_dialogs(WebKitWebView* view, const bundle::PermissionAuthority& authority) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), const_cast<bundle::PermissionAuthority*>(&authority));
}

}  // namespace kx::platform
