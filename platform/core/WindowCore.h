#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Window.h"

namespace km::platform {

// The keys a window takes as a dialog does, when the unit with the focus leaves them.
enum class DialogKey { Enter, Escape };

// The rules of platform::Window, written once for every backend. A backend derives from this
// class and implements the hooks below (the "backend" section); it never implements the Window
// interface itself. The core owns:
//   - the units: looked up by name (the first unit of a name wins), addressed by index in the
//     hooks; the empty name is the window itself for handles, texts, enabling and bounds;
//   - the creation order: the frame first, then every unit once, a parent before its children
//     whatever the order of the table (units in a parent cycle go to the client area);
//   - the handlers: one per name and event, binding again replaces it; a handler is copied
//     before it runs, so that it may rebind itself or destroy the window;
//   - the default on close: destroy, unless a CloseRequested handler is bound;
//   - the dialog keys: Enter clicks the table's default button, Esc asks to close a window whose
//     table says so, when the unit with the focus did not take the key itself;
//   - sliders: positions kept within the unit's range, PositionChanged raised only when the
//     position differs from the one last reported;
//   - menu check marks: kept here for the checkable items of the tables, shown by the backend;
//   - text-field focus of browser panes: raised only when it changes, and only for panes;
//   - the page keys of browser panes, and the drawings of drawing boxes (kept at 96 DPI, and
//     painted again at the new scale when the DPI changes);
//   - the kinds: status, hotkey, slider and browser calls reach units of that kind only, and a
//     status part outside the bar's parts is refused here; only buttons raise Click, and only while
//     enabled;
//   - places: the tables' rectangles at 96 DPI, scaled to the window's DPI for the backend, and
//     each unit's design rectangle kept so that it reads back unchanged unless the unit moved by
//     itself (a docked status bar).
// Calling anything on a destroyed window does nothing and reads as empty.
class WindowCore : public Window {
  public:
    explicit WindowCore(WindowSpec spec);
    ~WindowCore() override = default;
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    // --- platform::Window ---
    NativeHandle handle() const final;
    NativeHandle unitHandle(std::string_view unit) const final;
    void on(std::string_view unit, Event event, EventHandler handler) final;
    void setCaption(std::string_view text) final;
    std::string caption() const final;
    void setText(std::string_view unit, std::string_view text) final;
    std::string text(std::string_view unit) const final;
    void setEnabled(std::string_view unit, bool enabled) final;
    bool isEnabled(std::string_view unit) const final;
    void setStatusText(std::string_view statusBar, int part, std::string_view text) final;
    std::string statusText(std::string_view statusBar, int part) const final;
    void setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) final;
    HotkeyValue hotkeyValue(std::string_view hotkeyBox) const final;
    void setSliderPosition(std::string_view slider, int position) final;
    int sliderPosition(std::string_view slider) const final;
    void setBrowserAddress(std::string_view pane, std::string_view address) final;
    void onPageKey(std::string_view pane, PageKeyHandler handler) final;
    void setDrawing(std::string_view drawingBox, const Drawing& drawing) final;
    Drawing drawing(std::string_view drawingBox) const final;
    Rect bounds(std::string_view unit) const final;
    void setBounds(std::string_view unit, const Rect& rect) final;
    void setOpacity(int level) final;
    int opacity() const final;
    void show() final;
    void hide() final;
    bool isVisible() const final;
    void setShowState(ShowState state) final;
    void showModal() final;
    void destroy() final;
    bool isDestroyed() const final { return destroyed_; }
    void popUpMenu(std::string_view menuCaption) final;
    void setTrayIcon(std::string_view tip) final;
    void setMenuChecked(std::string_view itemCaption, bool checked) final;
    bool isMenuChecked(std::string_view itemCaption) const final;

    const WindowSpec& spec() const { return spec_; }
    std::optional<std::size_t> unitIndex(std::string_view name) const;
    bool hasHandler(std::string_view unit, Event event) const;

  protected:
    // --- For the backend: building and reporting ---

    // Makes the frame and then every unit through the creation hooks. Call once, from the
    // backend's own constructor or factory (the hooks are not reachable from this class's
    // constructor). False when the frame could not be made; no unit is made then.
    bool build(const Window* owner);

    const UnitSpec& unitSpec(std::size_t index) const { return spec_.units[index]; }
    std::size_t unitCount() const { return spec_.units.size(); }
    // The unit whose area holds this one; nothing for the client area.
    std::optional<std::size_t> parentOf(std::size_t index) const { return parents_[index]; }
    // Where the program last put the unit, at 96 DPI.
    const Rect& designRect(std::size_t index) const { return designRects_[index]; }
    int dpi() const { return dpi_; }
    // Between reportDestroying() and reportDestroyed().
    bool isDestroying() const { return destroying_ && !destroyed_; }

    // Events, as the system reports them. A unit's event is raised under its name, the
    // window's under the empty name.
    void report(std::size_t index, Event event, std::int32_t argument = 0);
    void reportWindow(Event event, std::int32_t argument = 0);
    void reportMenuCommand(std::string_view itemCaption);
    // Whatever the name stands for: a unit, a menu item, or the window (the empty name).
    void reportNamed(std::string_view name, Event event, std::int32_t argument = 0);
    // Whether a text field of a browser pane's page has the keyboard focus: raises
    // TextFieldFocus when that changed.
    void reportTextFieldFocus(std::size_t pane, bool focused);
    // A key event that a browser pane's page received.
    void reportPageKey(std::size_t pane, const PageKey& key);
    // The user moved a slider (or the program did): raises PositionChanged when it moved.
    void reportSliderMoved(std::size_t index, int position);
    // The close box or Alt+F4: the bound handler decides, else the window is destroyed.
    void reportCloseRequested();
    // Enter or Esc reached the window, not taken by the unit with the focus: true when the window
    // acted on it (clicked its default button, or asked to close).
    bool reportDialogKey(DialogKey key);
    // The unit the table gives the keyboard focus when the window shows.
    std::optional<std::size_t> initialFocusUnit() const { return unitIndex(spec_.initialFocus); }
    // The window is going, whatever the path: raises Destroying once. Afterwards destroy()
    // does nothing.
    void reportDestroying();
    // The window and its units are gone.
    void reportDestroyed();
    // The window's DPI is known (after the frame is made) or has changed: every unit is placed
    // again at the new scale from its design rectangle.
    void reportDpi(int dpi);
    // For a backend's destructor, which destroys what is left without raising events: whoever
    // lets go of the window no longer listens.
    void forgetHandlers() {
        handlers_.clear();
        pageKeyHandlers_.clear();
    }

    // --- The backend: what every backend implements ---
    // Indexes are positions in spec().units. Places are in device pixels: units relative to
    // their parent's client area, the frame's outer rectangle on the screen.

    // Creation, driven by build(): the frame, hidden, of spec().outerSize scaled to its DPI
    // (report it with reportDpi before returning); then each unit under its parent (or the
    // client area) with its initial caption, state, range, position and status parts; then
    // unitsCreated() once, for what needs every unit (the stacking order of the table).
    virtual bool createFrame(const Window* owner) = 0;
    virtual void createUnit(std::size_t index, const Rect& devicePlace) = 0;
    virtual void unitsCreated() {}

    virtual NativeHandle frameHandle() const = 0;
    virtual NativeHandle unitHandleOf(std::size_t index) const = 0;

    virtual void setFrameText(std::string_view text) = 0;
    virtual std::string frameText() const = 0;
    virtual void setUnitText(std::size_t index, std::string_view text) = 0;
    virtual std::string unitText(std::size_t index) const = 0;
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual bool frameEnabled() const = 0;
    virtual void setUnitEnabled(std::size_t index, bool enabled) = 0;
    virtual bool unitEnabled(std::size_t index) const = 0;

    // Only ever called for units of the matching kind, with parts within the bar's parts and
    // slider positions within the slider's range.
    virtual void setStatusPart(std::size_t statusBar, int part, std::string_view text) = 0;
    virtual std::string statusPart(std::size_t statusBar, int part) const = 0;
    virtual void setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) = 0;
    virtual HotkeyValue hotkeyBoxValue(std::size_t hotkeyBox) const = 0;
    virtual void setSliderValue(std::size_t slider, int position) = 0;
    virtual int sliderValue(std::size_t slider) const = 0;
    virtual void navigate(std::size_t browserPane, std::string_view address) = 0;
    // The drawing a drawing box paints from now on, in device pixels; also after a DPI change.
    virtual void paintDrawing(std::size_t drawingBox, const Drawing& devicePixels) = 0;

    virtual Rect framePlace() const = 0;
    virtual void placeFrame(const Rect& devicePlace) = 0;
    virtual Rect unitPlace(std::size_t index) const = 0;
    virtual void placeUnit(std::size_t index, const Rect& devicePlace) = 0;

    virtual void setFrameOpacity(int level) = 0;  // 0 .. 255
    virtual int frameOpacity() const = 0;
    virtual void showFrame() = 0;
    virtual void hideFrame() = 0;
    virtual bool frameVisible() const = 0;
    virtual void setFrameShowState(ShowState state) = 0;
    // Shows the window modal to its owner; returns once the window is destroyed.
    virtual void runModal() = 0;
    // Destroys the window now, reporting reportDestroying() and reportDestroyed() on the way.
    virtual void destroyFrame() = 0;
    // A menu of spec().menus, at the mouse pointer.
    virtual void popUp(std::string_view menuCaption) = 0;
    virtual void placeTrayIcon(std::string_view tip) = 0;
    // Only ever called for checkable items of spec().menus.
    virtual void checkMenuItem(std::string_view itemCaption, bool checked) = 0;

  private:
    const UnitSpec* findSpec(std::string_view name) const;
    std::optional<std::size_t> unitOfKind(std::string_view name, UnitKind kind) const;
    bool isLive() const { return built_ && !destroyed_; }
    void resolveParents();
    void raise(std::string_view name, Event event, std::int32_t argument);

    WindowSpec spec_;
    std::vector<std::optional<std::size_t>> parents_;
    std::vector<Rect> designRects_;
    std::vector<int> reportedPositions_;
    std::vector<bool> textFieldFocus_;
    std::map<std::size_t, Drawing> drawings_;  // what each drawing box was given, at 96 DPI
    std::map<std::size_t, PageKeyHandler> pageKeyHandlers_;
    std::map<std::string, bool, std::less<>> menuChecks_;  // every checkable item's mark
    std::map<std::pair<std::string, Event>, EventHandler, std::less<>> handlers_;
    int dpi_ = 96;
    bool built_ = false;
    bool destroying_ = false;
    bool destroyed_ = false;
};

}  // namespace km::platform
