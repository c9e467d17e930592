#include "platform/gtk/controls/ExternalLinks.h"

#include <glib.h>

#include <array>
#include <string>

#include "platform/core/Links.h"

namespace km::gtk {

bool isOpenableLink(std::string_view address) {
    return platform::isOpenableLink(address);
}

bool openExternalLink(std::string_view address) {
    if (!isOpenableLink(address)) return false;
    const std::string text(address);
    std::array<gchar*, 3> argv{const_cast<gchar*>("xdg-open"), const_cast<gchar*>(text.c_str()),
                               nullptr};
    // Searched on PATH; the child is reaped by GLib, and its output goes where ours goes.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL);
    return g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr,
                         nullptr) != FALSE;
}

}  // namespace km::gtk
