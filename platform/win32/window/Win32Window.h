#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Window.h"
#include "platform/win32/services/Win32Tray.h"
#include "platform/win32/window/Win32Fonts.h"
#include "platform/win32/window/Win32Menus.h"
#include "platform/win32/window/Win32Units.h"

namespace km::win32 {

inline constexpr wchar_t kWindowClass[] = L"KeymapperWindow";

// Hands one message of a message loop to the accelerators of the top-level window of ours it
// is meant for (its focus may sit in a child such as a browser pane), then to the browser
// control of the pane it is meant for, else dispatches it.
void dispatchMessage(MSG& message);

// A top-level window built from a WindowSpec, with its units as child windows.
class Win32Window final : public platform::Window {
  public:
    // Nothing when the system refuses the window.
    static std::unique_ptr<Win32Window> create(const platform::WindowSpec& spec, HWND owner);
    // Ours only: nothing for windows of other classes or after WM_NCDESTROY.
    static Win32Window* fromHandle(HWND window);

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    // Destroys the window, if it still exists, without raising events: whoever lets go of the
    // object no longer listens.
    ~Win32Window() override;

    NativeHandle handle() const override;
    NativeHandle unitHandle(std::string_view unit) const override;
    void on(std::string_view unit, platform::Event event, platform::EventHandler handler) override;

    void setCaption(std::string_view text) override;
    std::string caption() const override;
    void setText(std::string_view unit, std::string_view text) override;
    std::string text(std::string_view unit) const override;
    void setEnabled(std::string_view unit, bool enabled) override;
    bool isEnabled(std::string_view unit) const override;
    void setStatusText(std::string_view statusBar, int part, std::string_view text) override;
    std::string statusText(std::string_view statusBar, int part) const override;
    void setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) override;
    HotkeyValue hotkeyValue(std::string_view hotkeyBox) const override;
    void setSliderPosition(std::string_view slider, int position) override;
    int sliderPosition(std::string_view slider) const override;
    void setBrowserAddress(std::string_view pane, std::string_view address) override;

    platform::Rect bounds(std::string_view unit) const override;
    void setBounds(std::string_view unit, const platform::Rect& rect) override;
    void setOpacity(int level) override;
    int opacity() const override;

    void show() override;
    void hide() override;
    bool isVisible() const override;
    void setShowState(platform::ShowState state) override;
    void showModal() override;
    void destroy() override;
    bool isDestroyed() const override;

    void popUpMenu(std::string_view menuCaption) override;
    void setTrayIcon(std::string_view tip) override;

    const MenuSet& menus() const { return menus_; }
    bool translateAccelerator(MSG& message) const;

  private:
    struct Unit {
        platform::UnitSpec spec;  // rect: the current place at 96 DPI
        HWND window = nullptr;
        bool hostsUnits = false;
        int lastPosition = 0;  // sliders: what PositionChanged last reported
        Bitmap picture;        // image buttons and picture boxes
    };
    struct CachedFont {
        std::optional<platform::FontSpec> spec;
        Font font;
    };

    explicit Win32Window(const platform::WindowSpec& spec);
    bool createFrame(HWND owner);
    void applyIcons();
    void createUnits();
    void createUnit(std::size_t index);
    void stackUnitsAsListed();
    HFONT fontFor(const std::optional<platform::FontSpec>& spec);
    void refreshForDpi();

    Unit* findUnit(std::string_view name);
    const Unit* findUnit(std::string_view name) const;
    Unit* unitOfWindow(HWND window);
    HWND parentWindowOf(const Unit& unit) const;
    HICON smallIcon() const;

    void raise(std::string_view name, platform::Event event, std::int32_t argument);
    void destroyNow();
    void enableModalOwner();

    static ATOM classAtom();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK unitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR unitIndex, DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleUnitMessage(HWND window, std::size_t index, UINT message, WPARAM wParam,
                              LPARAM lParam);
    void onCommand(WPARAM wParam, LPARAM lParam);
    void onSliderMoved(HWND slider);
    LRESULT onLabelColor(HDC dc, HWND label, UINT message, WPARAM wParam, LPARAM lParam);
    bool onDrawItem(const DRAWITEMSTRUCT& item);
    bool onSystemKey(WPARAM key);
    bool onActivate(WORD state);
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onClose();
    void onDestroy();
    void onNcDestroy();

    platform::WindowSpec spec_;
    HWND window_ = nullptr;
    UINT dpi_ = 96;
    std::vector<Unit> units_;
    std::vector<CachedFont> fonts_;
    MenuSet menus_;
    Icon bigIcon_;
    Icon smallIcon_;
    std::unique_ptr<TrayIcon> tray_;
    std::map<std::pair<std::string, platform::Event>, platform::EventHandler> handlers_;
    HWND modalOwner_ = nullptr;
    HWND focusBeforeLeaving_ = nullptr;
    bool destroying_ = false;
    // Shared with a running modal loop, which must not read a deleted object.
    std::shared_ptr<bool> destroyed_ = std::make_shared<bool>(false);
};

}  // namespace km::win32
