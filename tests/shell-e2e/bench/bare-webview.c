/* The bare web view the start-up benchmark sets beside the shell: one GTK window holding one
 * WebKitGTK view, nothing else. usage: bare-webview URL [CERT-FILE]
 * The stand-in's certificate, when given, is trusted for the URL's host (loopback tests). */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare-webview URL [CERT-FILE]\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    WebKitWebContext *context = webkit_web_context_new();
    if (argc > 2) {
        GTlsCertificate *cert = g_tls_certificate_new_from_file(argv[2], NULL);
        GUri *uri = g_uri_parse(argv[1], G_URI_FLAGS_NONE, NULL);
        if (cert && uri) webkit_web_context_allow_tls_certificate_for_host(context, cert, g_uri_get_host(uri));
        if (uri) g_uri_unref(uri);
        if (cert) g_object_unref(cert);
    }
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare-webview");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget *view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
