#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/WindowCore.h"
#include "platform/gtk/controls/TrayIcon.h"
#include "platform/gtk/window/GtkMenus.h"
#include "platform/gtk/window/GtkUnits.h"
#include "platform/gtk/window/UnitStyle.h"

namespace km::gtk {

class GtkWindowSystem;

// A window of the tables on GTK: the window core's hooks, made with GTK widgets on exact pixel
// geometry. The frame is a GtkTableWindow whose client area is an exact layout; every unit sits in
// its parent's layout at its rectangle. GTK works in logical pixels and scales them to the
// monitor itself, so the core's DPI stays 96 and the tables' pixels are the widgets' pixels.
class GtkTableWindow final : public platform::WindowCore {
  public:
    static std::unique_ptr<GtkTableWindow> create(GtkWindowSystem& system,
                                                  const platform::WindowSpec& spec,
                                                  const platform::Window* owner);
    ~GtkTableWindow() override;

    GtkWidget* toplevel() const { return toplevel_; }
    // What the builder made, for tests that read the widgets back.
    GtkWidget* clientLayout() const { return client_; }
    const UnitWidgets* unitWidgets(std::string_view name) const;
    const MenuSet* menus() const { return menus_.get(); }
    TrayIcon* trayIcon() const { return tray_.get(); }

    // Places the units for a monitor of this DPI. GTK scales logical pixels to the monitor by
    // itself (GDK_SCALE), so the builder keeps 96, where the tables' pixels are GTK's pixels.
    void applyDpi(int dpi) { reportDpi(dpi); }
    // The session ends: raises SessionEnding and leaves a modal loop that this window runs.
    void endSession();

    // Whether a window of this program is the active window: raises ProgramActivation when
    // that changed.
    void showProgramActivation(bool active);

  private:
    GtkTableWindow(GtkWindowSystem& system, platform::WindowSpec spec);

    bool createFrame(const Window* owner) override;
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
    int frameOpacity() const override { return opacity_; }
    void showFrame() override;
    void hideFrame() override;
    bool frameVisible() const override;
    void setFrameShowState(platform::ShowState state) override;
    void runModal() override;
    void destroyFrame() override;
    void popUp(std::string_view menuCaption) override;
    void placeTrayIcon(std::string_view tip) override;
    void checkMenuItem(std::string_view itemCaption, bool checked) override;

    GtkWidget* containerOf(std::size_t index) const;
    void fitText(std::size_t index, const platform::Rect& place);
    platform::Rect clientRectOf(std::size_t index) const;
    platform::Rect shownPartOf(std::size_t index) const;
    void connectUnitEvents(std::size_t index);
    void dockStatusBars(int clientWidth, int clientHeight);
    // What the window manager adds around the client area (nothing without one).
    void frameExtents(int& extraWidth, int& extraHeight) const;
    void onToplevelDestroyed();

    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onMapped(GtkWidget*, GdkEvent*, gpointer self);
    static void onActiveChanged(GObject*, GParamSpec*, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static void onDestroy(GtkWidget*, gpointer self);
    static void onClientAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);

    GtkWindowSystem& system_;
    GtkWidget* toplevel_ = nullptr;
    GtkWidget* client_ = nullptr;
    std::unique_ptr<MenuSet> menus_;
    std::vector<UnitWidgets> units_;
    WindowCss css_;
    std::unique_ptr<TrayIcon> tray_;
    GMainLoop* modalLoop_ = nullptr;
    platform::Rect place_;
    int menuBarHeight_ = 0;
    int opacity_ = 255;
    int serial_ = 0;
    bool programActive_ = false;
    bool destroyingFrame_ = false;
    // While the program puts a key in a hotkey box, which only the user's keys change; an edit
    // box tells of its new text whoever set it, as an edit control does.
    bool settingHotkey_ = false;
};

}  // namespace km::gtk
