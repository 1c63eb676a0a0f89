#include "platform/application.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <random>

#include <sys/prctl.h>
#include <unistd.h>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "kx_build_settings.hpp"
#include "kx_shell_constants.hpp"
#include "platform/downloads.hpp"
#include "platform/media_permissions.hpp"
#include "platform/script_dialogs.hpp"
#include "platform/gobject.hpp"
#include "platform/page_message.hpp"
#include "platform/single_instance.hpp"
#include "platform/upload_hold.hpp"
#include "platform/updater/executable_install.hpp"
#include "platform/updater/system_browser.hpp"
#include "platform/updater/update_settings.hpp"

namespace kx::platform {

extern const char* const kBridgeScript;  // generated from bridge.js at build time
#ifdef KX_TEST_HOOKS
extern const char* const kCannedCameraScript;  // generated from canned_camera.js, test builds only
#endif

namespace {

std::string random_nonce() {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s.push_back(kHex[rd() % 16]);
    return s;
}

bool automation_requested() {
#ifdef KX_TEST_HOOKS
    const char* v = std::getenv("KALVENDRIX_AUTOMATION");
    const bool requested = v != nullptr && std::string(v) == "1";
    // A window driven by automation lives no longer than its driver: a driver killed mid-run
    // must not leave a window holding the single-instance lock for the next run.
    if (requested) prctl(PR_SET_PDEATHSIG, SIGTERM);
    return requested;
#else
    return false;
#endif
}

constexpr const char* kPageMayNotCall = "Command call refused: this page may not call the shell";

// How long a closing window waits for its pages to save.
constexpr guint kFlushLimitMs = 5000;

// Long arguments of the shell's own pages arrive as request bodies posted to this path.
constexpr const char* kUploadPath = "/.kx-upload";
constexpr gsize kUploadChunk = 1 << 20;

std::string dump_json(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Test and development builds talk to the local cloud stand-in, whose certificate is made at
// set-up. They trust exactly that certificate for the stand-in's host; release builds trust
// only the system's authorities.
void trust_test_cloud_certificate(WebKitWebContext* context, const std::string& cloud_origin) {
#ifdef KX_TEST_HOOKS
    const char* from_env = std::getenv("KALVENDRIX_CLOUD_CERT");
    std::string cert_path = from_env ? from_env : kx::build_settings::kDevCloudCert;
    if (cert_path.empty() || !g_file_test(cert_path.c_str(), G_FILE_TEST_IS_REGULAR)) return;
    GErrorPtr error;
    auto cert = GObjectPtr<GTlsCertificate>::adopt(g_tls_certificate_new_from_file(cert_path.c_str(), error.out()));
    GUri* uri = g_uri_parse(cloud_origin.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (cert && uri && g_uri_get_host(uri)) {
        webkit_web_context_allow_tls_certificate_for_host(context, cert.get(), g_uri_get_host(uri));
    }
    if (uri) g_uri_unref(uri);
#else
    (void)context;
    (void)cloud_origin;
#endif
}

#ifdef KX_TEST_HOOKS
// Test runs have nobody to answer the print dialog: with KALVENDRIX_PRINT_TO_FILE set, a page's
// print is answered as a person choosing "Print to File" would, an A4 PDF at that path, drawn by
// the same print operation the dialog would start.
//
// A view driven by a test driver never hears window.print(): WebKit drops the call for a page
// controlled by automation, before any print signal. So in such a run the shell's own pages hand
// their print to the shell through `kPrintToFileHandler`, and the shell starts the operation itself.
constexpr const char* kPrintToFileHandler = "kxPrintToFile";

gboolean print_to_test_file(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    const char* file = std::getenv("KALVENDRIX_PRINT_TO_FILE");
    if (file == nullptr || *file == '\0') return FALSE;
    GErrorPtr error;
    gchar* uri = g_filename_to_uri(file, nullptr, error.out());
    if (uri == nullptr) return FALSE;
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    GtkPageSetup* page = gtk_page_setup_new();
    gtk_page_setup_set_paper_size_and_default_margins(page, a4);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, page);
    // The view lets go of the operation when this handler returns; printing goes on after.
    g_object_ref(operation);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* why, gpointer) {
        g_warning("print to file failed: %s", why ? why->message : "no reason given");
    }), nullptr);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); }), nullptr);
    webkit_print_operation_print(operation);
    gtk_paper_size_free(a4);
    g_object_unref(page);
    g_object_unref(settings);
    g_free(uri);
    return TRUE;
}

void print_page_to_test_file(WebKitUserContentManager*, gpointer, gpointer view) {
    WebKitPrintOperation* operation = webkit_print_operation_new(WEBKIT_WEB_VIEW(view));
    print_to_test_file(WEBKIT_WEB_VIEW(view), operation, nullptr);
    g_object_unref(operation);
}

// Benchmarks ask for the window thread's stalls: every gap over 50 ms between ticks of a 10 ms
// clock on the main loop is appended to the file named, in milliseconds, one a line.
void note_main_loop_stalls() {
    const char* file = std::getenv("KALVENDRIX_LOOP_STALLS");
    if (file == nullptr || *file == '\0') return;
    struct Clock {
        std::string path;
        gint64 last_us;
    };
    auto* clock = new Clock{file, g_get_monotonic_time()};  // lives as long as the process
    g_timeout_add(10, [](gpointer data) -> gboolean {
        auto* c = static_cast<Clock*>(data);
        const gint64 now = g_get_monotonic_time();
        if (now - c->last_us > 50 * 1000) {
            if (FILE* f = std::fopen(c->path.c_str(), "a")) {
                std::fprintf(f, "%.1f\n", static_cast<double>(now - c->last_us) / 1000.0);
                std::fclose(f);
            }
        }
        c->last_us = now;
        return G_SOURCE_CONTINUE;
    }, clock);
}
#else
void note_main_loop_stalls() {}
#endif

// Hands a finished command's answer to the window's thread, from the command worker.
void post_to_main_loop(std::function<void()> deliver) {
    auto* task = new std::function<void()>(std::move(deliver));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

struct Application::Impl final : MainWindow {
    Application* app = nullptr;
    GtkWidget* window = nullptr;   // owned by the toolkit as a top-level window
    WebKitWebView* view = nullptr;  // owned by the window
    GObjectPtr<WebKitWebContext> web_context;
    GObjectPtr<WebKitUserContentManager> content_manager;
    // The bridge proves itself with `key` once per document, when it opens the document's
    // channel with a nonce of its own; every later message carries that nonce. `nonce` is the
    // channel of the document on show, `pending_nonce` that of the one being loaded, and a
    // message carrying either is the bridge's (the old document may still save while the next
    // one loads). Only one opening is taken per load.
    const std::string key = random_nonce();
    std::string nonce;
    std::string pending_nonce;
    bool opening_allowed = false;
    bool load_committed = false;
    bool automation = automation_requested();
    bool window_open = false;

    Result<std::string> current_url() override {
        if (view == nullptr) return fail("Main window not found");
        const gchar* uri = webkit_web_view_get_uri(view);
        return std::string(uri ? uri : "");
    }

    Status load_url(const std::string& url) override {
        if (view == nullptr) return fail("Main window not found");
        webkit_web_view_load_uri(view, url.c_str());
        return ok_status();
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const gchar* path = webkit_uri_scheme_request_get_path(request);
        if (path != nullptr && std::string_view(path) == kUploadPath) {
            self->take_upload(request);
            return;
        }
        const gchar* uri = webkit_uri_scheme_request_get_uri(request);
        bundle::AssetAnswer answer = self->app->m_context.assets->answer(uri ? uri : "");

        GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
        auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
        g_bytes_unref(bytes);
        auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
            webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
        webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
        webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    // Uploads: the long texts of one call, posted by the bridge of the page on show as request
    // bodies, each named by the document's nonce and a ticket of the bridge's. The call's
    // message names its tickets; it is held, with every call after it, until they are here.
    UploadHold hold{[this](IncomingCall call, Responder answer) { route_call(std::move(call), std::move(answer)); },
                    [this](const std::string& n) { return is_channel_nonce(n); }};
    guint held_timer = 0;

    static bool is_ticket(const std::string& t) {
        return !t.empty() && t.size() <= 16 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    bool is_channel_nonce(const std::string& text) const {
        return !text.empty() && (text == nonce || text == pending_nonce);
    }

    // Only the page on show, one of our own, may upload, and only with its bridge's nonce.
    Result<std::string> upload_allowed(WebKitURISchemeRequest* request) {
        const gchar* method = webkit_uri_scheme_request_get_http_method(request);
        if (method == nullptr || std::string_view(method) != "POST") return fail("not an upload");
        if (webkit_uri_scheme_request_get_web_view(request) != view) return fail("not our window");
        auto page = current_url();
        const std::string local = app->m_context.config->local_origin() + "/";
        if (!page.ok() || page.value().rfind(local, 0) != 0 || !app->m_context.authority.may_call(page.value())) {
            return fail("this page may not call the shell");
        }
        GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr);
        const gchar* query = uri ? g_uri_get_query(uri) : nullptr;
        GHashTable* params = query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr) : nullptr;
        auto param = [params](const char* name) {
            const auto* v = params ? static_cast<const gchar*>(g_hash_table_lookup(params, name)) : nullptr;
            return std::string(v ? v : "");
        };
        const std::string nonce_text = param("nonce");
        const std::string ticket = param("ticket");
        if (params) g_hash_table_unref(params);
        if (uri) g_uri_unref(uri);
        if (!is_channel_nonce(nonce_text) || !is_ticket(ticket)) return fail("not sent by the shell bridge");
        std::string k = UploadHold::key(nonce_text, ticket);
        if (auto may = hold.may_begin(k); !may) return fail(may.error());
        return k;
    }

    struct Reading {
        Impl* self;
        std::string key;
        GObjectPtr<GInputStream> body;
        WebKitURISchemeRequest* request;  // referenced
    };

    void take_upload(WebKitURISchemeRequest* request) {
        auto allowed = upload_allowed(request);
        GInputStream* body = allowed ? webkit_uri_scheme_request_get_http_body(request) : nullptr;
        if (!allowed || body == nullptr) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                                allowed ? "upload without a body" : allowed.error().c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        std::string& text = hold.begin(allowed.value(), g_get_monotonic_time());
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
            const goffset length = soup_message_headers_get_content_length(headers);
            // Room for the whole body and the last chunk's read beyond it, so the text never
            // moves while it is read. No request for large pages here: on this thread the
            // kernel's search for them would stall the window.
            if (length > 0) text.reserve(static_cast<std::size_t>(length) + kUploadChunk);
        }
        g_object_ref(request);
        read_upload_chunk(new Reading{this, allowed.value(), GObjectPtr<GInputStream>::adopt(body), request});
    }

    // The body is read a piece at a time from the window's loop, straight into its text.
    static void read_upload_chunk(Reading* reading) {
        std::string& text = reading->self->hold.body(reading->key);
        const std::size_t at = text.size();
        text.resize(at + kUploadChunk);
        g_input_stream_read_async(reading->body.get(), text.data() + at, kUploadChunk, G_PRIORITY_DEFAULT, nullptr,
                                  &Impl::on_upload_read, reading);
    }

    static void on_upload_read(GObject* source, GAsyncResult* result, gpointer data) {
        auto* reading = static_cast<Reading*>(data);
        Impl* self = reading->self;
        GErrorPtr error;
        const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
        std::string& text = self->hold.body(reading->key);
        text.resize(text.size() - kUploadChunk + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n > 0) {
            read_upload_chunk(reading);
            return;
        }
        self->hold.finish(reading->key, n < 0, g_get_monotonic_time());
        if (n < 0) {
            webkit_uri_scheme_request_finish_error(reading->request, const_cast<GError*>(error.get()));
        } else {
            auto empty = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new());
            auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(empty.get(), 0));
            webkit_uri_scheme_response_set_status(response.get(), 204, "No Content");
            webkit_uri_scheme_request_finish_with_response(reading->request, response.get());
        }
        g_object_unref(reading->request);
        delete reading;
        self->release_held_calls();
    }

    void route_call(IncomingCall call, Responder answer) {
        app->m_channel.route(std::move(call), *app, app, std::move(answer));
    }

    // Routes the held calls that can go; while anything still waits, looks again each second.
    void release_held_calls() {
        if (hold.release(g_get_monotonic_time()) && held_timer == 0) {
            held_timer = g_timeout_add_seconds(1, [](gpointer data) -> gboolean {
                auto* self = static_cast<Impl*>(data);
                self->held_timer = 0;
                self->release_held_calls();
                return G_SOURCE_REMOVE;
            }, this);
        }
    }

    // The page scripts: the frame guard in every frame, and the bridge in the top frame of the
    // shell's own pages and of the vendor's granted pages only. Other pages get no bridge.
    void install_page_scripts() {
        const bundle::AppConfig& cfg = *app->m_context.config;

        // The web view does not apply "frame-ancestors" to answers of a custom scheme, so our
        // pages refuse to run inside a frame themselves.
        const std::string no_framing = std::string("if (window.top !== window && location.protocol === '") +
                                       cfg.page_scheme + ":') { window.stop(); }";
        WebKitUserScript* frame_guard =
            webkit_user_script_new(no_framing.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_manager.get(), frame_guard);
        webkit_user_script_unref(frame_guard);

        Json bridge_config = {
            {"globalNames", {kx::shell_constants::kBridgeGlobalName0, kx::shell_constants::kBridgeGlobalName1}},
            {"handler", kx::shell_constants::kMessageHandlerName},
            {"nonce", key},
            {"localOrigin", cfg.local_origin()},
            {"uploadUrl", cfg.local_origin() + kUploadPath},
        };
        const std::string script = std::string("(") + kBridgeScript + ")(" + dump_json(bridge_config) + ");";
        const std::string local = cfg.local_origin() + "/*";
        const std::string website_www = "https://www." + cfg.website_host + "/*";
        const std::string website = "https://" + cfg.website_host + "/*";
        const gchar* const allowed[] = {local.c_str(), website_www.c_str(), website.c_str(), nullptr};
        WebKitUserScript* bridge = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
        webkit_user_content_manager_add_script(content_manager.get(), bridge);
        webkit_user_script_unref(bridge);
#ifdef KX_TEST_HOOKS
        // A test run without a camera asks for the fixed picture on the shell's own pages.
        const char* camera = std::getenv("KX_TEST_CAMERA");
        if (camera != nullptr && std::string(camera) == "canned") {
            const std::string canned = std::string("(") + kCannedCameraScript + ")();";
            const gchar* const own[] = {local.c_str(), nullptr};
            WebKitUserScript* frame = webkit_user_script_new(canned.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own, nullptr);
            webkit_user_content_manager_add_script(content_manager.get(), frame);
            webkit_user_script_unref(frame);
        }
        const char* print_file = std::getenv("KALVENDRIX_PRINT_TO_FILE");
        if (automation && print_file != nullptr && *print_file != '\0') {
            const std::string hand_over = std::string("window.print = function print() { window.webkit.messageHandlers.") +
                                          kPrintToFileHandler + ".postMessage(null); };";
            const gchar* const own[] = {local.c_str(), nullptr};
            WebKitUserScript* printing = webkit_user_script_new(hand_over.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own, nullptr);
            webkit_user_content_manager_add_script(content_manager.get(), printing);
            webkit_user_script_unref(printing);
            webkit_user_content_manager_register_script_message_handler(content_manager.get(), kPrintToFileHandler);
        }
#endif
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->pending_nonce.clear();
            self->opening_allowed = true;
            self->load_committed = false;
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            self->nonce = self->pending_nonce;
            self->load_committed = true;
            self->release_held_calls();
        }
    }

    // The bridge's first message in a new document: {"open": key, "nonce": its own nonce}.
    bool open_channel(const Json& msg) {
        if (!opening_allowed || !msg["open"].is_string() || msg["open"] != key || !msg.contains("nonce") ||
            !msg["nonce"].is_string() || msg["nonce"].get_ref<const std::string&>().size() < 32) {
            return false;
        }
        opening_allowed = false;
        pending_nonce = msg["nonce"].get<std::string>();
        if (load_committed) nonce = pending_nonce;
        return true;
    }

    // A page message is the bridge's text, or [text, long texts...] when some arguments are
    // long: the text then names, in order, the argument each long text is ("attached"). Those
    // are taken as they are, never quoted and parsed, so a snapshot of many megabytes costs
    // the window a copy instead of seconds of parsing.
    static Result<Json> read_page_message(JSCValue* message) {
        JSCValue* text_value = message;
        GObjectPtr<JSCValue> first;
        const bool with_bytes = jsc_value_is_array(message);
        if (with_bytes) {
            first = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(message, 0));
            text_value = first.get();
        }
        GString_ text(text_value && jsc_value_is_string(text_value) ? jsc_value_to_string(text_value) : nullptr);
        if (!text) return fail(kMessageNotText);
        auto parsed = parse_page_message(text.get());
        if (!parsed || !with_bytes) return parsed;

        Json msg = std::move(parsed).value();
        auto names = msg.is_object() ? msg.find("attached") : msg.end();
        auto args = msg.is_object() ? msg.find("args") : msg.end();
        if (names == msg.end() || !names->is_array() || args == msg.end() || !args->is_object()) {
            return fail(kMessageNotText);
        }
        auto count = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "length"));
        if (!count || !jsc_value_is_number(count.get()) ||
            jsc_value_to_double(count.get()) != static_cast<double>(names->size() + 1)) {
            return fail(kMessageNotText);
        }
        for (std::size_t i = 0; i < names->size(); ++i) {
            const Json& name = (*names)[i];
            if (!name.is_string() || args->contains(name.get_ref<const std::string&>())) return fail(kMessageNotText);
            auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(message, i + 1));
            GString_ long_text(value && jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get()) : nullptr);
            if (!long_text) return fail(kMessageNotText);
            (*args)[name.get_ref<const std::string&>()] = std::string(long_text.get());
        }
        msg.erase("attached");
        return msg;
    }

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* self = static_cast<Impl*>(data);
        JSCContext* js = jsc_value_get_context(message);
        auto answer_with = [js, reply](const Json& answer) {
            JSCValue* value = jsc_value_new_string(js, dump_json(answer).c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        };

        // Which page is calling decides first: a page that may not call the shell at all has
        // nothing of its message read, parsed or copied.
        auto page = self->current_url();
        const std::string page_url = page.ok() ? page.value() : std::string();
        if (!self->app->m_context.authority.may_call(page_url)) {
            answer_with({{"ok", false}, {"error", kPageMayNotCall}});
            return TRUE;
        }
        auto parsed = read_page_message(message);
        if (!parsed) {
            answer_with({{"ok", false}, {"error", parsed.error()}});
            return TRUE;
        }
        Json msg = std::move(parsed).value();
        if (msg.is_object() && msg.contains("open")) {
            const bool opened = self->open_channel(msg);
            answer_with(opened ? Json{{"ok", true}, {"value", nullptr}} : Json{{"ok", false}, {"error", kMessageNotText}});
            return TRUE;
        }
        // Only the bridge installed in the top frame knows its document's nonce; anything else
        // (a framed page reaching the handler directly) is turned away before routing.
        if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string() || !msg.contains("nonce") ||
            !msg["nonce"].is_string() || !self->is_channel_nonce(msg["nonce"].get_ref<const std::string&>())) {
            answer_with({{"ok", false}, {"error", kMessageNotText}});
            return TRUE;
        }

        IncomingCall call;
        call.name = msg["cmd"].get<std::string>();
        // The arguments are moved, never copied: the message is the page's and may be large.
        if (auto bytes = msg.find("bytes"); bytes != msg.end() && bytes->is_string()) {
            call.payload = RawBytes{std::move(bytes->get_ref<std::string&>())};
        } else if (auto args = msg.find("args"); args != msg.end()) {
            call.payload = std::move(*args);
        } else {
            call.payload = Json::object();
        }
        call.origin.page_url = page_url;
        call.origin.window_label = self->app->m_context.config->main_window.label;

        // Arguments that come as uploads: "attached" names them, "uploads" their tickets.
        std::vector<UploadHold::Part> parts;
        if (auto tickets = msg.find("uploads"); tickets != msg.end()) {
            auto names = msg.find("attached");
            const Json* args = std::get_if<Json>(&call.payload);
            bool well_formed = tickets->is_array() && names != msg.end() && names->is_array() &&
                               names->size() == tickets->size() && !tickets->empty() &&
                               tickets->size() <= UploadHold::kMaxUploads && args != nullptr && args->is_object();
            for (std::size_t i = 0; well_formed && i < tickets->size(); ++i) {
                const Json& name = (*names)[i];
                const Json& ticket = (*tickets)[i];
                well_formed = name.is_string() && ticket.is_string() && is_ticket(ticket.get<std::string>()) &&
                              !args->contains(name.get<std::string>());
                if (well_formed) {
                    parts.push_back({name.get<std::string>(),
                                     UploadHold::key(msg["nonce"].get<std::string>(), ticket.get<std::string>())});
                }
            }
            if (!well_formed) {
                answer_with({{"ok", false}, {"error", kMessageNotText}});
                return TRUE;
            }
        }

        webkit_script_message_reply_ref(reply);
        g_object_ref(js);
        Responder answer = [js, reply](CommandResult result) {
            Json answer = result.ok() ? Json{{"ok", true}, {"value", result.value()}}
                                      : Json{{"ok", false}, {"error", result.error()}};
            JSCValue* value = jsc_value_new_string(js, dump_json(answer).c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(js);
        };
        // A call waiting for its uploads holds every later call behind it, so answers keep
        // the order of the calls.
        self->hold.call(std::move(call), std::move(parts), std::move(answer), msg["nonce"].get<std::string>(),
                        g_get_monotonic_time());
        self->release_held_calls();
        return TRUE;
    }

    // Closing: the pages hold shop changes whose protected copy is saved a moment after the
    // last write, and work done while a page unloads is not reliable in the web view. So before
    // the window goes, the page gets a bounded moment to save what it holds.
    bool flush_started = false;
    bool flush_done = false;
    guint flush_timer = 0;
    GObjectPtr<GCancellable> flush_cancel;
    std::function<void()> after_flush;

    void flush_pages_then(std::function<void()> then) {
        if (flush_done || view == nullptr) {
            flush_done = true;
            then();
            return;
        }
        after_flush = std::move(then);
        if (flush_started) return;
        flush_started = true;
        const std::string body = std::string("const flush = window.") +
                                 kx::shell_constants::kFlushShopSnapshotsFunction +
                                 "; if (typeof flush === 'function') { await flush(); } return true;";
        flush_cancel = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
        webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                       flush_cancel.get(), &Impl::on_flushed, this);
        flush_timer = g_timeout_add(kFlushLimitMs, &Impl::on_flush_time_limit, this);
    }

    void finish_flush() {
        if (flush_done) return;
        flush_done = true;
        if (flush_timer != 0) g_source_remove(flush_timer);
        flush_timer = 0;
        if (flush_cancel) g_cancellable_cancel(flush_cancel.get());
        auto then = std::move(after_flush);
        after_flush = nullptr;
        if (then) then();
    }

    static void on_flushed(GObject* source, GAsyncResult* result, gpointer data) {
        GErrorPtr error;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result,
                                                                               error.out());
        if (value) g_object_unref(value);
        // A cancelled call means the time limit already closed the window.
        if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        static_cast<Impl*>(data)->finish_flush();
    }

    static gboolean on_flush_time_limit(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->flush_timer = 0;
        self->finish_flush();
        return G_SOURCE_REMOVE;
    }

    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (self->flush_done) return FALSE;
        self->flush_pages_then([self] {
            if (self->window) gtk_widget_destroy(self->window);
        });
        return TRUE;
    }

    static void on_window_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->window = nullptr;
        self->view = nullptr;
        self->window_open = false;
        gtk_main_quit();
    }

    static gboolean on_show_request(gint listener, GIOCondition, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (answer_show_request(listener) && self->window) gtk_window_present(GTK_WINDOW(self->window));
        return G_SOURCE_CONTINUE;
    }

    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
        return static_cast<Impl*>(data)->view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->app->m_context.config->product_name.c_str());
        webkit_application_info_set_version(info, 1, 0, 2);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
    }
};

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
    m_handler = std::move(handler);
    return *this;
}

Result<std::unique_ptr<Application>> AppBuilder::build(bundle::AppContext context) {
    GErrorPtr error;
    if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, error.out())) {
        return fail(std::string("could not open the display: ") +
                    (error ? error.message() : "no display available"));
    }
    std::unique_ptr<Application> app(new Application(std::move(context), std::move(m_plugins), std::move(m_handler)));
    if (auto created = app->create_main_window(); !created) return std::move(created).take_error();
    return app;
}

Application::Application(bundle::AppContext context, std::vector<std::unique_ptr<Plugin>> plugins,
                         InvokeHandler handler)
    : m_context(std::move(context)),
      m_plugins(std::move(plugins)),
      m_channel(m_context.authority, std::move(handler), m_plugins),
      m_impl(std::make_unique<Impl>()),
      m_worker(&post_to_main_loop) {
    m_impl->app = this;
}

Application::~Application() {
    if (m_impl && m_impl->window) {
        g_signal_handlers_disconnect_by_data(m_impl->window, m_impl.get());
        gtk_widget_destroy(m_impl->window);
    }
}

Status Application::create_main_window() {
    const bundle::AppConfig& cfg = *m_context.config;
    const bundle::WindowConfig& wc = cfg.main_window;
    Impl& impl = *m_impl;

    // The web view's storage (localStorage, IndexedDB) must outlive the process.
    std::string data_dir = std::string(g_get_user_data_dir()) + "/" + cfg.identifier;
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + cfg.identifier;
    auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    impl.web_context =
        GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl.web_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, cfg.page_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, cfg.page_scheme.c_str());
    webkit_web_context_register_uri_scheme(impl.web_context.get(), cfg.page_scheme.c_str(), &Impl::on_scheme_request,
                                           &impl, nullptr);

    trust_test_cloud_certificate(impl.web_context.get(), cfg.cloud_origin);
#ifdef KX_TEST_HOOKS
    supply_scripted_positions(impl.web_context.get(), std::getenv("KX_TEST_POSITION"));
#endif
    accept_downloads_from_local_pages(impl.web_context.get(), m_context.authority);

    if (impl.automation) {
        webkit_web_context_set_automation_allowed(impl.web_context.get(), TRUE);
        g_signal_connect(impl.web_context.get(), "automation-started", G_CALLBACK(&Impl::on_automation_started), &impl);
    }

    impl.content_manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    impl.install_page_scripts();
    std::string signal = std::string("script-message-with-reply-received::") + kx::shell_constants::kMessageHandlerName;
    g_signal_connect(impl.content_manager.get(), signal.c_str(), G_CALLBACK(&Impl::on_script_message), &impl);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        impl.content_manager.get(), kx::shell_constants::kMessageHandlerName, nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_user_agent(settings, wc.user_agent.c_str());
    // A page brought back from the page cache would not open its channel again.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    // The photo punch's front camera; the grant itself is answered per request below.
    webkit_settings_set_enable_media_stream(settings, TRUE);
#ifdef KX_TEST_HOOKS
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    // Test runs have no camera: WebKit's own mock devices stand in.
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif

    impl.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.web_context.get(),
                                             "user-content-manager", impl.content_manager.get(), "settings",
                                             settings, "is-controlled-by-automation", impl.automation ? TRUE : FALSE,
                                             nullptr));
    g_object_unref(settings);
    g_signal_connect(impl.view, "load-changed", G_CALLBACK(&Impl::on_load_changed), &impl);
    send_new_windows_to_system_browser(impl.view, m_context.authority);
    answer_media_permission_requests(impl.view, m_context.authority);
    answer_script_dialogs(impl.view, m_context.authority);
#ifdef KX_TEST_HOOKS
    g_signal_connect(impl.view, "print", G_CALLBACK(print_to_test_file), nullptr);
    const std::string printed = std::string("script-message-received::") + kPrintToFileHandler;
    g_signal_connect(impl.content_manager.get(), printed.c_str(), G_CALLBACK(print_page_to_test_file), impl.view);
#endif

    impl.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(impl.window), wc.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(impl.window), wc.width, wc.height);
    gtk_window_set_resizable(GTK_WINDOW(impl.window), wc.resizable ? TRUE : FALSE);
    GdkGeometry hints{};
    hints.min_width = wc.min_width;
    hints.min_height = wc.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(impl.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
    g_signal_connect(impl.window, "delete-event", G_CALLBACK(&Impl::on_delete_event), &impl);
    g_signal_connect(impl.window, "destroy", G_CALLBACK(&Impl::on_window_destroy), &impl);

    webkit_web_view_load_uri(impl.view, cfg.start_url().c_str());
    note_main_loop_stalls();
    gtk_widget_show_all(impl.window);
    gtk_widget_grab_focus(GTK_WIDGET(impl.view));
    impl.window_open = true;
    return ok_status();
}

int Application::run() {
    if (m_impl->window_open) gtk_main();
    // A save the page started before the window went (the close-time flush may have run out
    // of time while it was being written) completes before the process ends or restarts.
    m_worker.finish();
    if (m_exit_action == ExitAction::Restart) {
        if (m_impl->window) {
            g_signal_handlers_disconnect_by_data(m_impl->window, m_impl.get());
            gtk_widget_destroy(m_impl->window);
            m_impl->window = nullptr;
        }
        // The shell takes no options, so a restart is the same program started afresh: the file
        // an update installed, since the process's own link still names the image it replaced.
        const std::string executable = updater::restart_executable().empty() ? std::string("/proc/self/exe")
                                                                               : updater::restart_executable().string();
        return updater::restart_into(executable);
    }
    return m_exit_code;
}

void Application::answer_show_requests(int listener) {
    if (listener >= 0) g_unix_fd_add(listener, G_IO_IN, &Impl::on_show_request, m_impl.get());
}

void Application::request_exit(int code) {
    m_exit_code = code;
    m_exit_action = ExitAction::Exit;
    m_impl->flush_pages_then([] { gtk_main_quit(); });
}

void Application::request_restart() {
    m_exit_action = ExitAction::Restart;
    m_impl->flush_pages_then([] { gtk_main_quit(); });
}

MainWindow* Application::main_window() { return m_impl->view ? m_impl.get() : nullptr; }

}  // namespace kx::platform
