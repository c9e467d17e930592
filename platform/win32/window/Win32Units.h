#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowTable.h"

namespace km::win32 {

// A handle this program made and must give back, released with `Release`.
template <typename Handle, typename Release>
class Owned {
  public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    Owned(Owned&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Handle get() const { return handle_; }
    void reset() {
        if (handle_ != nullptr) Release{}(handle_);
        handle_ = nullptr;
    }

  private:
    Handle handle_ = nullptr;
};

struct DeleteBitmap {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
struct DestroyIconHandle {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Bitmap = Owned<HBITMAP, DeleteBitmap>;
using Icon = Owned<HICON, DestroyIconHandle>;

// The plain container of captionless groups; it clips its children like any parent window.
inline constexpr wchar_t kUnitGroupClass[] = L"KeymapperUnitGroup";
void registerUnitGroupClass();

// The window class and styles a unit of this kind is made with.
struct UnitWindowStyle {
    const wchar_t* className = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
};
UnitWindowStyle unitWindowStyle(const platform::UnitSpec& spec);

// Creates the child window of a unit at `deviceRect` (already scaled) in `parent`, and puts
// its initial content in: range and position of sliders, parts of status bars.
HWND createUnitWindow(const platform::UnitSpec& spec, HWND parent, int id,
                      const platform::Rect& deviceRect, UINT dpi);

// Kinds that report the user's edits as Event::ValueChanged.
bool isEditable(platform::UnitKind kind);

// Status bar parts from the left, with widths at 96 DPI.
void applyStatusParts(HWND statusBar, const std::vector<platform::StatusPart>& parts, UINT dpi);
void setStatusPartText(HWND statusBar, int part, std::wstring_view text);
std::wstring statusPartText(HWND statusBar, int part);

// Owner-drawn buttons: a flat one shows its caption without a frame; an image button its
// picture, or its caption when it has none.
void drawFlatButton(const DRAWITEMSTRUCT& item);
void drawImageButton(const DRAWITEMSTRUCT& item, HBITMAP picture, UINT dpi);

// A picture box shows its picture from its top left corner at the window's scale, shrunk with
// its proportions kept where the box is too small; the rest of the box is the face colour.
void drawPictureBox(const DRAWITEMSTRUCT& item, HBITMAP picture, UINT dpi);

// A label's one sign ("=" or "→") drawn as strokes that fill the label.
void drawSign(const DRAWITEMSTRUCT& item, COLORREF colour);

// The status bar along the bottom of its parent, full width, at the table's height.
void dockStatusBar(HWND statusBar, int designHeight, UINT dpi);

}  // namespace km::win32
