#include "platform/win32/controls/HotkeyBox.h"

#include <windows.h>
// The input method and visual-style headers need the base types first.
#include <imm.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/KeyCaps.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32SystemFunction.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32Fonts.h"
#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

// --- Key names ---

std::wstring layoutKeyName(UINT key) {
    // The unshifted character of the keyboard layout, for the punctuation keys.
    const UINT character = MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0x7FFFu;
    if (character > L' ' && character < 0xD800u)
        return std::wstring(1, static_cast<wchar_t>(character));
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX);
    if (scan == 0) return {};
    LONG lParam = static_cast<LONG>((scan & 0xFFu) << 16);
    if ((scan & 0xFF00u) == 0xE000u) lParam |= 1L << 24;
    std::array<wchar_t, 64> name{};
    const int length = GetKeyNameTextW(lParam, name.data(), static_cast<int>(name.size()));
    return length > 0 ? std::wstring(name.data(), static_cast<std::size_t>(length))
                      : std::wstring();
}

// --- Presses through an input method ---

// A code that names a key of its own (not "no key", not VK_PROCESSKEY or VK_PACKET).
bool namesAKey(UINT key) {
    return key != 0 && key != VK_PROCESSKEY && key != VK_PACKET && key < 0xFF;
}

// The key behind VK_PROCESSKEY, the code a press gets while an input method takes it (a letter
// under Chinese input in Chinese mode). The input method remembers the key; failing that, the
// scan code of the press names it in the keyboard layout. 0 when neither tells.
UINT keyBehindInputMethod(HWND box, LPARAM lParam) {
    const UINT remembered = ImmGetVirtualKey(box);
    if (namesAKey(remembered)) return remembered;
    UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFFu;
    if (scan == 0) return 0;
    constexpr LPARAM kExtendedKey = 1L << 24;
    if ((lParam & kExtendedKey) != 0) scan |= 0xE000u;
    const UINT mapped = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX);
    return namesAKey(mapped) ? mapped : 0;
}

// A hotkey box takes keys, never text: without an input context on it, no input method turns
// its presses into compositions, whichever one the user has switched on.
void detachInputMethod(HWND box) {
    ImmAssociateContextEx(box, nullptr, 0);
}

// Where an input method still composes (one that ignores the missing context), the composition
// is dropped: the box has taken the key already.
void cancelComposition(HWND box) {
    HIMC context = ImmGetContext(box);
    if (context == nullptr) return;
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(box, context);
}

// --- Themed frame ---

// uxtheme is loaded at run time, so that the box still draws a classic edge where it is absent.
class ThemeApi {
  public:
    static const ThemeApi& get() {
        static const ThemeApi api;
        return api;
    }
    bool available() const { return open_ && close_ && draw_; }
    HTHEME open(HWND window) const { return available() ? open_(window, L"Edit") : nullptr; }
    void close(HTHEME theme) const {
        if (theme && close_) close_(theme);
    }
    void draw(HTHEME theme, HDC dc, int part, int state, const RECT& rect) const {
        if (draw_) draw_(theme, dc, part, state, &rect, nullptr);
    }

  private:
    ThemeApi() {
        HMODULE module = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) return;
        open_ = systemFunction<decltype(open_)>(module, "OpenThemeData");
        close_ = systemFunction<decltype(close_)>(module, "CloseThemeData");
        draw_ = systemFunction<decltype(draw_)>(module, "DrawThemeBackground");
    }
    decltype(&::OpenThemeData) open_ = nullptr;
    decltype(&::CloseThemeData) close_ = nullptr;
    decltype(&::DrawThemeBackground) draw_ = nullptr;
};

class ThemeHandle {
  public:
    ThemeHandle() = default;
    ThemeHandle(const ThemeHandle&) = delete;
    ThemeHandle& operator=(const ThemeHandle&) = delete;
    ~ThemeHandle() { ThemeApi::get().close(theme_); }
    void reopen(HWND window) {
        ThemeApi::get().close(std::exchange(theme_, nullptr));
        theme_ = ThemeApi::get().open(window);
    }
    HTHEME get() const { return theme_; }

  private:
    HTHEME theme_ = nullptr;
};

// --- The box ---

class HotkeyBox {
  public:
    explicit HotkeyBox(HWND window) : window_(window) {}
    // For windowProcedure: the window owns its state from WM_NCCREATE to WM_NCDESTROY.
    static HotkeyBox* attachTo(HWND window, const CREATESTRUCTW&) {
        // The sunken edge of an edit box, whatever style the creator gave.
        const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_CLIENTEDGE);
        return new HotkeyBox(window);
    }
    void detach() { delete this; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    std::optional<LRESULT> onKeyboard(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> onValue(UINT message, WPARAM wParam, LPARAM lParam);
    bool takeKey(UINT key, LPARAM lParam);
    void setValue(HotkeyValue value, bool byUser);
    HFONT font();
    void paint();
    bool paintThemedFrame();
    void redrawAll() { RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); }
    LRESULT copyText(WPARAM capacity, LPARAM buffer) const;

    HWND window_;
    HotkeyValue value_ = 0;
    HFONT givenFont_ = nullptr;
    Font ownFont_;
    ThemeHandle theme_;
};

LRESULT HotkeyBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> result = onKeyboard(message, wParam, lParam)) return *result;
    if (const std::optional<LRESULT> result = onValue(message, wParam, lParam)) return *result;
    if (const std::optional<LRESULT> result = paintWholeClientArea(message, [this] { paint(); }))
        return *result;
    switch (message) {
        case WM_CREATE:
            detachInputMethod(window_);
            theme_.reopen(window_);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window_);
            return 0;
        case WM_SETFOCUS:
            detachInputMethod(window_);
            redrawAll();
            return 0;
        case WM_KILLFOCUS:
            redrawAll();
            return 0;
        case WM_ENABLE:
            redrawAll();
            return 0;
        case WM_THEMECHANGED:
            theme_.reopen(window_);
            redrawAll();
            return 0;
        case WM_NCPAINT:
            if (paintThemedFrame()) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Keys and input-method messages; nothing for other messages and for keys the box leaves to
// the system.
std::optional<LRESULT> HotkeyBox::onKeyboard(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (takeKey(static_cast<UINT>(wParam), lParam)) return 0;
            return std::nullopt;
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_CHAR:
            cancelComposition(window_);
            return 0;
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_CHAR:
            // Swallowed, so that F10 or Alt do not open the owner's menu and letters do not beep.
            return 0;
        default:
            return std::nullopt;
    }
}

// The value, the text that shows it, and the font it is shown in.
std::optional<LRESULT> HotkeyBox::onValue(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kHotkeyBoxSetValue:
            setValue(static_cast<HotkeyValue>(static_cast<std::uint32_t>(wParam)), false);
            return 0;
        case kHotkeyBoxGetValue:
            return value_;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(hotkeyKeyName(value_).size());
        case WM_GETTEXT:
            return copyText(wParam, lParam);
        case WM_SETTEXT:
            return TRUE;  // the text follows the value
        case WM_SETFONT:
            givenFont_ = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(givenFont_);
        case WM_DPICHANGED_AFTERPARENT:
            ownFont_ = Font();  // made again at the new DPI when next needed
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        default:
            return std::nullopt;
    }
}

bool HotkeyBox::takeKey(UINT key, LPARAM lParam) {
    if (key == VK_PROCESSKEY) {
        key = keyBehindInputMethod(window_, lParam);
        cancelComposition(window_);
    }
    constexpr LPARAM kAltHeld = 1L << 29;
    switch (keys::hotkeyBoxPress(static_cast<HotkeyValue>(key), (lParam & kAltHeld) != 0)) {
        case keys::BoxPress::Clear:
            setValue(0, true);
            return true;
        case keys::BoxPress::Take:
            setValue(static_cast<HotkeyValue>(key), true);
            return true;
        case keys::BoxPress::PassOn:
            return false;
    }
    return false;
}

void HotkeyBox::setValue(HotkeyValue value, bool byUser) {
    if (value == value_) return;
    value_ = value;
    InvalidateRect(window_, nullptr, TRUE);
    if (!byUser) return;
    HWND parent = GetParent(window_);
    if (parent == nullptr) return;
    const auto id = static_cast<WORD>(GetDlgCtrlID(window_));
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(window_));
}

HFONT HotkeyBox::font() {
    if (givenFont_ != nullptr) return givenFont_;
    if (ownFont_.get() == nullptr) ownFont_ = createUnitFont(std::nullopt, dpiForWindow(window_));
    return ownFont_.get();
}

void HotkeyBox::paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window_, &ps);
    RECT client{};
    GetClientRect(window_, &client);
    const bool enabled = IsWindowEnabled(window_) != FALSE;
    FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    HGDIOBJ previous = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT text = client;
    text.left += toDevice(2, dpiForWindow(window_));
    const std::wstring name = hotkeyKeyName(value_);
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    EndPaint(window_, &ps);
}

// The edit border of the visual style over the client edge; false where there is no theme.
bool HotkeyBox::paintThemedFrame() {
    if (theme_.get() == nullptr) return false;
    RECT outer{};
    GetWindowRect(window_, &outer);
    RECT client{};
    GetClientRect(window_, &client);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -outer.left, -outer.top);
    OffsetRect(&outer, -outer.left, -outer.top);

    int state = EPSN_NORMAL;
    if (!IsWindowEnabled(window_)) {
        state = EPSN_DISABLED;
    } else if (GetFocus() == window_) {
        state = EPSN_FOCUSED;
    }
    HDC dc = GetWindowDC(window_);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ThemeApi::get().draw(theme_.get(), dc, EP_EDITBORDER_NOSCROLL, state, outer);
    ReleaseDC(window_, dc);
    return true;
}

LRESULT HotkeyBox::copyText(WPARAM capacity, LPARAM buffer) const {
    if (capacity == 0 || buffer == 0) return 0;
    const std::wstring name = hotkeyKeyName(value_);
    const std::size_t count = std::min<std::size_t>(name.size(), capacity - 1);
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    name.copy(out, count);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

}  // namespace

std::wstring hotkeyKeyName(HotkeyValue value) {
    if (std::optional<std::string> name = keys::keyCapName(value))
        return std::wstring(name->begin(), name->end());  // ASCII
    std::wstring fromLayout = layoutKeyName(static_cast<UINT>(value));
    if (!fromLayout.empty()) return fromLayout;
    const std::string unnamed = keys::unnamedKeyCap(value);
    return std::wstring(unnamed.begin(), unnamed.end());
}

void registerHotkeyBoxClass() {
    static const ATOM atom = registerWindowClass({.name = kHotkeyBoxClass,
                                                  .procedure = windowProcedure<HotkeyBox>,
                                                  .style = CS_HREDRAW | CS_VREDRAW,
                                                  .cursor = IDC_IBEAM});
    (void)atom;
}

}  // namespace km::win32
