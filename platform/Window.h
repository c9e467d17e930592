#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Drawing.h"
#include "platform/Scheduler.h"
#include "platform/Types.h"
#include "platform/WindowTable.h"

namespace km::platform {

enum class Event {
    Click,              // a button, image button or flat button was clicked
    MouseDown,          // the left button went down on a unit (pictures react on press)
    PositionChanged,    // a slider moved; argument: the new position
    ValueChanged,       // the user changed a hotkey box's key or an edit box's text
    MenuCommand,        // a menu item was chosen, by click or by its shortcut
    TrayNotification,   // argument: kTrayDoubleClick or kTrayRightClick
    CloseRequested,     // the close box or Alt+F4; the bound handler decides, default destroys
    Destroying,         // the window is about to be destroyed, whatever the path
    SessionEnding,      // the user logs off or the system shuts down; the process ends next
    TextFieldFocus,     // a browser pane's page: argument 1 when a text field of it (an input
                        // one types text into, a textarea, an element being edited) took the
                        // keyboard focus, 0 when the focus left it; raised on changes only
    ProgramActivation,  // the window itself: argument 1 when a window of this program became the
                        // active window, 0 when another program's did; raised on changes only
};

// The arguments of TrayNotification: what the user did to the notification-area icon.
inline constexpr std::int32_t kTrayDoubleClick = 2;  // left button, twice
inline constexpr std::int32_t kTrayRightClick = 3;

using EventHandler = std::function<void(std::int32_t argument)>;

// A key event as the page of a browser pane received it (its own keydown or keyup, in the top
// page or any of its frames): the key as a virtual-key code, and when, on the clock of the
// schedulers (the page's own event time where the backend can map it, else the moment the
// event reached this process).
struct PageKey {
    HotkeyValue key = 0;
    bool down = true;
    MonotonicTime at{};
    friend bool operator==(const PageKey&, const PageKey&) = default;
};
using PageKeyHandler = std::function<void(const PageKey&)>;

enum class ShowState { Normal, Minimized };

// A live window built from a WindowSpec. Units are addressed by their names, menu items by their
// captions, and the window itself by the empty name. Addressing a name the window does not have,
// or a unit of another kind than the call is for, does nothing and reads as empty, and so does
// every call on a destroyed window. Letting go of the object destroys the window without raising
// events. All calls are made on the user-interface thread. platform::WindowCore keeps these
// rules for every backend; tests/contract/WindowContract.h checks them.
class Window {
  public:
    virtual ~Window() = default;

    virtual NativeHandle handle() const = 0;
    virtual NativeHandle unitHandle(std::string_view unit) const = 0;

    // One handler per unit and event; binding again replaces it.
    virtual void on(std::string_view unit, Event event, EventHandler handler) = 0;

    virtual void setCaption(std::string_view text) = 0;
    virtual std::string caption() const = 0;

    virtual void setText(std::string_view unit, std::string_view text) = 0;
    virtual std::string text(std::string_view unit) const = 0;
    virtual void setEnabled(std::string_view unit, bool enabled) = 0;
    virtual bool isEnabled(std::string_view unit) const = 0;
    virtual void setStatusText(std::string_view statusBar, int part, std::string_view text) = 0;
    virtual std::string statusText(std::string_view statusBar, int part) const = 0;

    virtual void setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) = 0;
    virtual HotkeyValue hotkeyValue(std::string_view hotkeyBox) const = 0;

    // Keeps the position within the slider's range and raises PositionChanged when it moved.
    virtual void setSliderPosition(std::string_view slider, int position) = 0;
    virtual int sliderPosition(std::string_view slider) const = 0;

    virtual void setBrowserAddress(std::string_view pane, std::string_view address) = 0;
    // One handler per browser pane for the keys its page receives; binding again replaces it.
    virtual void onPageKey(std::string_view pane, PageKeyHandler handler) = 0;

    // What a drawing box paints, until the next call; reads back as given.
    virtual void setDrawing(std::string_view drawingBox, const Drawing& drawing) = 0;
    virtual Drawing drawing(std::string_view drawingBox) const = 0;

    // Positions at 96 DPI: relative to the parent's client area for units, on the screen for
    // the window itself (outer rectangle).
    virtual Rect bounds(std::string_view unit) const = 0;
    virtual void setBounds(std::string_view unit, const Rect& rect) = 0;

    virtual void setOpacity(int level) = 0;  // 0 invisible .. 255 opaque
    virtual int opacity() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void setShowState(ShowState state) = 0;
    // Shows the window modal to its owner and returns when it has been destroyed.
    virtual void showModal() = 0;
    virtual void destroy() = 0;
    virtual bool isDestroyed() const = 0;

    virtual void popUpMenu(std::string_view menuCaption) = 0;  // at the mouse pointer
    // The check mark of a checkable menu item; other items have none.
    virtual void setMenuChecked(std::string_view itemCaption, bool checked) = 0;
    virtual bool isMenuChecked(std::string_view itemCaption) const = 0;
    // Places (or replaces) the notification-area icon, with the window's icon and this tip.
    virtual void setTrayIcon(std::string_view tip) = 0;
};

// Creates windows. A created window is hidden until shown, so that its handlers can be bound
// and its start-up run first.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<Window> create(const WindowSpec& spec, const Window* owner) = 0;
    // Runs the message loop until quit() is called.
    virtual void run() = 0;
    virtual void quit() = 0;
};

}  // namespace km::platform
