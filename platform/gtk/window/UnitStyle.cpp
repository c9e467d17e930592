#include "platform/gtk/window/UnitStyle.h"

#include <cstdio>

namespace km::gtk {
namespace {

constexpr int kDefaultPixelHeight = 12;  // 9 points at 96 DPI
constexpr platform::Rgb kDisabledText{0x8b, 0x8e, 0x8f};

constexpr char kResetCss[] = R"(
.km-unit, .km-unit * {
  min-width: 0; min-height: 0; padding: 0; margin: 0; transition: none;
}
.km-unit button, button.km-unit { padding: 0; border-width: 1px; }
.km-unit entry, entry.km-unit { padding: 0 2px; border-width: 1px; }
entry.km-hotkey { caret-color: transparent; }
entry.km-hotkey selection { background: none; color: inherit; }
.km-unit.km-flat, .km-unit.km-flat * {
  border: none; background: none; box-shadow: none; outline: none;
}
menubar.km-menubar { padding: 0; min-height: 0; border: none; }
menubar.km-menubar > menuitem { padding: 1px 6px; min-height: 0; font-size: 12px; }
km-layout.km-picture { background-color: @theme_bg_color; }
.km-unit.km-status { border-top: 1px solid alpha(black, 0.2); }
.km-unit.km-status label { padding: 0 3px; border-right: 1px solid alpha(black, 0.2); }
)";

std::string colourText(const platform::Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') result += '\\';
        result += c;
    }
    return result + "\"";
}

}  // namespace

void installUnitResetCss() {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, kResetCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(made),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return made;
    }();
    (void)provider;
}

int unitFontPixels(const std::optional<platform::FontSpec>& font) {
    return font && font->pixelHeight > 0 ? font->pixelHeight : kDefaultPixelHeight;
}

std::string fontFamilyList(std::string_view face) {
    std::string list;
    if (!face.empty() && face != "宋体" && face != "SimSun") list = quoted(face) + ", ";
    return list +
           "\"SimSun\", \"宋体\", \"WenQuanYi Zen Hei Mono\", \"WenQuanYi Zen Hei\", "
           "\"WenQuanYi Zen Hei Sharp\", "
           "\"Noto Sans CJK SC\", sans-serif";
}

std::string unitCssRule(std::string_view widgetName, const std::optional<platform::FontSpec>& font,
                        const std::optional<platform::Rgb>& colour) {
    const int pixels = unitFontPixels(font);
    const std::string name(widgetName);
    std::string rule = "#" + name + ", #" + name + " * { font-family: " +
                       fontFamilyList(font ? font->face : std::string_view{}) +
                       "; font-size: " + std::to_string(pixels) +
                       "px; font-weight: " + (font && font->bold ? "bold" : "normal") + ";";
    rule += " color: " + colourText(colour.value_or(platform::Rgb{0, 0, 0})) + "; }\n";
    // A disabled unit shows grey text whatever its own colour, as Windows greys it.
    return rule + "#" + name + " *:disabled, #" + name +
           ":disabled { color: " + colourText(kDisabledText) + "; }\n";
}

WindowCss::~WindowCss() {
    if (provider_ == nullptr) return;
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(),
                                                 GTK_STYLE_PROVIDER(provider_));
    g_object_unref(provider_);
}

void WindowCss::install() {
    if (provider_ != nullptr || rules_.empty()) return;
    provider_ = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider_, rules_.c_str(), -1, nullptr);
    // One step above the reset, so that a unit's own font wins over the theme and the reset.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

}  // namespace km::gtk
