#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace km::platform {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct FontSpec {
    std::string face;     // "宋体"; a backend falls back to the system's Chinese UI font
    int pixelHeight = 0;  // 0: the window's default size
    bool bold = false;
};

enum class UnitKind {
    Label,
    Button,
    FlatButton,        // a button drawn without a frame
    ImageButton,       // shows the picture named by `caption`
    GroupBox,          // with a frame and a caption
    CaptionlessGroup,  // a plain container that clips its children
    EditBox,
    HotkeyBox,   // captures one key and holds it as a HotkeyValue
    PictureBox,  // shows the picture named by `caption`
    Slider,
    StatusBar,     // docked along the bottom edge, parts from `statusParts`
    BrowserPane,   // an embedded web browser; `caption` is its start address
    HypertextBox,  // renders `caption` as text with a, b and font color tags
    DrawingBox,    // paints the Drawing the program last gave it (platform/Drawing.h)
};

struct StatusPart {
    int width = 0;
    std::string text;
};

// One unit of a window as the designer lists it. Units are listed from the top of the stacking
// order to the bottom; `parent` names another unit, or is empty for the window's client area.
struct UnitSpec {
    std::string name;
    UnitKind kind = UnitKind::Label;
    std::string parent;
    Rect rect;
    std::string caption;
    std::optional<Rgb> textColor;
    std::optional<FontSpec> font;
    bool enabled = true;
    bool visible = true;
    bool wrap = false;  // labels: break the text over several lines
    // Labels whose caption is one sign ("=" or "→") in a unit too small for a legible glyph:
    // the sign is drawn as strokes that fill the unit, in the text colour.
    bool drawnSign = false;
    bool defaultButton = false;  // buttons: Enter presses it wherever the focus is in the window
    std::string tag;
    int rangeMin = 0;  // sliders
    int rangeMax = 0;
    int position = 0;
    std::vector<StatusPart> statusParts;
};

// A row of a designer table: the fields every row gives, the others at their defaults.
inline UnitSpec unit(std::string name, UnitKind kind, Rect rect, std::string caption = {},
                     std::string parent = {}) {
    UnitSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.rect = rect;
    spec.caption = std::move(caption);
    spec.parent = std::move(parent);
    return spec;
}

// A menu item; an item with the caption "-" is a separator. `shortcut` is text such as "F10",
// "Ctrl+U" or "Ctrl+F12", empty for none. Items are addressed by their caption. A checkable item
// shows a check mark while the program says it is on (unchecked when the window is made); choosing
// it changes nothing by itself, so that the mark shows only what the program made of the choice.
struct MenuItemSpec {
    std::string caption;
    std::string shortcut;
    bool checkable = false;
};

struct MenuSpec {
    std::string caption;
    std::vector<MenuItemSpec> items;
    bool hiddenFromBar = false;  // only ever popped up
};

enum class Frame {
    Borderless,   // no border, no title bar
    FixedDialog,  // title bar with a close box, border that cannot be resized
    FixedTool,    // narrow title bar, border that cannot be resized
    FixedMain,    // title bar with minimise and close boxes, border that cannot be resized
};

struct WindowSpec {
    std::string name;
    std::string caption;
    Frame frame = Frame::FixedDialog;
    Size outerSize;    // at 96 DPI; backends scale with the monitor
    std::string icon;  // picture name of the program icon, empty for none
    bool taskbarButton = true;
    bool closeOnEscape = false;  // Esc asks to close the window, as its close box does
    std::string initialFocus;    // the unit that has the keyboard focus when the window shows
    std::vector<MenuSpec> menus;
    std::vector<UnitSpec> units;
};

}  // namespace km::platform
