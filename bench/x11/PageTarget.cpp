// A focused WebKitGTK page for the X11 benchmark. It prints "ready" once the page has loaded and
// holds the keyboard focus, then one line per keydown the page's script sees: the key and the
// CLOCK_MONOTONIC moment, in ns, at which the page's message reached this (the UI) process.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr char kPage[] = R"(<!doctype html><html><body style="margin:0;background:#246">
<script>
document.addEventListener('keydown', e => {
  window.webkit.messageHandlers.keys.postMessage(e.key + ' ' + e.repeat);
});
</script><p style="color:white">benchmark target</p></body></html>)";

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void onKey(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    const long long at = monotonicNs();
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* text = jsc_value_to_string(value);
    std::printf("%s %lld\n", text, at);
    std::fflush(stdout);
    g_free(text);
}

void onLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
    // Without a window manager the focus has to be set on the X window itself.
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(window)), GDK_CURRENT_TIME);
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
            std::printf("ready\n");
            std::fflush(stdout);
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "keys");
    g_signal_connect(content, "script-message-received::keys", G_CALLBACK(onKey), nullptr);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoad), window);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "http://127.0.0.1/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
