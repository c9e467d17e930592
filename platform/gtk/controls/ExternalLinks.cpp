#include "platform/gtk/controls/ExternalLinks.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace km::gtk {
namespace {

bool startsWithScheme(std::string_view address, std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), address.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool isOpenableLink(std::string_view address) {
    const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
    if (!clean) return false;
    return startsWithScheme(address, "http://") || startsWithScheme(address, "https://") ||
           startsWithScheme(address, "mailto:");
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
