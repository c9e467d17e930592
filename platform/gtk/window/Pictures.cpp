#include "platform/gtk/window/Pictures.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace km::gtk {

std::span<const unsigned char> embeddedFile(std::string_view name);

namespace {

constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

GdkPixbuf* decode(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (picture != nullptr) g_object_ref(picture);
    g_object_unref(loader);
    return picture;
}

}  // namespace

Picture loadPicture(std::string_view name, int scale) {
    const std::string key = lowerCase(name);
    if (key == "app") return {loadAppIcon(32 * std::max(scale, 1)), std::max(scale, 1)};
    if (scale >= 2) {
        if (GdkPixbuf* doubled = decode(embeddedFile(key + "@2x"))) return {doubled, 2};
    }
    return {decode(embeddedFile(key)), 1};
}

GdkPixbuf* loadAppIcon(int pixelSize) {
    int drawn = kAppIconSizes[std::size(kAppIconSizes) - 1];
    for (int size : kAppIconSizes) {
        if (size >= pixelSize) {
            drawn = size;
            break;
        }
    }
    GdkPixbuf* icon = decode(embeddedFile("app" + std::to_string(drawn)));
    if (icon == nullptr || drawn == pixelSize) return icon;
    GdkPixbuf* shrunk = gdk_pixbuf_scale_simple(icon, pixelSize, pixelSize, GDK_INTERP_HYPER);
    g_object_unref(icon);
    return shrunk;
}

cairo_surface_t* pictureSurface(const Picture& picture, int width, int height, int scale) {
    if (picture.pixels == nullptr) return nullptr;
    scale = std::max(scale, 1);
    const int pixelWidth = std::max(width * scale, 1);
    const int pixelHeight = std::max(height * scale, 1);
    GdkPixbuf* sized = nullptr;
    if (gdk_pixbuf_get_width(picture.pixels) == pixelWidth &&
        gdk_pixbuf_get_height(picture.pixels) == pixelHeight) {
        sized = GDK_PIXBUF(g_object_ref(picture.pixels));
    } else {
        sized =
            gdk_pixbuf_scale_simple(picture.pixels, pixelWidth, pixelHeight, GDK_INTERP_BILINEAR);
    }
    if (sized == nullptr) return nullptr;
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(sized, scale, nullptr);
    g_object_unref(sized);
    return surface;
}

int screenScale() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
    return monitor ? std::max(gdk_monitor_get_scale_factor(monitor), 1) : 1;
}

}  // namespace km::gtk
