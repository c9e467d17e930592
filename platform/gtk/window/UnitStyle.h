#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/WindowTable.h"

namespace km::gtk {

// GTK themes give buttons, entries and sliders minimum sizes, paddings and margins that would
// push units off the tables' rectangles. Installed once for the screen; it reaches only widgets
// inside our windows (those with the style class "km-unit" and their insides).
void installUnitResetCss();

// The pixel size of a table's font, the default where it gives none.
int unitFontPixels(const std::optional<platform::FontSpec>& font);

// The CSS family list for a table's face: the face itself, SimSun under both its names, then the
// Chinese faces a Linux desktop has, so that the tables' "宋体" finds a Chinese font everywhere:
// first the monospaced face of the font the program depends on, whose Latin letters are half as
// wide as its Chinese characters, as SimSun's are, so that texts take the widths they were
// designed in.
std::string fontFamilyList(std::string_view face);

// The CSS rule that gives one unit (addressed by its widget name) its font and text colour, for
// the unit and everything inside it. The default is 9-point SimSun (12 pixels), in black (the
// theme's grey would not be the tables' black); a disabled unit's text is grey.
std::string unitCssRule(std::string_view widgetName, const std::optional<platform::FontSpec>& font,
                        const std::optional<platform::Rgb>& colour);

// One provider for the rules of one window, removed from the screen with the window.
class WindowCss {
  public:
    WindowCss() = default;
    WindowCss(const WindowCss&) = delete;
    WindowCss& operator=(const WindowCss&) = delete;
    ~WindowCss();

    void add(const std::string& rule) { rules_ += rule; }
    void install();

  private:
    std::string rules_;
    GtkCssProvider* provider_ = nullptr;
};

}  // namespace km::gtk
