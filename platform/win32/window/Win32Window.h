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
#include "platform/core/WindowCore.h"
#include "platform/win32/services/Win32Tray.h"
#include "platform/win32/toolkit/Win32Fonts.h"
#include "platform/win32/window/Win32Menus.h"
#include "platform/win32/window/Win32Units.h"

namespace km::win32 {

inline constexpr wchar_t kWindowClass[] = L"KeymapperWindow";

// Hands one message of a message loop to the accelerators of the top-level window of ours it
// is meant for (its focus may sit in a child such as a browser pane), then to the browser
// control of the pane it is meant for, else dispatches it.
void dispatchMessage(MSG& message);

// A top-level window built from a WindowSpec, with its units as child windows: the window core's
// hooks in Win32 calls, and the translation of the window's messages into the core's reports.
class Win32Window final : public platform::WindowCore {
  public:
    // Nothing when the system refuses the window.
    static std::unique_ptr<Win32Window> create(const platform::WindowSpec& spec,
                                               const platform::Window* owner);
    // Ours only: nothing for windows of other classes or after WM_NCDESTROY.
    static Win32Window* fromHandle(HWND window);

    // Destroys the window, if it still exists, without raising events.
    ~Win32Window() override;

    const MenuSet& menus() const { return menus_; }
    bool translateAccelerator(MSG& message) const;
    // Enter and Esc that the unit with the focus leaves alone, as a dialog takes them.
    bool translateDialogKey(const MSG& message);

  private:
    struct Unit {
        HWND window = nullptr;
        bool hostsUnits = false;
        Bitmap picture;  // image buttons and picture boxes
    };
    struct CachedFont {
        std::optional<platform::FontSpec> spec;
        Font font;
    };

    explicit Win32Window(const platform::WindowSpec& spec);

    // --- The core's hooks ---
    bool createFrame(const platform::Window* owner) override;
    void createUnit(std::size_t index, const platform::Rect& devicePlace) override;
    void unitsCreated() override;
    NativeHandle frameHandle() const override;
    NativeHandle unitHandleOf(std::size_t index) const override;
    void setFrameText(std::string_view text) override;
    std::string frameText() const override;
    void setUnitText(std::size_t index, std::string_view text) override;
    std::string unitText(std::size_t index) const override;
    void setFrameEnabled(bool enabled) override;
    bool frameEnabled() const override;
    void setUnitEnabled(std::size_t index, bool enabled) override;
    bool unitEnabled(std::size_t index) const override;
    void setStatusPart(std::size_t statusBar, int part, std::string_view text) override;
    std::string statusPart(std::size_t statusBar, int part) const override;
    void setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) override;
    HotkeyValue hotkeyBoxValue(std::size_t hotkeyBox) const override;
    void setSliderValue(std::size_t slider, int position) override;
    int sliderValue(std::size_t slider) const override;
    void navigate(std::size_t browserPane, std::string_view address) override;
    void paintDrawing(std::size_t drawingBox, const platform::Drawing& devicePixels) override;
    platform::Rect framePlace() const override;
    void placeFrame(const platform::Rect& devicePlace) override;
    platform::Rect unitPlace(std::size_t index) const override;
    void placeUnit(std::size_t index, const platform::Rect& devicePlace) override;
    void setFrameOpacity(int level) override;
    int frameOpacity() const override;
    void showFrame() override;
    void hideFrame() override;
    bool frameVisible() const override;
    void setFrameShowState(platform::ShowState state) override;
    void runModal() override;
    void destroyFrame() override;
    void popUp(std::string_view menuCaption) override;
    void placeTrayIcon(std::string_view tip) override;
    void checkMenuItem(std::string_view itemCaption, bool checked) override;

    // --- Win32 ---
    void applyIcons();
    Icon loadSpecIcon(int pixelSize) const;
    HICON trayPicture();
    void stackUnitsAsListed();
    HFONT fontFor(const std::optional<platform::FontSpec>& spec);
    HFONT unitFont(std::size_t index);
    UINT currentDpi() const { return static_cast<UINT>(dpi()); }
    std::optional<std::size_t> unitOfWindow(HWND window) const;
    void enableModalOwner();

    static ATOM classAtom();
    static LRESULT CALLBACK unitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR unitIndex, DWORD_PTR self);

  public:
    // For the window procedure of the class (windowProcedure in Win32WindowClass.h).
    static Win32Window* attachTo(HWND window, const CREATESTRUCTW& create);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void detach();

  private:
    LRESULT handleUnitMessage(HWND window, std::size_t index, UINT message, WPARAM wParam,
                              LPARAM lParam);
    void onCommand(WPARAM wParam, LPARAM lParam);
    void onSliderMoved(HWND slider);
    LRESULT onLabelColor(HDC dc, HWND label, UINT message, WPARAM wParam, LPARAM lParam);
    bool onDrawItem(const DRAWITEMSTRUCT& item);
    bool onSystemKey(WPARAM key);
    bool onActivate(WORD state);
    void keepProgramsPlace(const WINDOWPOS& moved);
    void recheckPaneFocus() const;
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onEndSession();
    void onDestroy();

    HWND window_ = nullptr;
    std::vector<Unit> units_;
    std::vector<CachedFont> fonts_;
    MenuSet menus_;
    Icon bigIcon_;
    Icon smallIcon_;
    Icon trayIcon_;
    std::unique_ptr<TrayIcon> tray_;
    HWND modalOwner_ = nullptr;
    HWND focusBeforeLeaving_ = nullptr;
    // Where the program last put the frame, and whether a move by someone else is still undone.
    std::optional<platform::Rect> placed_;
    bool keepPlaceOnce_ = false;
    // Shared with a running modal loop, which must not read a deleted object.
    std::shared_ptr<bool> destroyed_ = std::make_shared<bool>(false);
};

}  // namespace km::win32
