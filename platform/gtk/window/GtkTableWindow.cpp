#include "platform/gtk/window/GtkTableWindow.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/core/Placement.h"
#include "platform/gtk/controls/DrawingView.h"
#include "platform/gtk/controls/HotkeyEntry.h"
#include "platform/gtk/controls/WebPane.h"
#include "platform/gtk/window/ExactLayout.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "platform/gtk/window/Pictures.h"

namespace km::gtk {
namespace {

using platform::Event;
using platform::Frame;
using platform::Rect;
using platform::UnitKind;

// The height that the tables give the menu bar: a borderless window keeps this strip at its top
// whether or not a bar is shown in it, so that its client area starts where the tables expect.
constexpr int kMenuBarHeight = 20;
constexpr int kTrayIconSize = 32;

struct UnitRef {
    GtkTableWindow* window;
    std::size_t index;
};

// The program icon goes in every size it is drawn at, so that the window manager, the task bar
// and a switcher each take the one they show, at any screen scale, rather than enlarge one.
void setWindowIcon(GtkWidget* toplevel, const std::string& name) {
    GList* icons = nullptr;
    if (name == "app") {
        for (int size : {16, 32, 48, 64, 128, 256}) {
            if (GdkPixbuf* icon = loadAppIcon(size)) icons = g_list_append(icons, icon);
        }
    } else if (GdkPixbuf* picture = loadPicture(name).pixels) {
        icons = g_list_append(icons, picture);
    }
    if (icons != nullptr) gtk_window_set_icon_list(GTK_WINDOW(toplevel), icons);
    g_list_free_full(icons, g_object_unref);
}

GtkTableWindow* gtkWindowOf(const platform::Window* window) {
    return const_cast<GtkTableWindow*>(dynamic_cast<const GtkTableWindow*>(window));
}

void applyFrameKind(GtkWidget* toplevel, Frame frame, bool taskbarButton) {
    auto* gtkWindow = GTK_WINDOW(toplevel);
    gtk_window_set_resizable(gtkWindow, FALSE);
    switch (frame) {
        case Frame::Borderless:
            gtk_window_set_decorated(gtkWindow, FALSE);
            break;
        case Frame::FixedDialog:
            gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_DIALOG);
            break;
        case Frame::FixedTool:
            gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_UTILITY);
            break;
        case Frame::FixedMain:
            break;
    }
    if (!taskbarButton) gtk_window_set_skip_taskbar_hint(gtkWindow, TRUE);
}

// New windows open centred over their owner, or on the primary monitor.
void initialPosition(GtkWidget* owner, int width, int height, int& left, int& top) {
    GdkRectangle area{0, 0, 0, 0};
    if (owner != nullptr && gtk_widget_get_window(owner) != nullptr &&
        gtk_widget_get_mapped(owner)) {
        gdk_window_get_frame_extents(gtk_widget_get_window(owner), &area);
    } else {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
        if (monitor == nullptr) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
        if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
    }
    left = area.x + (area.width - width) / 2;
    top = area.y + (area.height - height) / 2;
}

}  // namespace

std::unique_ptr<GtkTableWindow> GtkTableWindow::create(GtkWindowSystem& system,
                                                       const platform::WindowSpec& spec,
                                                       const platform::Window* owner) {
    std::unique_ptr<GtkTableWindow> window(new GtkTableWindow(system, spec));
    if (!window->build(owner)) return nullptr;
    system.add(window.get());
    return window;
}

GtkTableWindow::GtkTableWindow(GtkWindowSystem& system, platform::WindowSpec spec)
    : WindowCore(std::move(spec)), system_(system), serial_(system.takeSerial()) {}

GtkTableWindow::~GtkTableWindow() {
    system_.remove(this);
    forgetHandlers();
    if (toplevel_ != nullptr) gtk_widget_destroy(toplevel_);
    tray_.reset();
    menus_.reset();
    system_.releaseSerial(serial_);
}

bool GtkTableWindow::createFrame(const Window* owner) {
    const platform::WindowSpec& table = spec();
    toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    applyFrameKind(toplevel_, table.frame, table.taskbarButton);
    gtk_window_set_title(GTK_WINDOW(toplevel_), table.caption.c_str());
    if (!table.icon.empty()) setWindowIcon(toplevel_, table.icon);
    GtkWidget* ownerToplevel = nullptr;
    if (GtkTableWindow* ownerWindow = gtkWindowOf(owner); ownerWindow && ownerWindow->toplevel_) {
        ownerToplevel = ownerWindow->toplevel_;
        gtk_window_set_transient_for(GTK_WINDOW(toplevel_), GTK_WINDOW(ownerToplevel));
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(toplevel_), column);
    // Keymapper's borderless window keeps its bar above the screen on Windows, out of sight:
    // here the strip stays empty and the menu is reached by the tab and the shortcuts.
    const bool withBar = table.frame != Frame::Borderless;
    menus_ = std::make_unique<MenuSet>(
        table.menus, withBar, [this](const std::string& caption) { reportMenuCommand(caption); });
    gtk_window_add_accel_group(GTK_WINDOW(toplevel_), menus_->accelerators());
    if (menus_->hasBarMenus()) {
        GtkWidget* strip = withBar ? menus_->bar() : gtk_event_box_new();
        gtk_widget_set_size_request(strip, -1, kMenuBarHeight);
        gtk_box_pack_start(GTK_BOX(column), strip, FALSE, FALSE, 0);
        menuBarHeight_ = kMenuBarHeight;
    }
    client_ = exactLayoutNew();
    gtk_box_pack_start(GTK_BOX(column), client_, TRUE, TRUE, 0);
    gtk_widget_show_all(column);

    g_signal_connect(toplevel_, "delete-event", G_CALLBACK(onDelete), this);
    // After the unit with the focus has had the key: a hotkey box keeps Enter and Esc.
    g_signal_connect_after(toplevel_, "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(toplevel_, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(client_, "size-allocate", G_CALLBACK(onClientAllocate), this);
    g_signal_connect(toplevel_, "map-event", G_CALLBACK(onMapped), this);
    g_signal_connect(toplevel_, "notify::is-active", G_CALLBACK(onActiveChanged), this);
    units_.resize(unitCount());

    int left = 0;
    int top = 0;
    initialPosition(ownerToplevel, table.outerSize.width, table.outerSize.height, left, top);
    placeFrame({left, top, table.outerSize.width, table.outerSize.height});
    gtk_widget_realize(toplevel_);
    reportDpi(96);
    return true;
}

void GtkTableWindow::createUnit(std::size_t index, const Rect& devicePlace) {
    const platform::UnitSpec& unit = unitSpec(index);
    const std::string name = "km-w" + std::to_string(serial_) + "-u" + std::to_string(index);
    css_.add(unitCssRule(name, unit.font, unit.textColor));
    units_[index] = createUnitWidgets(unit, name);
    exactLayoutPut(containerOf(index), units_[index].placed, devicePlace);
    connectUnitEvents(index);
}

// Siblings stack in the order of the table, whatever order the core made them in.
void GtkTableWindow::unitsCreated() {
    css_.install();
    for (std::size_t index = 0; index < units_.size(); ++index)
        fitText(index, unitSpec(index).rect);
    std::vector<GtkWidget*> containers{client_};
    for (const UnitWidgets& unit : units_) {
        if (unit.children) containers.push_back(unit.children);
    }
    for (GtkWidget* container : containers) {
        std::vector<GtkWidget*> topFirst;
        for (std::size_t index = 0; index < units_.size(); ++index) {
            if (containerOf(index) == container) topFirst.push_back(units_[index].placed);
        }
        exactLayoutRestack(container, topFirst);
    }
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (unitSpec(index).kind != UnitKind::Button || !unitSpec(index).defaultButton) continue;
        gtk_widget_set_can_default(units_[index].control, TRUE);
        gtk_window_set_default(GTK_WINDOW(toplevel_), units_[index].control);
    }
    if (const auto first = initialFocusUnit())
        gtk_window_set_focus(GTK_WINDOW(toplevel_), units_[*first].control);
}

// A label's or a button's text is set at the size that keeps it inside the unit, in the fonts of
// this machine; a button's text lies inside its one-pixel border.
void GtkTableWindow::fitText(std::size_t index, const Rect& place) {
    const platform::UnitSpec& unit = unitSpec(index);
    GtkWidget* control = units_[index].control;
    const int pixels = unitFontPixels(unit.font);
    if (unit.kind == UnitKind::Label && !unit.drawnSign) {
        fitLabelText(control, {place.width, place.height}, pixels, unit.wrap);
    } else if (unit.kind == UnitKind::Button || unit.kind == UnitKind::FlatButton) {
        constexpr int kBorders = 2;
        fitLabelText(gtk_bin_get_child(GTK_BIN(control)),
                     {place.width - kBorders, place.height - kBorders}, pixels, false);
    }
}

GtkWidget* GtkTableWindow::containerOf(std::size_t index) const {
    const auto parent = parentOf(index);
    if (parent && units_[*parent].children != nullptr) return units_[*parent].children;
    return client_;
}

void GtkTableWindow::connectUnitEvents(std::size_t index) {
    auto* ref = new UnitRef{this, index};
    const UnitWidgets& unit = units_[index];
    g_object_set_data_full(G_OBJECT(unit.placed), "km-unit-ref", ref,
                           [](gpointer data) { delete static_cast<UnitRef*>(data); });
    const UnitKind kind = unitSpec(index).kind;
    if (isClickable(kind)) {
        g_signal_connect(unit.control, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                             auto* at = static_cast<UnitRef*>(data);
                             at->window->report(at->index, Event::Click);
                         }),
                         ref);
    }
    if (kind == UnitKind::BrowserPane) {
        webPaneOnShownPart(unit.control, [this, index] { return shownPartOf(index); });
        webPaneOnTextFieldFocus(
            unit.control, [this, index](bool focused) { reportTextFieldFocus(index, focused); });
        webPaneOnKey(unit.control,
                     [this, index](const platform::PageKey& key) { reportPageKey(index, key); });
    }
    if (kind == UnitKind::EditBox || kind == UnitKind::HotkeyBox) {
        g_signal_connect(unit.control, "changed", G_CALLBACK(+[](GtkEditable*, gpointer data) {
                             auto* at = static_cast<UnitRef*>(data);
                             if (!at->window->settingHotkey_)
                                 at->window->report(at->index, Event::ValueChanged);
                         }),
                         ref);
    }
    if (kind == UnitKind::Slider) {
        g_signal_connect(unit.control, "value-changed",
                         G_CALLBACK(+[](GtkRange* range, gpointer data) {
                             auto* at = static_cast<UnitRef*>(data);
                             at->window->reportSliderMoved(
                                 at->index, static_cast<int>(gtk_range_get_value(range)));
                         }),
                         ref);
    }
    g_signal_connect(unit.placed, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
                         if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
                             return FALSE;
                         auto* at = static_cast<UnitRef*>(data);
                         at->window->report(at->index, Event::MouseDown);
                         return FALSE;
                     }),
                     ref);
}

Rect GtkTableWindow::clientRectOf(std::size_t index) const {
    Rect place = unitPlace(index);
    for (auto parent = parentOf(index); parent; parent = parentOf(*parent)) {
        const Rect outer = unitPlace(*parent);
        place.left += outer.left;
        place.top += outer.top;
    }
    return place;
}

// What shows of a unit: its place less what its containers and the client area clip, and less
// the units that lie above it in the client area, relative to the unit's own corner.
Rect GtkTableWindow::shownPartOf(std::size_t index) const {
    const Rect place = clientRectOf(index);
    Rect shown = platform::intersectionOf(place, {0, 0, gtk_widget_get_allocated_width(client_),
                                                  gtk_widget_get_allocated_height(client_)});
    std::size_t topLevel = index;
    for (auto parent = parentOf(index); parent; parent = parentOf(*parent)) {
        shown = platform::intersectionOf(shown, clientRectOf(*parent));
        topLevel = *parent;
    }
    std::vector<Rect> above;
    for (std::size_t other = 0; other < topLevel; ++other) {
        if (!parentOf(other) && gtk_widget_get_visible(units_[other].placed))
            above.push_back(clientRectOf(other));
    }
    const Rect free = platform::largestUncovered(shown, above);
    return {free.left - place.left, free.top - place.top, free.width, free.height};
}

NativeHandle GtkTableWindow::frameHandle() const {
    GdkWindow* window = toplevel_ ? gtk_widget_get_window(toplevel_) : nullptr;
    return window ? NativeHandle{static_cast<std::uintptr_t>(GDK_WINDOW_XID(window))}
                  : NativeHandle{};
}

// Units have no X window of their own (GTK draws them into the frame's): a unit is named by its
// widget, which lives exactly as long as the unit.
NativeHandle GtkTableWindow::unitHandleOf(std::size_t index) const {
    return NativeHandle{reinterpret_cast<std::uintptr_t>(units_[index].placed)};
}

void GtkTableWindow::endSession() {
    if (isDestroyed()) return;
    reportWindow(Event::SessionEnding);
    if (modalLoop_ != nullptr) g_main_loop_quit(modalLoop_);
}

const UnitWidgets* GtkTableWindow::unitWidgets(std::string_view name) const {
    const auto index = unitIndex(name);
    return index && !isDestroyed() ? &units_[*index] : nullptr;
}

void GtkTableWindow::setFrameText(std::string_view text) {
    gtk_window_set_title(GTK_WINDOW(toplevel_), std::string(text).c_str());
}

std::string GtkTableWindow::frameText() const {
    const gchar* title = gtk_window_get_title(GTK_WINDOW(toplevel_));
    return title ? title : "";
}

void GtkTableWindow::setUnitText(std::size_t index, std::string_view text) {
    setUnitWidgetText(units_[index], unitSpec(index).kind, text);
    fitText(index, unitPlace(index));
}

std::string GtkTableWindow::unitText(std::size_t index) const {
    return unitWidgetText(units_[index], unitSpec(index).kind);
}

void GtkTableWindow::setFrameEnabled(bool enabled) {
    gtk_widget_set_sensitive(toplevel_, enabled);
}
bool GtkTableWindow::frameEnabled() const {
    return gtk_widget_get_sensitive(toplevel_);
}

void GtkTableWindow::setUnitEnabled(std::size_t index, bool enabled) {
    gtk_widget_set_sensitive(units_[index].control, enabled);
}

bool GtkTableWindow::unitEnabled(std::size_t index) const {
    return gtk_widget_get_sensitive(units_[index].control);
}

void GtkTableWindow::setStatusPart(std::size_t statusBar, int part, std::string_view text) {
    setStatusPartText(units_[statusBar], part, text);
}

std::string GtkTableWindow::statusPart(std::size_t statusBar, int part) const {
    return statusPartText(units_[statusBar], part);
}

void GtkTableWindow::setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) {
    settingHotkey_ = true;
    hotkeyEntrySetValue(units_[hotkeyBox].control, value);
    settingHotkey_ = false;
}

HotkeyValue GtkTableWindow::hotkeyBoxValue(std::size_t hotkeyBox) const {
    return hotkeyEntryValue(units_[hotkeyBox].control);
}

void GtkTableWindow::setSliderValue(std::size_t slider, int position) {
    gtk_range_set_value(GTK_RANGE(units_[slider].control), position);
}

int GtkTableWindow::sliderValue(std::size_t slider) const {
    return static_cast<int>(gtk_range_get_value(GTK_RANGE(units_[slider].control)));
}

void GtkTableWindow::navigate(std::size_t browserPane, std::string_view address) {
    webPaneNavigate(units_[browserPane].control, address);
}

void GtkTableWindow::paintDrawing(std::size_t drawingBox, const platform::Drawing& devicePixels) {
    drawingViewSet(units_[drawingBox].control, devicePixels);
}

void GtkTableWindow::frameExtents(int& extraWidth, int& extraHeight) const {
    extraWidth = extraHeight = 0;
    GdkWindow* window = gtk_widget_get_window(toplevel_);
    if (window == nullptr || !gtk_widget_get_mapped(toplevel_)) return;
    GdkRectangle outer;
    gdk_window_get_frame_extents(window, &outer);
    extraWidth = std::max(outer.width - gdk_window_get_width(window), 0);
    extraHeight = std::max(outer.height - gdk_window_get_height(window), 0);
}

Rect GtkTableWindow::framePlace() const {
    GdkWindow* window = gtk_widget_get_window(toplevel_);
    if (window == nullptr || !gtk_widget_get_mapped(toplevel_)) return place_;
    GdkRectangle outer;
    gdk_window_get_frame_extents(window, &outer);
    return {outer.x, outer.y, outer.width, outer.height};
}

void GtkTableWindow::placeFrame(const Rect& devicePlace) {
    place_ = devicePlace;
    int extraWidth = 0;
    int extraHeight = 0;
    frameExtents(extraWidth, extraHeight);
    const int width = std::max(devicePlace.width - extraWidth, 1);
    const int height = std::max(devicePlace.height - extraHeight, menuBarHeight_ + 1);
    // The window is not resizable, so GTK makes it exactly as large as its content asks.
    gtk_widget_set_size_request(client_, width, height - menuBarHeight_);
    gtk_window_resize(GTK_WINDOW(toplevel_), width, height);
    gtk_window_move(GTK_WINDOW(toplevel_), devicePlace.left, devicePlace.top);
}

Rect GtkTableWindow::unitPlace(std::size_t index) const {
    return exactLayoutChildRect(containerOf(index), units_[index].placed).value_or(Rect{});
}

void GtkTableWindow::placeUnit(std::size_t index, const Rect& devicePlace) {
    exactLayoutMove(containerOf(index), units_[index].placed, devicePlace);
    fitText(index, devicePlace);
}

// Status bars lie along the bottom of the client area, across its whole width.
void GtkTableWindow::dockStatusBars(int clientWidth, int clientHeight) {
    for (std::size_t index = 0; index < units_.size(); ++index) {
        if (unitSpec(index).kind != UnitKind::StatusBar || containerOf(index) != client_) continue;
        const Rect now = unitPlace(index);
        const Rect docked{0, clientHeight - now.height, clientWidth, now.height};
        if (now != docked) placeUnit(index, docked);
    }
}

void GtkTableWindow::setFrameOpacity(int level) {
    opacity_ = std::clamp(level, 0, 255);
    // Needs a compositing window manager; without one the window stays opaque.
    gtk_widget_set_opacity(toplevel_, opacity_ / 255.0);
}

void GtkTableWindow::showFrame() {
    gtk_widget_show(toplevel_);
}

// Where the window stood, so that it comes back there: a window manager places a window that
// maps again anew.
void GtkTableWindow::hideFrame() {
    if (gtk_widget_get_mapped(toplevel_)) place_ = framePlace();
    gtk_widget_hide(toplevel_);
}

// Only once the window is mapped has the window manager framed it and placed it where it
// likes: the client area becomes the table's outer size less that frame, and the window goes
// back where the program put it (a window manager keeps a new window inside the screen, but
// lets the program move it off the top afterwards, where keymapper's hides its menu strip).
void GtkTableWindow::onActiveChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<GtkTableWindow*>(self)->system_.activationMayHaveChanged();
}

void GtkTableWindow::showProgramActivation(bool active) {
    if (active == programActive_ || isDestroyed()) return;
    programActive_ = active;
    reportWindow(Event::ProgramActivation, active ? 1 : 0);
}

gboolean GtkTableWindow::onMapped(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkTableWindow*>(self);
    window->placeFrame(window->place_);
    return FALSE;
}

bool GtkTableWindow::frameVisible() const {
    return gtk_widget_get_visible(toplevel_);
}

void GtkTableWindow::setFrameShowState(platform::ShowState state) {
    if (state == platform::ShowState::Minimized) {
        gtk_window_iconify(GTK_WINDOW(toplevel_));
    } else {
        gtk_window_deiconify(GTK_WINDOW(toplevel_));
        gtk_window_present(GTK_WINDOW(toplevel_));
    }
}

void GtkTableWindow::runModal() {
    if (toplevel_ == nullptr || system_.sessionEnded()) return;
    gtk_window_set_modal(GTK_WINDOW(toplevel_), TRUE);
    showFrame();
    gtk_window_present(GTK_WINDOW(toplevel_));
    if (toplevel_ == nullptr) return;
    modalLoop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(modalLoop_);
    g_main_loop_unref(modalLoop_);
    modalLoop_ = nullptr;
}

void GtkTableWindow::destroyFrame() {
    if (toplevel_ == nullptr) return;
    destroyingFrame_ = true;
    reportDestroying();
    gtk_widget_destroy(toplevel_);
    reportDestroyed();
}

void GtkTableWindow::onToplevelDestroyed() {
    toplevel_ = nullptr;
    client_ = nullptr;
    tray_.reset();
    if (modalLoop_ != nullptr) g_main_loop_quit(modalLoop_);
}

void GtkTableWindow::checkMenuItem(std::string_view itemCaption, bool checked) {
    menus_->setChecked(itemCaption, checked);
}

void GtkTableWindow::popUp(std::string_view menuCaption) {
    menus_->popUp(menuCaption, toplevel_);
}

void GtkTableWindow::placeTrayIcon(std::string_view tip) {
    if (!tray_) {
        tray_ = std::make_unique<TrayIcon>(
            [this](int kind) { reportWindow(Event::TrayNotification, kind); });
    }
    GdkPixbuf* icon = loadAppIcon(kTrayIconSize * screenScale());
    tray_->place(icon, tip);
    if (icon) g_object_unref(icon);
}

gboolean GtkTableWindow::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    const auto modifiers = static_cast<guint>(event->state) &
                           static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (modifiers != 0) return FALSE;
    auto* window = static_cast<GtkTableWindow*>(self);
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return window->reportDialogKey(platform::DialogKey::Enter);
        case GDK_KEY_Escape:
            return window->reportDialogKey(platform::DialogKey::Escape);
        default:
            return FALSE;
    }
}

gboolean GtkTableWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkTableWindow*>(self)->reportCloseRequested();
    return TRUE;  // the core destroys the window when that is what it decides
}

void GtkTableWindow::onDestroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<GtkTableWindow*>(self);
    const bool ours = window->destroyingFrame_;
    if (!ours) window->reportDestroying();
    window->onToplevelDestroyed();
    if (!ours) window->reportDestroyed();
}

void GtkTableWindow::onClientAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
    static_cast<GtkTableWindow*>(self)->dockStatusBars(allocation->width, allocation->height);
}

}  // namespace km::gtk
