#include "platform/gtk/controls/WebEngine.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace km::gtk {
namespace {

struct Storage {
    std::string data;
    std::string cache;
};

struct Engine {
    std::optional<Storage> storage;
    WebKitWebContext* context = nullptr;  // made with the first view, kept for the program's life
    WebKitSettings* settings = nullptr;   // one for every view, as views sharing a process need
    std::vector<GtkWidget*> views;        // the living views, oldest first
};

Engine& engine() {
    static Engine instance;
    return instance;
}

WebKitWebContext* sharedContext() {
    Engine& e = engine();
    if (e.context != nullptr) return e.context;
    WebKitWebsiteDataManager* manager =
        e.storage ? webkit_website_data_manager_new("base-data-directory", e.storage->data.c_str(),
                                                    "base-cache-directory",
                                                    e.storage->cache.c_str(), nullptr)
                  : webkit_website_data_manager_new_ephemeral();
    e.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);  // the context holds it
    return e.context;
}

// Given to each view as it is made: a view of a shared web process whose settings change after
// it was made takes that process down (seen with the hardware acceleration policy).
WebKitSettings* sharedSettings() {
    Engine& e = engine();
    if (e.settings != nullptr) return e.settings;
    e.settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        "enable-write-console-messages-to-stdout", FALSE,
        // The accelerated path paints a pane whose top lies above its container's only as many
        // rows as show, starting from the pane's own top, so the lowest rows of the opening
        // stay blank (the game pane at -18 lost its bottom 18 rows). Software painting has no
        // such fault.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    return e.settings;
}

void forgetView(gpointer, GObject* view) {
    auto& views = engine().views;
    views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<GtkWidget*>(view)),
                views.end());
}

}  // namespace

void storeWebPagesIn(std::string dataFolder, std::string cacheFolder) {
    engine().storage = Storage{std::move(dataFolder), std::move(cacheFolder)};
}

GtkWidget* newSharedWebView(WebKitUserContentManager* manager) {
    Engine& e = engine();
    // A related view takes its context from the view it is related to.
    GtkWidget* view = e.views.empty()
                          ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                    sharedContext(), "settings", sharedSettings(),
                                                    "user-content-manager", manager, nullptr))
                          : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                                    e.views.front(), "settings", sharedSettings(),
                                                    "user-content-manager", manager, nullptr));
    e.views.push_back(view);
    g_object_weak_ref(G_OBJECT(view), forgetView, nullptr);
    return view;
}

}  // namespace km::gtk
