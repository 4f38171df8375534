// bare_webview URL DATA_DIR: the comparison point of window_bench, a plain
// WebKitGTK 6.0 window with the launcher window's settings (1400 x 900,
// background 10,10,10, a network session with its own data folder) and
// nothing else. Exits when the window is closed.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_webview URL DATA_DIR\n");
        return 2;
    }
    if (!gtk_init_check()) return 1;
    const std::string url = argv[1], data = argv[2];
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(window, "bare webview");
    gtk_window_set_default_size(window, 1400, 900);
    WebKitNetworkSession* session = webkit_network_session_new(data.c_str(), (data + "/cache").c_str());
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    g_object_unref(session);
    GdkRGBA bg{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1};
    webkit_web_view_set_background_color(view, &bg);
    gtk_window_set_child(window, GTK_WIDGET(view));
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    webkit_web_view_load_uri(view, url.c_str());
    gtk_window_present(window);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
