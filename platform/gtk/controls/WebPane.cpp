#include "platform/gtk/controls/WebPane.h"

#include <webkit2/webkit2.h>

#include <map>

#include "platform/gtk/controls/ExternalLinks.h"

namespace km::gtk {
namespace {

constexpr char kAddressKey[] = "km-address";

std::map<std::string, std::string, std::less<>>& redirects() {
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}

std::string effectiveAddress(std::string_view address) {
    const auto found = redirects().find(address);
    return found == redirects().end() ? std::string(address) : found->second;
}

void openNavigationExternally(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* address = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (address != nullptr) openExternalLink(address);
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    openNavigationExternally(webkit_navigation_policy_decision_get_navigation_action(navigation));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Reached only when a page asks for a window in a way the policy step did not see.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    openNavigationExternally(action);
    return nullptr;
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    }
    return TRUE;  // handled: no dialog appears
}

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

void configure(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    // The accelerated path paints a pane whose top lies above its container's only as many
    // rows as show, starting from the pane's own top, so the lowest rows of the opening stay
    // blank (the game pane at -18 lost its bottom 18 rows). Software painting has no such fault.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
}

}  // namespace

GtkWidget* webPaneNew(std::string_view address) {
    GtkWidget* pane = webkit_web_view_new();
    configure(WEBKIT_WEB_VIEW(pane));
    gtk_widget_set_can_focus(pane, TRUE);
    webPaneNavigate(pane, address);
    return pane;
}

void webPaneNavigate(GtkWidget* pane, std::string_view address) {
    if (!WEBKIT_IS_WEB_VIEW(pane)) return;
    g_object_set_data_full(G_OBJECT(pane), kAddressKey, g_strndup(address.data(), address.size()),
                           g_free);
    if (address.empty()) return;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(pane), effectiveAddress(address).c_str());
}

std::string webPaneAddress(GtkWidget* pane) {
    const auto* address = static_cast<const char*>(g_object_get_data(G_OBJECT(pane), kAddressKey));
    return address ? address : "";
}

void redirectWebPaneAddress(std::string from, std::string to) {
    redirects()[std::move(from)] = std::move(to);
}

}  // namespace km::gtk
