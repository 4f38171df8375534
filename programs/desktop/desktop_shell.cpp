#include "programs/desktop/desktop_shell.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <thread>

#include "core/text.h"
#include "launcher/shell/loopback_server.h"
#include "platform/process_session.h"
#include "programs/desktop/main_thread.h"
#include "programs/wiring/window_transport.h"

namespace desktop {

void preferLightRenderers() {
    // Measured with bench/window_bench: about a third less memory for the
    // window and web processes, with the same pixels on screen.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void openInSystemBrowser(const std::string& uri) {
    std::string lower = core::toLower(uri);
    if (!core::startsWith(lower, "http://") && !core::startsWith(lower, "https://") &&
        !core::startsWith(lower, "mailto:"))
        return;
    (void)platform::startDetached({"xdg-open", uri});
}

// Main-thread state: the GTK objects are touched only on the main thread.
// Shared with queued main-thread calls, which may outlive the shell object.
struct DesktopShell::Impl {
    shell::Options options;  // the hooks; the transport gets a copy without them
    DesktopSettings settings;
    shell::Context* ctx = nullptr;  // the DesktopShell
    std::unique_ptr<shell::LoopbackServer> server;
    std::atomic<shell::LoopbackServer*> liveServer{nullptr};

    GtkApplication* app = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool closing = false;
    std::thread startupThread;

    void activate();
    // The close sequence, for the window's close button and for quit().
    void requestClose();
};

void DesktopShell::Impl::activate() {
    if (window || closing) return;
    window = GTK_WINDOW(gtk_application_window_new(app));
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.width, options.height);
    gtk_widget_set_size_request(GTK_WIDGET(window), options.minWidth, options.minHeight);

    std::error_code ec;
    std::filesystem::create_directories(settings.webDataDir, ec);
    std::filesystem::create_directories(settings.webCacheDir, ec);
    WebKitNetworkSession* session =
        webkit_network_session_new(settings.webDataDir.c_str(), settings.webCacheDir.c_str());
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    g_object_unref(session);  // the view holds its own reference
    const auto& bg = options.background;
    GdkRGBA rgba{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, bg.a / 255.0f};
    webkit_web_view_set_background_color(view, &rgba);
    gtk_window_set_child(window, GTK_WIDGET(view));

    g_signal_connect(window, "close-request", toGCallback([](GtkWindow*, gpointer data) -> gboolean {
                         static_cast<Impl*>(data)->requestClose();
                         return TRUE;  // the sequence destroys the window itself when allowed
                     }),
                     this);
    // Links that ask for a new window go to the user's browser.
    g_signal_connect(view, "decide-policy",
                     toGCallback([](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) -> gboolean {
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
                         auto* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         openInSystemBrowser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(view, "create",
                     toGCallback([](WebKitWebView*, WebKitNavigationAction* action, gpointer) -> GtkWidget* {
                         openInSystemBrowser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
                         return nullptr;
                     }),
                     nullptr);

    webkit_web_view_load_uri(view, server->authUrl().c_str());
    gtk_window_present(window);

    if (options.startup) startupThread = std::thread([this] { options.startup(*ctx); });
}

void DesktopShell::Impl::requestClose() {
    if (closing || !window) return;
    if (options.beforeClose && options.beforeClose(*ctx)) return;
    closing = true;
    if (settings.onClosing) settings.onClosing();
    gtk_window_destroy(window);
    window = nullptr;
    view = nullptr;
    g_application_quit(G_APPLICATION(app));
}

DesktopShell::DesktopShell(shell::Options options, DesktopSettings settings) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    impl_->settings = std::move(settings);
    impl_->ctx = this;
}

DesktopShell::~DesktopShell() {
    if (impl_->startupThread.joinable()) impl_->startupThread.join();
    impl_->liveServer = nullptr;
}

int DesktopShell::port() const {
    auto* server = impl_->liveServer.load();
    return server ? server->port() : 0;
}

core::Status DesktopShell::run() {
    Impl& s = *impl_;
    if (!gtk_init_check()) return core::Error("cannot open the window: no display");

    // The transport runs no hooks of its own: this shell drives them, so the
    // title and quit act on the window.
    auto server = programs::serveForWindow(s.options, s.settings.preferredPort);
    if (!server) return server.error();
    s.server = std::move(*server);
    s.liveServer = s.server.get();

    s.app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(s.app, "activate", toGCallback([](GApplication*, gpointer data) {
                         static_cast<Impl*>(data)->activate();
                     }),
                     &s);
    int status = g_application_run(G_APPLICATION(s.app), 0, nullptr);
    g_object_unref(s.app);
    s.app = nullptr;
    s.window = nullptr;
    s.view = nullptr;
    s.closing = true;

    if (s.startupThread.joinable()) s.startupThread.join();
    if (s.options.shutdown) s.options.shutdown(*this);
    s.server->close();
    s.server->wait();
    if (status != 0) return core::Error("the window ended with status " + std::to_string(status));
    return std::nullopt;
}

void DesktopShell::setTitle(const std::string& title) {
    if (auto* server = impl_->liveServer.load()) server->setTitle(title);
    runOnMainThread([impl = impl_, title] {
        if (impl->window) gtk_window_set_title(impl->window, title.c_str());
    });
}

void DesktopShell::emitEvent(const std::string& name, const core::Json& payload) {
    if (auto* server = impl_->liveServer.load()) server->emitEvent(name, payload);
}

void DesktopShell::emitEventText(const std::string& name, const std::string& payloadJson) {
    if (auto* server = impl_->liveServer.load()) server->emitEventText(name, payloadJson);
}

void DesktopShell::runScript(const std::string& script) {
    if (auto* server = impl_->liveServer.load()) server->runScript(script);
}

void DesktopShell::quit() {
    runOnMainThread([impl = impl_] { impl->requestClose(); });
}

void DesktopShell::openDevtools() {
    runOnMainThread([impl = impl_] {
        if (!impl->view) return;
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(impl->view), TRUE);
        webkit_web_inspector_show(webkit_web_view_get_inspector(impl->view));
    });
}

}  // namespace desktop
