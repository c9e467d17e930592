#include "platform/win32/window/Win32Window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/BrowserPane.h"
#include "platform/win32/window/Win32Dpi.h"
#include "platform/win32/window/Win32Resources.h"
#include "platform/win32/window/Win32Units.h"
#include "platform/win32/window/Win32WindowClass.h"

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
                                                  .procedure = windowProc,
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
    // The menu shortcuts came first; what is left may be the page's own keys.
    if (translateBrowserKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

std::unique_ptr<Win32Window> Win32Window::create(const platform::WindowSpec& spec, HWND owner) {
    std::unique_ptr<Win32Window> window(new Win32Window(spec));
    if (!window->createFrame(owner)) return nullptr;
    window->applyIcons();
    window->createUnits();
    return window;
}

Win32Window* Win32Window::fromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    if (static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)) != classAtom()) return nullptr;
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Win32Window::Win32Window(const platform::WindowSpec& spec)
    : spec_(spec), menus_(spec.menus, kFirstMenuCommand) {
    units_.reserve(spec.units.size());
    for (const platform::UnitSpec& unitSpec : spec.units) {
        Unit unit;
        unit.spec = unitSpec;
        units_.push_back(std::move(unit));
    }
    for (Unit& unit : units_) {
        if (Unit* parent = findUnit(unit.spec.parent); parent != nullptr && parent != &unit) {
            parent->hostsUnits = true;
        }
    }
}

Win32Window::~Win32Window() {
    handlers_.clear();
    if (window_ != nullptr) DestroyWindow(window_);
}

bool Win32Window::createFrame(HWND owner) {
    FrameStyle style = frameStyle(spec_.frame);
    if (owner != nullptr && spec_.taskbarButton) style.exStyle |= WS_EX_APPWINDOW;
    if (owner == nullptr && !spec_.taskbarButton) style.exStyle |= WS_EX_TOOLWINDOW;
    UINT systemDpi = dpiForWindow(nullptr);
    int width = toDevice(spec_.outerSize.width, systemDpi);
    int height = toDevice(spec_.outerSize.height, systemDpi);
    POINT place = initialPosition(owner, width, height);
    CreateWindowExW(style.exStyle, MAKEINTATOM(classAtom()), toWide(spec_.caption).c_str(),
                    style.style, place.x, place.y, width, height, owner, menus_.bar(),
                    GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    dpi_ = dpiForWindow(window_);
    if (dpi_ != systemDpi) {
        SetWindowPos(window_, nullptr, 0, 0, toDevice(spec_.outerSize.width, dpi_),
                     toDevice(spec_.outerSize.height, dpi_),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

void Win32Window::applyIcons() {
    if (spec_.icon.empty()) return;
    auto load = [this](int metric) {
        int size = GetSystemMetrics(metric);
        return Icon(spec_.icon == "app" ? loadAppIcon(size) : loadIcon(spec_.icon, size));
    };
    bigIcon_ = load(SM_CXICON);
    smallIcon_ = load(SM_CXSMICON);
    // A program built without its resources still shows an icon (and can place a tray icon).
    HICON fallback = LoadIconW(nullptr, IDI_APPLICATION);
    HICON bigShown = bigIcon_.get() != nullptr ? bigIcon_.get() : fallback;
    HICON smallShown = smallIcon_.get() != nullptr ? smallIcon_.get() : bigShown;
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigShown));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallShown));
}

// Parents come before their children whatever the order of the table; the stacking order of
// the table is applied afterwards.
void Win32Window::createUnits() {
    std::vector<bool> created(units_.size(), false);
    bool progress = true;
    while (progress) {
        progress = false;
        for (std::size_t index = 0; index < units_.size(); ++index) {
            if (created[index]) continue;
            const Unit* parent = findUnit(units_[index].spec.parent);
            if (parent != nullptr && parent->window == nullptr && parent != &units_[index])
                continue;
            createUnit(index);
            created[index] = true;
            progress = true;
        }
    }
    // Units in a parent cycle end up in the client area.
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (!created[index]) {
            units_[index].spec.parent.clear();
            createUnit(index);
        }
    }
    stackUnitsAsListed();
}

void Win32Window::createUnit(std::size_t index) {
    Unit& unit = units_[index];
    HWND parent = parentWindowOf(unit);
    int id = kFirstUnitId + static_cast<int>(index);
    unit.window = createUnitWindow(unit.spec, parent, id, toDevice(unit.spec.rect, dpi_), dpi_);
    if (unit.window == nullptr) return;
    unit.lastPosition = std::clamp(unit.spec.position, unit.spec.rangeMin, unit.spec.rangeMax);
    if (unit.spec.kind == UnitKind::ImageButton || unit.spec.kind == UnitKind::PictureBox) {
        unit.picture = Bitmap(loadPicture(unit.spec.caption));
        if (unit.spec.kind == UnitKind::PictureBox && unit.picture.get() != nullptr) {
            showPicture(unit.window, unit.picture.get());
        }
    }
    SendMessageW(unit.window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(unit.spec.font)), FALSE);
    SetWindowSubclass(unit.window, unitProc, index, reinterpret_cast<DWORD_PTR>(this));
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
    fonts_.push_back({spec, createUnitFont(spec, dpi_)});
    return fonts_.back().font.get();
}

HWND Win32Window::parentWindowOf(const Unit& unit) const {
    const Unit* parent = findUnit(unit.spec.parent);
    if (parent == nullptr || parent == &unit || parent->window == nullptr) return window_;
    return parent->window;
}

Win32Window::Unit* Win32Window::findUnit(std::string_view name) {
    if (name.empty()) return nullptr;
    for (Unit& unit : units_) {
        if (unit.spec.name == name) return &unit;
    }
    return nullptr;
}

const Win32Window::Unit* Win32Window::findUnit(std::string_view name) const {
    return const_cast<Win32Window*>(this)->findUnit(name);
}

Win32Window::Unit* Win32Window::unitOfWindow(HWND window) {
    if (window == nullptr) return nullptr;
    for (Unit& unit : units_) {
        if (unit.window == window) return &unit;
    }
    return nullptr;
}

HICON Win32Window::smallIcon() const {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr)
        icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_BIG, 0));
    return icon;
}

// --- The interface used by the program's logic ---

NativeHandle Win32Window::handle() const {
    return {reinterpret_cast<std::uintptr_t>(window_)};
}

NativeHandle Win32Window::unitHandle(std::string_view unit) const {
    const Unit* found = findUnit(unit);
    return {found != nullptr ? reinterpret_cast<std::uintptr_t>(found->window) : 0};
}

void Win32Window::on(std::string_view unit, Event event, platform::EventHandler handler) {
    handlers_[{std::string(unit), event}] = std::move(handler);
}

void Win32Window::setCaption(std::string_view text) {
    if (window_ != nullptr) SetWindowTextW(window_, toWide(text).c_str());
}

std::string Win32Window::caption() const {
    return window_ != nullptr ? toUtf8(windowText(window_)) : std::string();
}

void Win32Window::setText(std::string_view unit, std::string_view text) {
    if (unit.empty()) return setCaption(text);
    if (const Unit* found = findUnit(unit); found != nullptr && found->window != nullptr) {
        SetWindowTextW(found->window, toWide(text).c_str());
    }
}

std::string Win32Window::text(std::string_view unit) const {
    if (unit.empty()) return caption();
    const Unit* found = findUnit(unit);
    if (found == nullptr || found->window == nullptr) return {};
    return toUtf8(windowText(found->window));
}

void Win32Window::setEnabled(std::string_view unit, bool enabled) {
    HWND target = unit.empty() ? window_ : reinterpret_cast<HWND>(unitHandle(unit).value);
    if (target != nullptr) EnableWindow(target, enabled ? TRUE : FALSE);
}

bool Win32Window::isEnabled(std::string_view unit) const {
    HWND target = unit.empty() ? window_ : reinterpret_cast<HWND>(unitHandle(unit).value);
    return target != nullptr && IsWindowEnabled(target);
}

void Win32Window::setStatusText(std::string_view statusBar, int part, std::string_view text) {
    const Unit* found = findUnit(statusBar);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::StatusBar)
        return;
    setStatusPartText(found->window, part, toWide(text));
}

std::string Win32Window::statusText(std::string_view statusBar, int part) const {
    const Unit* found = findUnit(statusBar);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::StatusBar)
        return {};
    return toUtf8(statusPartText(found->window, part));
}

void Win32Window::setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) {
    const Unit* found = findUnit(hotkeyBox);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::HotkeyBox)
        return;
    SendMessageW(found->window, kHotkeyBoxSetValue, static_cast<WPARAM>(value), 0);
}

HotkeyValue Win32Window::hotkeyValue(std::string_view hotkeyBox) const {
    const Unit* found = findUnit(hotkeyBox);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::HotkeyBox)
        return 0;
    return static_cast<HotkeyValue>(SendMessageW(found->window, kHotkeyBoxGetValue, 0, 0));
}

void Win32Window::setSliderPosition(std::string_view slider, int position) {
    Unit* found = findUnit(slider);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::Slider)
        return;
    int low = static_cast<int>(SendMessageW(found->window, TBM_GETRANGEMIN, 0, 0));
    int high = static_cast<int>(SendMessageW(found->window, TBM_GETRANGEMAX, 0, 0));
    SendMessageW(found->window, TBM_SETPOS, TRUE, std::clamp(position, low, high));
    onSliderMoved(found->window);
}

int Win32Window::sliderPosition(std::string_view slider) const {
    const Unit* found = findUnit(slider);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::Slider)
        return 0;
    return static_cast<int>(SendMessageW(found->window, TBM_GETPOS, 0, 0));
}

void Win32Window::setBrowserAddress(std::string_view pane, std::string_view address) {
    const Unit* found = findUnit(pane);
    if (found == nullptr || found->window == nullptr || found->spec.kind != UnitKind::BrowserPane)
        return;
    SetWindowTextW(found->window, toWide(address).c_str());
}

platform::Rect Win32Window::bounds(std::string_view unit) const {
    if (window_ == nullptr) return {};
    if (unit.empty()) {
        RECT outer{};
        GetWindowRect(window_, &outer);
        return toDesign({outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
                        dpi_);
    }
    const Unit* found = findUnit(unit);
    if (found == nullptr || found->window == nullptr) return {};
    RECT place{};
    GetWindowRect(found->window, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(found->window), reinterpret_cast<POINT*>(&place), 2);
    platform::Rect device{place.left, place.top, place.right - place.left,
                          place.bottom - place.top};
    // The design rectangle survives the round trip through device pixels unless the unit
    // has moved by itself (a docked status bar).
    if (toDevice(found->spec.rect, dpi_) == device) return found->spec.rect;
    return toDesign(device, dpi_);
}

void Win32Window::setBounds(std::string_view unit, const platform::Rect& rect) {
    if (window_ == nullptr) return;
    platform::Rect device = toDevice(rect, dpi_);
    if (unit.empty()) {
        SetWindowPos(window_, nullptr, device.left, device.top, device.width, device.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    Unit* found = findUnit(unit);
    if (found == nullptr || found->window == nullptr) return;
    found->spec.rect = rect;
    SetWindowPos(found->window, nullptr, device.left, device.top, device.width, device.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::setOpacity(int level) {
    if (window_ == nullptr) return;
    LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if ((exStyle & WS_EX_LAYERED) == 0)
        SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(std::clamp(level, 0, 255)), LWA_ALPHA);
}

int Win32Window::opacity() const {
    if (window_ == nullptr) return 0;
    if ((GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return 255;
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags) || (flags & LWA_ALPHA) == 0) {
        return 255;
    }
    return alpha;
}

void Win32Window::show() {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Win32Window::hide() {
    if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

bool Win32Window::isVisible() const {
    return window_ != nullptr && IsWindowVisible(window_);
}

void Win32Window::setShowState(platform::ShowState state) {
    if (window_ == nullptr) return;
    ShowWindow(window_, state == platform::ShowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
}

void Win32Window::showModal() {
    if (window_ == nullptr) return;
    HWND owner = GetWindow(window_, GW_OWNER);
    if (owner != nullptr && IsWindowEnabled(owner)) {
        modalOwner_ = owner;
        EnableWindow(owner, FALSE);
    }
    show();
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

void Win32Window::destroy() {
    if (window_ != nullptr && !destroying_) destroyNow();
}

bool Win32Window::isDestroyed() const {
    return *destroyed_;
}

void Win32Window::popUpMenu(std::string_view menuCaption) {
    HMENU menu = menus_.popup(menuCaption);
    if (window_ == nullptr || menu == nullptr) return;
    POINT pointer{};
    GetCursorPos(&pointer);
    // Without becoming the foreground window first, the menu would not close when the user
    // clicks elsewhere (tray menus above all).
    SetForegroundWindow(window_);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pointer.x, pointer.y, 0, window_,
                   nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
}

void Win32Window::setTrayIcon(std::string_view tip) {
    if (window_ == nullptr) return;
    if (!tray_) tray_ = std::make_unique<TrayIcon>(window_);
    tray_->place(smallIcon(), toWide(tip));
}

bool Win32Window::translateAccelerator(MSG& message) const {
    HACCEL accelerators = menus_.accelerators();
    return window_ != nullptr && accelerators != nullptr &&
           TranslateAcceleratorW(window_, accelerators, &message) != 0;
}

// --- Messages ---

void Win32Window::raise(std::string_view name, Event event, std::int32_t argument) {
    auto found = handlers_.find({std::string(name), event});
    if (found == handlers_.end() || !found->second) return;
    // A copy, so that a handler may rebind itself or destroy the window.
    platform::EventHandler handler = found->second;
    handler(argument);
}

void Win32Window::destroyNow() {
    // The owner must be usable again before the window goes, or activation would pass to
    // another program's window.
    enableModalOwner();
    DestroyWindow(window_);
}

void Win32Window::enableModalOwner() {
    if (modalOwner_ == nullptr) return;
    EnableWindow(modalOwner_, TRUE);
    modalOwner_ = nullptr;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->onNcDestroy();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handleMessage(message, wParam, lParam);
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
            for (const Unit& unit : units_) {
                if (unit.spec.kind == UnitKind::StatusBar) SendMessageW(unit.window, WM_SIZE, 0, 0);
            }
            break;
        case WM_ACTIVATE:
            if (onActivate(LOWORD(wParam))) return 0;
            break;
        case WM_SYSKEYDOWN:
            if (onSystemKey(wParam)) return 0;
            break;
        case WM_DPICHANGED:
            onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case kTrayMessage:
            if (std::optional<int> kind = trayEventKind(static_cast<LPARAM>(LOWORD(lParam)))) {
                raise("", Event::TrayNotification, *kind);
            }
            return 0;
        case WM_CLOSE:
            onClose();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends whatever we do: the program is told first, so that it releases
            // what it holds and opens nothing, and then the window goes the ordinary way.
            if (wParam != FALSE && !destroying_) {
                raise("", Event::SessionEnding, 0);
                if (!destroying_) destroyNow();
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
            std::string caption = *item;
            raise(caption, Event::MenuCommand, 0);
        }
        return;
    }
    const Unit* unit = unitOfWindow(reinterpret_cast<HWND>(lParam));
    if (unit == nullptr) return;
    if (isClickable(unit->spec.kind) && HIWORD(wParam) == BN_CLICKED) {
        std::string name = unit->spec.name;
        raise(name, Event::Click, 0);
    } else if (isEditable(unit->spec.kind) && HIWORD(wParam) == EN_CHANGE) {
        std::string name = unit->spec.name;
        raise(name, Event::ValueChanged, 0);
    }
}

void Win32Window::onSliderMoved(HWND slider) {
    Unit* unit = unitOfWindow(slider);
    if (unit == nullptr || unit->spec.kind != UnitKind::Slider) return;
    int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    if (position == unit->lastPosition) return;
    unit->lastPosition = position;
    std::string name = unit->spec.name;
    raise(name, Event::PositionChanged, position);
}

LRESULT Win32Window::onLabelColor(HDC dc, HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    const Unit* unit = unitOfWindow(label);
    if (unit == nullptr || unit->spec.kind != UnitKind::Label) {
        return DefWindowProcW(window_, message, wParam, lParam);
    }
    const std::optional<platform::Rgb>& color = unit->spec.textColor;
    SetTextColor(dc, color ? RGB(color->r, color->g, color->b) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // Over a picture the label must let the picture show; elsewhere it paints the face colour
    // so that a changed text does not draw over the old one.
    const Unit* parent = findUnit(unit->spec.parent);
    if (parent != nullptr && parent->spec.kind == UnitKind::PictureBox) {
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool Win32Window::onDrawItem(const DRAWITEMSTRUCT& item) {
    const Unit* unit = unitOfWindow(item.hwndItem);
    if (unit == nullptr) return false;
    if (unit->spec.kind == UnitKind::FlatButton) {
        drawFlatButton(item);
        return true;
    }
    if (unit->spec.kind == UnitKind::ImageButton) {
        drawImageButton(item, unit->picture.get());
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
bool Win32Window::onActivate(WORD state) {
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
    dpi_ = dpi;
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    refreshForDpi();
}

void Win32Window::refreshForDpi() {
    fonts_.clear();
    for (Unit& unit : units_) {
        if (unit.window == nullptr) continue;
        platform::Rect device = toDevice(unit.spec.rect, dpi_);
        SetWindowPos(unit.window, nullptr, device.left, device.top, device.width, device.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(unit.window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(unit.spec.font)),
                     TRUE);
        if (unit.spec.kind == UnitKind::StatusBar) {
            std::vector<platform::StatusPart> parts = unit.spec.statusParts;
            for (std::size_t part = 0; part < parts.size(); ++part) {
                parts[part].text = toUtf8(statusPartText(unit.window, static_cast<int>(part)));
            }
            applyStatusParts(unit.window, parts, dpi_);
            SendMessageW(unit.window, WM_SIZE, 0, 0);
        }
    }
}

void Win32Window::onClose() {
    if (handlers_.count({std::string(), Event::CloseRequested}) != 0) {
        raise("", Event::CloseRequested, 0);
        return;
    }
    destroy();
}

void Win32Window::onDestroy() {
    destroying_ = true;
    enableModalOwner();
    raise("", Event::Destroying, 0);
    if (tray_) tray_->remove();
}

void Win32Window::onNcDestroy() {
    menus_.barDestroyedWithWindow();
    for (Unit& unit : units_) unit.window = nullptr;
    window_ = nullptr;
    *destroyed_ = true;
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
    if (message == kHotkeyNotifyMessage) {
        std::string name = unit.spec.name;
        raise(name, Event::HotkeyNotification, static_cast<std::int32_t>(wParam));
        return 0;
    }
    if (unit.hostsUnits && isNotificationForParent(message) && window_ != nullptr) {
        return SendMessageW(window_, message, wParam, lParam);
    }
    if (message == WM_ERASEBKGND && unit.spec.kind == UnitKind::GroupBox) {
        // A group box never paints its inside, and the window clips its children out of its
        // own painting: left alone, the inside stays whatever was on the screen (black).
        return fillWithButtonFace(window, reinterpret_cast<HDC>(wParam));
    }
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN) {
        std::string name = unit.spec.name;
        raise(name, Event::MouseDown, 0);
    }
    return result;
}

}  // namespace km::win32
