#include "platform/gtk/window/Pictures.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace km::gtk {

std::span<const unsigned char> embeddedFile(std::string_view name);

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

GdkPixbuf* decode(std::span<const unsigned char> bytes, int pixelSize = 0) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (pixelSize > 0) gdk_pixbuf_loader_set_size(loader, pixelSize, pixelSize);
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (picture != nullptr) g_object_ref(picture);
    g_object_unref(loader);
    return picture;
}

}  // namespace

GdkPixbuf* loadPicture(std::string_view name) {
    const std::string key = lowerCase(name);
    if (key == "app") return loadAppIcon(32);
    return decode(embeddedFile(key));
}

GdkPixbuf* loadAppIcon(int pixelSize) {
    return decode(embeddedFile("app"), pixelSize);
}

}  // namespace km::gtk
