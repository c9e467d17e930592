#include "platform/win32/window/Win32Window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/core/Placement.h"
#include "platform/core/TextFit.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/controls/DrawingBox.h"
#include "platform/win32/services/BrowserEmulation.h"
#include "platform/win32/services/Win32Timing.h"
#include "platform/win32/toolkit/Win32Dpi.h"
#include "platform/win32/toolkit/Win32WindowClass.h"
#include "platform/win32/window/Win32Resources.h"
#include "platform/win32/window/Win32Units.h"

namespace km::win32 {
namespace {

using platform::Event;
using platform::Frame;
using platform::UnitKind;

constexpr int kFirstUnitId = 100;
constexpr UINT kFirstMenuCommand = 0x4000;

}  // namespace

ATOM Win32Window::classAtom() {
    static const ATOM atom = registerWindowClass({.name = kWindowClass,
                                                  .procedure = windowProcedure<Win32Window>,
                                                  .style = CS_DBLCLKS,
                                                  .backgroundColour = COLOR_BTNFACE});
    return atom;
}

namespace {

struct FrameStyle {
    DWORD style = 0;
    DWORD exStyle = 0;
};

FrameStyle frameStyle(Frame frame) {
    constexpr DWORD kCaptioned = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    switch (frame) {
        case Frame::Borderless:
            return {WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0};
        case Frame::FixedDialog:
            return {kCaptioned, WS_EX_DLGMODALFRAME};
        case Frame::FixedTool:
            return {kCaptioned, WS_EX_TOOLWINDOW};
        case Frame::FixedMain:
            return {kCaptioned | WS_MINIMIZEBOX, 0};
    }
    return {kCaptioned, 0};
}

// New windows open centred over their owner, or on the primary monitor's work area.
POINT initialPosition(HWND owner, int width, int height) {
    RECT area{};
    if (owner == nullptr || !GetWindowRect(owner, &area)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    return {area.left + (area.right - area.left - width) / 2,
            area.top + (area.bottom - area.top - height) / 2};
}

// The place the system gave a new window (centred over its owner) can reach past the screen
// when the window is large for its monitor, as the help window is at 150 % on a low screen;
// it is kept inside the monitor's work area so that its title bar and buttons stay in reach.
void keepInsideWorkArea(HWND window) {
    RECT outer{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(window, &outer) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const platform::Rect place{outer.left, outer.top, outer.right - outer.left,
                               outer.bottom - outer.top};
    const RECT& work = monitor.rcWork;
    const platform::Rect kept = platform::keptInside(
        place, {work.left, work.top, work.right - work.left, work.bottom - work.top});
    if (kept == place) return;
    SetWindowPos(window, nullptr, kept.left, kept.top, kept.width, kept.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool isNotificationForParent(UINT message) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return true;
        default:
            return false;
    }
}

LRESULT fillWithButtonFace(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

BYTE heldModifiers() {
    BYTE flags = 0;
    if (GetKeyState(VK_CONTROL) < 0) flags |= FCONTROL;
    if (GetKeyState(VK_SHIFT) < 0) flags |= FSHIFT;
    if (GetKeyState(VK_MENU) < 0) flags |= FALT;
    return flags;
}

}  // namespace

void dispatchMessage(MSG& message) {
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (const Win32Window* window = Win32Window::fromHandle(root)) {
        if (window->translateAccelerator(message)) return;
    }
    if (Win32Window* window = Win32Window::fromHandle(root)) {
        if (window->translateDialogKey(message)) return;
    }
    // The menu shortcuts came first; what is left may be the page's own keys.
    if (translateBrowserKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

std::unique_ptr<Win32Window> Win32Window::create(const platform::WindowSpec& spec,
                                                 const platform::Window* owner) {
    std::unique_ptr<Win32Window> window(new Win32Window(spec));
    if (!window->build(owner)) return nullptr;
    return window;
}

Win32Window* Win32Window::fromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    if (static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)) != classAtom()) return nullptr;
    return objectOfWindow<Win32Window>(window);
}

Win32Window* Win32Window::attachTo(HWND window, const CREATESTRUCTW& create) {
    auto* self = static_cast<Win32Window*>(create.lpCreateParams);
    self->window_ = window;
    return self;
}

Win32Window::Win32Window(const platform::WindowSpec& spec)
    : WindowCore(spec), units_(spec.units.size()), menus_(spec.menus, kFirstMenuCommand) {
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (const std::optional<std::size_t> parent = parentOf(index))
            units_[*parent].hostsUnits = true;
    }
}

Win32Window::~Win32Window() {
    forgetHandlers();
    if (window_ != nullptr) DestroyWindow(window_);
}

bool Win32Window::createFrame(const platform::Window* owner) {
    const platform::WindowSpec& spec = this->spec();
    HWND ownerWindow = owner != nullptr ? reinterpret_cast<HWND>(owner->handle().value) : nullptr;
    FrameStyle style = frameStyle(spec.frame);
    if (ownerWindow != nullptr && spec.taskbarButton) style.exStyle |= WS_EX_APPWINDOW;
    if (ownerWindow == nullptr && !spec.taskbarButton) style.exStyle |= WS_EX_TOOLWINDOW;
    const UINT systemDpi = dpiForWindow(nullptr);
    const int width = toDevice(spec.outerSize.width, systemDpi);
    const int height = toDevice(spec.outerSize.height, systemDpi);
    const POINT place = initialPosition(ownerWindow, width, height);
    CreateWindowExW(style.exStyle, MAKEINTATOM(classAtom()), toWide(spec.caption).c_str(),
                    style.style, place.x, place.y, width, height, ownerWindow, menus_.bar(),
                    GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    const UINT dpi = dpiForWindow(window_);
    reportDpi(static_cast<int>(dpi));
    if (dpi != systemDpi) {
        SetWindowPos(window_, nullptr, 0, 0, toDevice(spec.outerSize.width, dpi),
                     toDevice(spec.outerSize.height, dpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    keepInsideWorkArea(window_);
    applyIcons();
    return true;
}

Icon Win32Window::loadSpecIcon(int pixelSize) const {
    const std::string& icon = spec().icon;
    return Icon(icon == "app" ? loadAppIcon(pixelSize) : loadIcon(icon, pixelSize));
}

// The title bar's and the taskbar's icons, drawn from the resource at the sizes of the window's
// monitor (again when it moves to another), not scaled from the system DPI's sizes.
void Win32Window::applyIcons() {
    if (spec().icon.empty()) return;
    const UINT dpi = currentDpi();
    Icon big = loadSpecIcon(systemMetricForDpi(SM_CXICON, dpi));
    Icon small = loadSpecIcon(systemMetricForDpi(SM_CXSMICON, dpi));
    // A program built without its resources still shows an icon (and can place a tray icon).
    HICON fallback = LoadIconW(nullptr, IDI_APPLICATION);
    HICON bigShown = big.get() != nullptr ? big.get() : fallback;
    HICON smallShown = small.get() != nullptr ? small.get() : bigShown;
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigShown));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallShown));
    // The icons shown until now are destroyed only once the window has let go of them.
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

// The notification area draws its icons at the small-icon size of the system DPI, whichever
// monitor the window is on (what LoadIconMetric's LIM_SMALL loads).
HICON Win32Window::trayPicture() {
    if (trayIcon_.get() == nullptr && !spec().icon.empty())
        trayIcon_ = loadSpecIcon(GetSystemMetrics(SM_CXSMICON));
    if (trayIcon_.get() != nullptr) return trayIcon_.get();
    auto icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr)
        icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_BIG, 0));
    return icon;
}

void Win32Window::createUnit(std::size_t index, const platform::Rect& devicePlace) {
    const platform::UnitSpec& spec = unitSpec(index);
    Unit& unit = units_[index];
    const std::optional<std::size_t> parent = parentOf(index);
    HWND parentWindow =
        parent && units_[*parent].window != nullptr ? units_[*parent].window : window_;
    const int id = kFirstUnitId + static_cast<int>(index);
    unit.window = createUnitWindow(spec, parentWindow, id, devicePlace, currentDpi());
    if (unit.window == nullptr) return;
    if (spec.kind == UnitKind::ImageButton || spec.kind == UnitKind::PictureBox) {
        unit.picture = Bitmap(loadPicture(spec.caption));
    }
    if (spec.kind == UnitKind::StatusBar)
        dockStatusBar(unit.window, spec.rect.height, currentDpi());
    SendMessageW(unit.window, WM_SETFONT, reinterpret_cast<WPARAM>(unitFont(index)), FALSE);
    SetWindowSubclass(unit.window, unitProc, index, reinterpret_cast<DWORD_PTR>(this));
}

// The table lists units from the top of the stacking order down. The unit the table gives the
// focus takes it when the window is first activated, as the one the user left would.
void Win32Window::unitsCreated() {
    stackUnitsAsListed();
    if (const std::optional<std::size_t> first = initialFocusUnit())
        focusBeforeLeaving_ = units_[*first].window;
}

void Win32Window::stackUnitsAsListed() {
    for (const Unit& unit : units_) {
        if (unit.window == nullptr) continue;
        SetWindowPos(unit.window, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}

HFONT Win32Window::fontFor(const std::optional<platform::FontSpec>& spec) {
    auto sameFont = [&spec](const CachedFont& cached) {
        if (cached.spec.has_value() != spec.has_value()) return false;
        if (!spec) return true;
        return cached.spec->face == spec->face && cached.spec->pixelHeight == spec->pixelHeight &&
               cached.spec->bold == spec->bold;
    };
    auto found = std::find_if(fonts_.begin(), fonts_.end(), sameFont);
    if (found != fonts_.end()) return found->font.get();
    fonts_.push_back({spec, createUnitFont(spec, currentDpi())});
    return fonts_.back().font.get();
}

// The table's font for a unit; for a label, at the largest size from the table's down at which
// its text fits the label in the fonts of the system (one without SimSun draws wider or taller
// glyphs, and a label's text is cut at its edges).
HFONT Win32Window::unitFont(std::size_t index) {
    const platform::UnitSpec& spec = unitSpec(index);
    HFONT nominal = fontFor(spec.font);
    HWND unit = units_[index].window;
    if (spec.kind != UnitKind::Label || spec.drawnSign || unit == nullptr) return nominal;
    const std::wstring text = windowText(unit);
    RECT client{};
    GetClientRect(unit, &client);
    if (text.empty() || client.right <= 0 || client.bottom <= 0) return nominal;
    constexpr int kTablePixels = 12;  // 9-point SimSun at 96 DPI
    constexpr int kSmallestPixels = 7;
    const int nominalPixels =
        spec.font && spec.font->pixelHeight > 0 ? spec.font->pixelHeight : kTablePixels;
    auto sized = [&spec](int pixels) {
        platform::FontSpec font = spec.font.value_or(platform::FontSpec{});
        font.pixelHeight = pixels;
        return font;
    };
    // As the static control draws it (a wrapped label has SS_EDITCONTROL).
    const UINT flags =
        DT_CALCRECT | DT_NOPREFIX | (spec.wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
    HDC dc = GetDC(unit);
    int measuredPixels = 0;
    platform::Size measured;
    // A static control sets its lines the font's own height apart: only the size can change.
    const platform::TextFit fit = platform::fitText(
        {client.right, client.bottom}, nominalPixels, kSmallestPixels,
        [&](const platform::TextFit& at) {
            if (at.pixels == measuredPixels) return measured;
            HGDIOBJ previous =
                SelectObject(dc, at.pixels == nominalPixels ? nominal : fontFor(sized(at.pixels)));
            RECT taken{0, 0, client.right, 0};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &taken, flags);
            SelectObject(dc, previous);
            measuredPixels = at.pixels;
            measured = {taken.right - taken.left, taken.bottom - taken.top};
            return measured;
        });
    ReleaseDC(unit, dc);
    return fit.pixels == nominalPixels ? nominal : fontFor(sized(fit.pixels));
}

std::optional<std::size_t> Win32Window::unitOfWindow(HWND window) const {
    if (window == nullptr) return std::nullopt;
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (units_[index].window == window) return index;
    }
    return std::nullopt;
}

// --- The core's hooks ---

NativeHandle Win32Window::frameHandle() const {
    return {reinterpret_cast<std::uintptr_t>(window_)};
}

NativeHandle Win32Window::unitHandleOf(std::size_t index) const {
    return {reinterpret_cast<std::uintptr_t>(units_[index].window)};
}

void Win32Window::setFrameText(std::string_view text) {
    SetWindowTextW(window_, toWide(text).c_str());
}

std::string Win32Window::frameText() const {
    return toUtf8(windowText(window_));
}

void Win32Window::setUnitText(std::size_t index, std::string_view text) {
    HWND unit = units_[index].window;
    if (unit == nullptr) return;
    SetWindowTextW(unit, toWide(text).c_str());
    if (unitSpec(index).kind == UnitKind::Label)
        SendMessageW(unit, WM_SETFONT, reinterpret_cast<WPARAM>(unitFont(index)), TRUE);
}

std::string Win32Window::unitText(std::size_t index) const {
    HWND unit = units_[index].window;
    return unit != nullptr ? toUtf8(windowText(unit)) : std::string();
}

void Win32Window::setFrameEnabled(bool enabled) {
    EnableWindow(window_, enabled ? TRUE : FALSE);
}

bool Win32Window::frameEnabled() const {
    return IsWindowEnabled(window_) != FALSE;
}

void Win32Window::setUnitEnabled(std::size_t index, bool enabled) {
    if (HWND unit = units_[index].window) EnableWindow(unit, enabled ? TRUE : FALSE);
}

bool Win32Window::unitEnabled(std::size_t index) const {
    HWND unit = units_[index].window;
    return unit != nullptr && IsWindowEnabled(unit) != FALSE;
}

void Win32Window::setStatusPart(std::size_t statusBar, int part, std::string_view text) {
    if (HWND bar = units_[statusBar].window) setStatusPartText(bar, part, toWide(text));
}

std::string Win32Window::statusPart(std::size_t statusBar, int part) const {
    HWND bar = units_[statusBar].window;
    return bar != nullptr ? toUtf8(statusPartText(bar, part)) : std::string();
}

void Win32Window::setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) {
    if (HWND box = units_[hotkeyBox].window)
        SendMessageW(box, kHotkeyBoxSetValue, static_cast<WPARAM>(value), 0);
}

HotkeyValue Win32Window::hotkeyBoxValue(std::size_t hotkeyBox) const {
    HWND box = units_[hotkeyBox].window;
    return box != nullptr ? static_cast<HotkeyValue>(SendMessageW(box, kHotkeyBoxGetValue, 0, 0))
                          : 0;
}

void Win32Window::setSliderValue(std::size_t slider, int position) {
    if (HWND bar = units_[slider].window) SendMessageW(bar, TBM_SETPOS, TRUE, position);
}

int Win32Window::sliderValue(std::size_t slider) const {
    HWND bar = units_[slider].window;
    return bar != nullptr ? static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0)) : 0;
}

void Win32Window::paintDrawing(std::size_t drawingBox, const platform::Drawing& devicePixels) {
    drawingBoxSet(units_[drawingBox].window, devicePixels);
}

void Win32Window::navigate(std::size_t browserPane, std::string_view address) {
    if (HWND pane = units_[browserPane].window) SetWindowTextW(pane, toWide(address).c_str());
}

platform::Rect Win32Window::framePlace() const {
    RECT outer{};
    GetWindowRect(window_, &outer);
    return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
}

void Win32Window::placeFrame(const platform::Rect& devicePlace) {
    placed_ = devicePlace;
    SetWindowPos(window_, nullptr, devicePlace.left, devicePlace.top, devicePlace.width,
                 devicePlace.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows never moves a window without a frame, but under Wine a window manager places the
// window anew when it maps it and keeps it on the screen: keymapper's main window, whose top
// lies above the screen, then came down by its menu bar's height. Once per showing, the window
// goes back where the program put it.
void Win32Window::keepProgramsPlace(const WINDOWPOS& moved) {
    if (!placed_ || spec().frame != platform::Frame::Borderless || (moved.flags & SWP_NOMOVE) ||
        IsIconic(window_) || !keepPlaceOnce_)
        return;
    if (moved.x == placed_->left && moved.y == placed_->top) return;
    keepPlaceOnce_ = false;
    PostMessageW(window_, kRestoreProgramsPlace, 0, 0);
}

platform::Rect Win32Window::unitPlace(std::size_t index) const {
    HWND unit = units_[index].window;
    if (unit == nullptr) return {};
    RECT place{};
    GetWindowRect(unit, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(unit), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

void Win32Window::placeUnit(std::size_t index, const platform::Rect& devicePlace) {
    HWND unit = units_[index].window;
    if (unit != nullptr && unitSpec(index).kind == UnitKind::StatusBar) {
        dockStatusBar(unit, unitSpec(index).rect.height, currentDpi());
    } else if (unit != nullptr) {
        SetWindowPos(unit, nullptr, devicePlace.left, devicePlace.top, devicePlace.width,
                     devicePlace.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Window::setFrameOpacity(int level) {
    LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0)
        SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(level), LWA_ALPHA);
}

int Win32Window::frameOpacity() const {
    if ((GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return 255;
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags) || (flags & LWA_ALPHA) == 0) {
        return 255;
    }
    return alpha;
}

void Win32Window::showFrame() {
    keepPlaceOnce_ = true;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Win32Window::hideFrame() {
    ShowWindow(window_, SW_HIDE);
}

bool Win32Window::frameVisible() const {
    return IsWindowVisible(window_) != FALSE;
}

void Win32Window::setFrameShowState(platform::ShowState state) {
    ShowWindow(window_, state == platform::ShowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
}

void Win32Window::runModal() {
    HWND owner = GetWindow(window_, GW_OWNER);
    if (owner != nullptr && IsWindowEnabled(owner)) {
        modalOwner_ = owner;
        EnableWindow(owner, FALSE);
    }
    showFrame();
    std::shared_ptr<bool> destroyed = destroyed_;
    MSG message{};
    while (!*destroyed) {
        BOOL received = GetMessageW(&message, nullptr, 0, 0);
        if (received == -1) break;
        if (received == 0) {
            // The program is quitting: leave the modal loop and let the outer loop end too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        dispatchMessage(message);
    }
    if (!*destroyed) enableModalOwner();
}

void Win32Window::destroyFrame() {
    // The owner must be usable again before the window goes, or activation would pass to
    // another program's window.
    enableModalOwner();
    DestroyWindow(window_);
}

void Win32Window::popUp(std::string_view menuCaption) {
    HMENU menu = menus_.popup(menuCaption);
    if (menu == nullptr) return;
    POINT pointer{};
    GetCursorPos(&pointer);
    // Without becoming the foreground window first, the menu would not close when the user
    // clicks elsewhere (tray menus above all).
    SetForegroundWindow(window_);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pointer.x, pointer.y, 0, window_,
                   nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
}

void Win32Window::placeTrayIcon(std::string_view tip) {
    if (!tray_) tray_ = std::make_unique<TrayIcon>(window_);
    tray_->place(trayPicture(), toWide(tip));
}

void Win32Window::checkMenuItem(std::string_view itemCaption, bool checked) {
    menus_.setChecked(itemCaption, checked);
    if (GetMenu(window_) != nullptr) DrawMenuBar(window_);
}

bool Win32Window::translateAccelerator(MSG& message) const {
    HACCEL accelerators = menus_.accelerators();
    return window_ != nullptr && accelerators != nullptr &&
           TranslateAcceleratorW(window_, accelerators, &message) != 0;
}

bool Win32Window::translateDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN ||
        (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE))
        return false;
    // A unit that asks for every key (a hotkey box, a page) keeps Enter and Esc.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus) &&
        (SendMessageW(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) &
         DLGC_WANTALLKEYS) != 0)
        return false;
    return reportDialogKey(message.wParam == VK_RETURN ? platform::DialogKey::Enter
                                                       : platform::DialogKey::Escape);
}

// --- Messages ---

void Win32Window::enableModalOwner() {
    if (modalOwner_ == nullptr) return;
    EnableWindow(modalOwner_, TRUE);
    modalOwner_ = nullptr;
}

LRESULT Win32Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            onCommand(wParam, lParam);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (lParam != 0) onSliderMoved(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return onLabelColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                message, wParam, lParam);
        case WM_DRAWITEM:
            if (onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_SIZE:
            for (std::size_t index = 0; index < units_.size(); ++index) {
                if (unitSpec(index).kind == UnitKind::StatusBar && units_[index].window != nullptr)
                    dockStatusBar(units_[index].window, unitSpec(index).rect.height, currentDpi());
            }
            break;
        case WM_WINDOWPOSCHANGED:
            keepProgramsPlace(*reinterpret_cast<const WINDOWPOS*>(lParam));
            break;
        case kRestoreProgramsPlace:
            if (placed_ && !IsIconic(window_))
                SetWindowPos(window_, nullptr, placed_->left, placed_->top, placed_->width,
                             placed_->height, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case WM_ACTIVATE:
            if (onActivate(LOWORD(wParam))) return 0;
            break;
        case WM_ACTIVATEAPP:
            // Sent to every top-level window of ours, only when the active window passes to or
            // from another program's.
            reportWindow(Event::ProgramActivation, wParam != FALSE ? 1 : 0);
            break;
        case WM_SYSKEYDOWN:
            if (onSystemKey(wParam)) return 0;
            break;
        case WM_DPICHANGED:
            onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case kTrayMessage:
            if (std::optional<int> kind = trayEventKind(static_cast<LPARAM>(LOWORD(lParam)))) {
                reportWindow(Event::TrayNotification, *kind);
            }
            return 0;
        case WM_CLOSE:
            reportCloseRequested();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends whatever we do: the program is told first, so that it releases
            // what it holds and opens nothing, and then the window goes the ordinary way. The
            // process may be ended as soon as this returns, long before the message loop ends:
            // what the browser controls needed in the registry goes now.
            if (wParam != FALSE) {
                onEndSession();
                releaseBrowserEmulation();
            }
            return 0;
        case WM_DESTROY:
            onDestroy();
            return 0;
        default:
            if (message == taskbarCreatedMessage() && tray_) tray_->restore();
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Window::onCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) {
        // Menu items and their accelerators.
        if (const std::string* item = menus_.itemCaption(LOWORD(wParam))) {
            const std::string caption = *item;  // a handler may destroy the menus
            reportMenuCommand(caption);
        }
        return;
    }
    const std::optional<std::size_t> unit = unitOfWindow(reinterpret_cast<HWND>(lParam));
    if (!unit) return;
    const UnitKind kind = unitSpec(*unit).kind;
    if (HIWORD(wParam) == BN_CLICKED) {  // the core keeps clicks of buttons only
        report(*unit, Event::Click);
    } else if (isEditable(kind) && HIWORD(wParam) == EN_CHANGE) {
        report(*unit, Event::ValueChanged);
    }
}

void Win32Window::onSliderMoved(HWND slider) {
    const std::optional<std::size_t> unit = unitOfWindow(slider);
    if (!unit || unitSpec(*unit).kind != UnitKind::Slider) return;
    reportSliderMoved(*unit, static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
}

LRESULT Win32Window::onLabelColor(HDC dc, HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::optional<std::size_t> unit = unitOfWindow(label);
    if (!unit || unitSpec(*unit).kind != UnitKind::Label) {
        return DefWindowProcW(window_, message, wParam, lParam);
    }
    const std::optional<platform::Rgb>& color = unitSpec(*unit).textColor;
    SetTextColor(dc, color ? RGB(color->r, color->g, color->b) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // Over a picture the label must let the picture show; elsewhere it paints the face colour
    // so that a changed text does not draw over the old one.
    const std::optional<std::size_t> parent = parentOf(*unit);
    if (parent && unitSpec(*parent).kind == UnitKind::PictureBox) {
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool Win32Window::onDrawItem(const DRAWITEMSTRUCT& item) {
    const std::optional<std::size_t> unit = unitOfWindow(item.hwndItem);
    if (!unit) return false;
    if (unitSpec(*unit).kind == UnitKind::FlatButton) {
        drawFlatButton(item);
        return true;
    }
    const platform::UnitSpec& spec = unitSpec(*unit);
    if (spec.kind == UnitKind::ImageButton) {
        drawImageButton(item, units_[*unit].picture.get(), currentDpi());
        return true;
    }
    if (spec.kind == UnitKind::PictureBox) {
        drawPictureBox(item, units_[*unit].picture.get(), currentDpi());
        return true;
    }
    if (spec.kind == UnitKind::Label && spec.drawnSign) {
        const std::optional<platform::Rgb>& colour = spec.textColor;
        drawSign(item, colour ? RGB(colour->r, colour->g, colour->b) : RGB(0, 0, 0));
        return true;
    }
    return false;
}

// F10 is a system key: unless its accelerator takes it, it would open the menu bar, which
// lies above the screen in the main window. This covers loops that do not translate
// accelerators.
bool Win32Window::onSystemKey(WPARAM key) {
    if (key != VK_F10) return false;
    std::optional<UINT> command = menus_.commandForKey(VK_F10, heldModifiers());
    if (!command) return false;
    onCommand(MAKEWPARAM(*command, 1), 0);
    return true;
}

// Like a dialog, the window gives the keyboard back to the unit that had it when the user
// left, so that a hotkey box keeps taking keys after switching programs.
// A page's field keeps its focus while the player is in another program or on another unit of
// ours, and its document may say nothing of it: each pane looks again once the focus has
// settled (posted: the system restores the focus after the activation).
void Win32Window::recheckPaneFocus() const {
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (unitSpec(index).kind == UnitKind::BrowserPane && units_[index].window != nullptr)
            PostMessageW(units_[index].window, kBrowserCheckFocus, 0, 0);
    }
}

bool Win32Window::onActivate(WORD state) {
    recheckPaneFocus();
    if (state == WA_INACTIVE) {
        HWND focus = GetFocus();
        focusBeforeLeaving_ = IsChild(window_, focus) ? focus : nullptr;
        return false;
    }
    if (focusBeforeLeaving_ == nullptr || !IsChild(window_, focusBeforeLeaving_)) return false;
    SetFocus(focusBeforeLeaving_);
    return true;
}

void Win32Window::onDpiChanged(UINT dpi, const RECT& suggested) {
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    fonts_.clear();
    reportDpi(static_cast<int>(dpi));  // places every unit again
    applyIcons();
    for (std::size_t index = 0; index < units_.size(); ++index) {
        HWND unit = units_[index].window;
        if (unit == nullptr) continue;
        const platform::UnitSpec& spec = unitSpec(index);
        SendMessageW(unit, WM_SETFONT, reinterpret_cast<WPARAM>(unitFont(index)), TRUE);
        if (spec.kind == UnitKind::StatusBar) {
            std::vector<platform::StatusPart> parts = spec.statusParts;
            for (std::size_t part = 0; part < parts.size(); ++part)
                parts[part].text = toUtf8(statusPartText(unit, static_cast<int>(part)));
            applyStatusParts(unit, parts, dpi);
            dockStatusBar(unit, spec.rect.height, dpi);
        }
    }
}

// The session ends whatever we do: the program is told first, so that it releases what it holds
// and opens nothing, and then the window goes the ordinary way.
void Win32Window::onEndSession() {
    if (isDestroyed() || isDestroying()) return;
    reportWindow(Event::SessionEnding);
    destroy();
}

void Win32Window::onDestroy() {
    enableModalOwner();
    reportDestroying();
    if (tray_) tray_->remove();
}

void Win32Window::detach() {
    menus_.barDestroyedWithWindow();
    for (Unit& unit : units_) unit.window = nullptr;
    window_ = nullptr;
    *destroyed_ = true;
    reportDestroyed();
}

LRESULT CALLBACK Win32Window::unitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR unitIndex, DWORD_PTR self) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, unitProc, unitIndex);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return reinterpret_cast<Win32Window*>(self)->handleUnitMessage(window, unitIndex, message,
                                                                   wParam, lParam);
}

LRESULT Win32Window::handleUnitMessage(HWND window, std::size_t index, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
    const Unit& unit = units_[index];
    if (message == kBrowserTextFieldFocus) {
        reportTextFieldFocus(index, wParam != 0);
        return 0;
    }
    if (message == kBrowserPageKey) {
        if (wParam > 0 && wParam <= 254)
            reportPageKey(index, {static_cast<HotkeyValue>(wParam), lParam != 0, performanceNow()});
        return 0;
    }
    if (message == WM_SETFOCUS && unitSpec(index).kind != UnitKind::BrowserPane) recheckPaneFocus();
    if (unit.hostsUnits && isNotificationForParent(message) && window_ != nullptr) {
        return SendMessageW(window_, message, wParam, lParam);
    }
    if (message == WM_ERASEBKGND && unitSpec(index).kind == UnitKind::GroupBox) {
        // A group box never paints its inside, and the window clips its children out of its
        // own painting: left alone, the inside stays whatever was on the screen (black).
        return fillWithButtonFace(window, reinterpret_cast<HDC>(wParam));
    }
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN) report(index, Event::MouseDown);
    return result;
}

}  // namespace km::win32
