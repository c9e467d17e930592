// The peer of the memory benchmark (bench/x11/memory.sh): the plainest WebKitGTK window, one
// view showing one page, with the engine's defaults but its storage in a folder of the run's.
//   km_one_view_peer URL STORAGE-FOLDER [VIEWS] [software]
// With VIEWS > 1 the window holds that many views side by side, each related to the first;
// "software" paints without the accelerated path, as the program's panes do.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 3) {
        g_printerr("usage: km_one_view_peer URL STORAGE-FOLDER [VIEWS] [software]\n");
        return 2;
    }
    const std::string storage = argv[2];
    const int views = argc > 3 ? std::atoi(argv[3]) : 1;
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", (storage + "/data").c_str(), "base-cache-directory",
        (storage + "/cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    WebKitSettings* settings = webkit_settings_new();
    if (argc > 4 && std::string(argv[4]) == "software")
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "one view");
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 600);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkWidget* first = nullptr;
    for (int i = 0; i < views; ++i) {
        GtkWidget* view = first ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                                          first, "settings", settings, nullptr))
                                : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                          context, "settings", settings, nullptr));
        if (!first) first = view;
        gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
