#include "platform/gtk/controls/WebPane.h"

#include <time.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/core/FailedPage.h"
#include "platform/core/GamePage.h"
#include "platform/gtk/controls/ExternalLinks.h"
#include "platform/gtk/controls/WebEngine.h"

namespace km::gtk {
namespace {

constexpr char kAddressKey[] = "km-address";
constexpr char kFocusKey[] = "km-text-field-focus";
constexpr char kFocusChannel[] = "kmTextField";
constexpr char kShownPartKey[] = "km-shown-part";

// Added to every frame of every page before its own scripts run: each frame tells, on its own
// behalf, whether one of its text fields has the focus; the frames' reports come in the order
// they happen, and a frame that goes says so.
constexpr char kFocusScript[] = R"js(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers &&
                window.webkit.messageHandlers.kmTextField;
  if (!channel || window.__kmTextFieldWatch) return;
  window.__kmTextFieldWatch = true;
  var frame = Math.random().toString(36).slice(2) + '.' + Date.now().toString(36);
  var textTypes = ['', 'text', 'search', 'email', 'url', 'tel', 'password', 'number'];
  function deepest(element) {
    while (element && element.shadowRoot && element.shadowRoot.activeElement)
      element = element.shadowRoot.activeElement;
    return element;
  }
  function isTextField(element) {
    element = deepest(element);
    if (!element || element.nodeType !== 1) return false;
    if (document.designMode === 'on' || element.isContentEditable) return true;
    var name = element.localName;
    if (name === 'textarea') return !element.readOnly && !element.disabled;
    if (name !== 'input') return false;
    var type = (element.getAttribute('type') || '').toLowerCase();
    return textTypes.indexOf(type) >= 0 && !element.readOnly && !element.disabled;
  }
  var last = false;
  function tell(now) {
    if (now === last) return;
    last = now;
    channel.postMessage(frame + (now ? ':1' : ':0'));
  }
  function target(event) {
    var path = event.composedPath ? event.composedPath() : [];
    return path.length ? path[0] : event.target;
  }
  window.addEventListener('focusin', function (event) { tell(isTextField(target(event))); }, true);
  window.addEventListener('focus', function () { tell(isTextField(document.activeElement)); }, true);
  window.addEventListener('focusout', function (event) { tell(isTextField(event.relatedTarget)); }, true);
  window.addEventListener('pagehide', function () { tell(false); }, true);
})();
)js";

constexpr char kKeysKey[] = "km-page-keys";
constexpr char kKeysChannel[] = "kmPageKey";

// Added to every frame too: each frame tells its clock as it starts ("<frame> s <timeOrigin>
// <now>", the origin -1 where the page has none) and then every keydown and keyup ("<frame> d|u
// <keyCode> <now>", now -1 without a clock), from a capturing listener of the window, which runs
// before any handler of the page can stop the event.
constexpr char kKeysScript[] = R"js(
(function () {
  var channel = window.webkit && window.webkit.messageHandlers &&
                window.webkit.messageHandlers.kmPageKey;
  if (!channel || window.__kmPageKeys) return;
  window.__kmPageKeys = true;
  var frame = Math.random().toString(36).slice(2) + '.' + Date.now().toString(36);
  var clock = !!(window.performance && typeof window.performance.now === 'function');
  function now() { return clock ? window.performance.now() : -1; }
  var origin = clock && typeof window.performance.timeOrigin === 'number' ?
               window.performance.timeOrigin : -1;
  if (clock) channel.postMessage(frame + ' s ' + origin + ' ' + now());
  function tell(kind, event) {
    var at = now();
    channel.postMessage(frame + ' ' + kind + ' ' + (event.keyCode || 0) + ' ' + at);
  }
  window.addEventListener('keydown', function (event) { tell('d', event); }, true);
  window.addEventListener('keyup', function (event) { tell('u', event); }, true);
})();
)js";

platform::MonotonicTime clockNow(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

platform::MonotonicTime fromMs(double ms) {
    return std::chrono::duration_cast<platform::MonotonicTime>(
        std::chrono::duration<double, std::milli>(ms));
}

// What the pane knows of its page's keys: for each frame, the moment on CLOCK_MONOTONIC at which
// its clock reads 0, fixed once as the frame starts. The frame's time origin is a moment of the
// wall clock, which maps onto ours without the delay of any message; a frame without one is
// mapped by its first message, as if that had come at once.
struct PageKeys {
    std::map<std::string, platform::MonotonicTime, std::less<>> clockZeros;
    std::function<void(const platform::PageKey&)> heard;
};

PageKeys* keysOf(GtkWidget* pane) {
    return static_cast<PageKeys*>(g_object_get_data(G_OBJECT(pane), kKeysKey));
}

platform::MonotonicTime zeroOf(double originMs, double pageMs, platform::MonotonicTime arrived) {
    if (originMs <= 0) return arrived - fromMs(pageMs);
    const platform::MonotonicTime wallAhead = clockNow(CLOCK_REALTIME) - clockNow(CLOCK_MONOTONIC);
    return fromMs(originMs) - wallAhead;
}

platform::MonotonicTime mapped(PageKeys& keys, const std::string& frame, double originMs,
                               double pageMs, platform::MonotonicTime arrived) {
    if (pageMs < 0) return arrived;
    const auto zero = keys.clockZeros.try_emplace(frame, zeroOf(originMs, pageMs, arrived)).first;
    return zero->second + fromMs(pageMs);
}

void onKeyMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer pane) {
    const platform::MonotonicTime arrived = clockNow(CLOCK_MONOTONIC);
    PageKeys* keys = keysOf(static_cast<GtkWidget*>(pane));
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (keys == nullptr || value == nullptr || !jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    std::istringstream message(text != nullptr ? text : "");
    g_free(text);
    std::string frame;
    std::string kind;
    double codeOrOrigin = 0;
    double pageMs = -1;
    message.imbue(std::locale::classic());
    if (!(message >> frame >> kind >> codeOrOrigin >> pageMs)) return;
    const double origin = kind == "s" ? codeOrOrigin : -1;
    const platform::MonotonicTime at = mapped(*keys, frame, origin, pageMs, arrived);
    const long code = kind == "s" ? 0 : static_cast<long>(codeOrOrigin);
    if ((kind != "d" && kind != "u") || code <= 0 || code > 254 || !keys->heard) return;
    const auto heard = keys->heard;  // a copy: the handler may destroy the pane
    heard({static_cast<HotkeyValue>(code), kind == "d", at});
}

void watchKeys(WebKitWebView* view, WebKitUserContentManager* manager) {
    g_object_set_data_full(G_OBJECT(view), kKeysKey, new PageKeys,
                           [](gpointer data) { delete static_cast<PageKeys*>(data); });
    g_signal_connect_object(manager,
                            (std::string("script-message-received::") + kKeysChannel).c_str(),
                            G_CALLBACK(onKeyMessage), view, static_cast<GConnectFlags>(0));
    webkit_user_content_manager_register_script_message_handler(manager, kKeysChannel);
    WebKitUserScript* script =
        webkit_user_script_new(kKeysScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// What the pane knows of its page's text fields: the frames that say one of theirs has the
// focus, and whom to tell.
struct TextFieldFocus {
    std::set<std::string> editingFrames;
    bool reported = false;
    std::function<void(bool)> changed;
};

TextFieldFocus* focusOf(GtkWidget* pane) {
    return static_cast<TextFieldFocus*>(g_object_get_data(G_OBJECT(pane), kFocusKey));
}

// Only while the pane itself has the keyboard focus of an active window: a page keeps its
// focused field when the player clicks elsewhere or leaves for another program.
void updateTextFieldFocus(GtkWidget* pane) {
    TextFieldFocus* focus = focusOf(pane);
    if (focus == nullptr) return;
    const bool now = !focus->editingFrames.empty() && gtk_widget_has_focus(pane);
    if (now == focus->reported) return;
    focus->reported = now;
    if (focus->changed) {
        const auto changed = focus->changed;  // a copy: the handler may destroy the pane
        changed(now);
    }
}

void onFocusMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer pane) {
    TextFieldFocus* focus = focusOf(static_cast<GtkWidget*>(pane));
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (focus == nullptr || value == nullptr || !jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const std::string message = text != nullptr ? text : "";
    g_free(text);
    const auto colon = message.rfind(':');
    if (colon == std::string::npos) return;
    const std::string frame = message.substr(0, colon);
    if (message.substr(colon + 1) == "1") {
        focus->editingFrames.insert(frame);
    } else {
        focus->editingFrames.erase(frame);
    }
    updateTextFieldFocus(static_cast<GtkWidget*>(pane));
}

// A new page, or a page whose process went: no frame of the old one speaks any more.
void forgetFrames(GtkWidget* pane) {
    if (PageKeys* keys = keysOf(pane)) keys->clockZeros.clear();
    if (TextFieldFocus* focus = focusOf(pane)) focus->editingFrames.clear();
    updateTextFieldFocus(pane);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED) forgetFrames(GTK_WIDGET(view));
}

gboolean onProcessGone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    forgetFrames(GTK_WIDGET(view));
    return FALSE;
}

void onHasFocus(GObject* view, GParamSpec*, gpointer) {
    updateTextFieldFocus(GTK_WIDGET(view));
}

void watchTextFields(WebKitWebView* view, WebKitUserContentManager* manager) {
    g_object_set_data_full(G_OBJECT(view), kFocusKey, new TextFieldFocus,
                           [](gpointer data) { delete static_cast<TextFieldFocus*>(data); });
    g_signal_connect_object(manager,
                            (std::string("script-message-received::") + kFocusChannel).c_str(),
                            G_CALLBACK(onFocusMessage), view, static_cast<GConnectFlags>(0));
    webkit_user_content_manager_register_script_message_handler(manager, kFocusChannel);
    WebKitUserScript* script =
        webkit_user_script_new(kFocusScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessGone), nullptr);
    g_signal_connect(view, "notify::has-focus", G_CALLBACK(onHasFocus), nullptr);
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

// Why a page failed, in the player's words; the engine's own message follows in brackets.
std::string failureReason(const GError* error) {
    std::string reason = "网络连接失败";
    if (error->domain == G_RESOLVER_ERROR) {
        reason = "找不到服务器";
    } else if (error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_CONNECTION_REFUSED) reason = "服务器拒绝连接";
        if (error->code == G_IO_ERROR_TIMED_OUT) reason = "连接超时";
        if (error->code == G_IO_ERROR_NETWORK_UNREACHABLE ||
            error->code == G_IO_ERROR_HOST_UNREACHABLE)
            reason = "网络不可用";
        if (error->code == G_IO_ERROR_NOT_FOUND) reason = "文件不存在";
    } else if (error->domain == G_TLS_ERROR) {
        reason = "安全连接失败";
    } else if (error->domain == WEBKIT_NETWORK_ERROR) {
        if (error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) reason = "文件不存在";
        if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) reason = "不支持的地址";
    }
    return error->message != nullptr && *error->message != '\0'
               ? reason + "（" + error->message + "）"
               : reason;
}

// Loads that were only given up for another (a new address, a download) are no failure to show.
bool isAbandoned(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           error->domain == WEBKIT_PLUGIN_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR;
}

gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* address, GError* error,
                      gpointer) {
    if (error == nullptr || isAbandoned(error)) return FALSE;
    GtkWidget* pane = GTK_WIDGET(view);
    platform::Rect shown{0, 0, gtk_widget_get_allocated_width(pane),
                         gtk_widget_get_allocated_height(pane)};
    if (const auto* part = static_cast<std::function<platform::Rect()>*>(
            g_object_get_data(G_OBJECT(pane), kShownPartKey));
        part != nullptr && *part) {
        shown = (*part)();
    }
    const std::string page =
        platform::failedPageHtml(address != nullptr ? address : "", failureReason(error), shown);
    // Under the failed address, so that a reload of the pane tries that address again.
    webkit_web_view_load_alternate_html(view, page.c_str(), address, nullptr);
    return TRUE;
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
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
}

}  // namespace

GtkWidget* webPaneNew(std::string_view address) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    GtkWidget* pane = newSharedWebView(manager);
    g_object_unref(manager);  // the view holds it
    configure(WEBKIT_WEB_VIEW(pane));
    watchTextFields(WEBKIT_WEB_VIEW(pane), manager);
    watchKeys(WEBKIT_WEB_VIEW(pane), manager);
    gtk_widget_set_can_focus(pane, TRUE);
    webPaneNavigate(pane, address);
    return pane;
}

void webPaneNavigate(GtkWidget* pane, std::string_view address) {
    if (!WEBKIT_IS_WEB_VIEW(pane)) return;
    g_object_set_data_full(G_OBJECT(pane), kAddressKey, g_strndup(address.data(), address.size()),
                           g_free);
    if (address.empty()) return;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(pane), platform::addressToLoad(address).c_str());
}

std::string webPaneAddress(GtkWidget* pane) {
    const auto* address = static_cast<const char*>(g_object_get_data(G_OBJECT(pane), kAddressKey));
    return address ? address : "";
}

void webPaneOnTextFieldFocus(GtkWidget* pane, std::function<void(bool)> changed) {
    if (TextFieldFocus* focus = WEBKIT_IS_WEB_VIEW(pane) ? focusOf(pane) : nullptr)
        focus->changed = std::move(changed);
}

void webPaneOnShownPart(GtkWidget* pane, std::function<platform::Rect()> shownPart) {
    if (!WEBKIT_IS_WEB_VIEW(pane)) return;
    g_object_set_data_full(
        G_OBJECT(pane), kShownPartKey, new std::function<platform::Rect()>(std::move(shownPart)),
        [](gpointer data) { delete static_cast<std::function<platform::Rect()>*>(data); });
}

void webPaneOnKey(GtkWidget* pane, std::function<void(const platform::PageKey&)> heard) {
    if (PageKeys* keys = WEBKIT_IS_WEB_VIEW(pane) ? keysOf(pane) : nullptr)
        keys->heard = std::move(heard);
}

bool webPaneTextFieldFocused(GtkWidget* pane) {
    const TextFieldFocus* focus = WEBKIT_IS_WEB_VIEW(pane) ? focusOf(pane) : nullptr;
    return focus != nullptr && focus->reported;
}

}  // namespace km::gtk
