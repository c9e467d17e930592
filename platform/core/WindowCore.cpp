#include "platform/core/WindowCore.h"

#include <algorithm>

#include "platform/core/Scaling.h"

namespace km::platform {
namespace {

bool isClickable(UnitKind kind) {
    return kind == UnitKind::Button || kind == UnitKind::FlatButton ||
           kind == UnitKind::ImageButton;
}

int clampToRange(int position, const UnitSpec& slider) {
    const int low = std::min(slider.rangeMin, slider.rangeMax);
    const int high = std::max(slider.rangeMin, slider.rangeMax);
    return std::clamp(position, low, high);
}

}  // namespace

WindowCore::WindowCore(WindowSpec spec) : spec_(std::move(spec)) {
    designRects_.reserve(spec_.units.size());
    reportedPositions_.reserve(spec_.units.size());
    for (const UnitSpec& unit : spec_.units) {
        designRects_.push_back(unit.rect);
        reportedPositions_.push_back(clampToRange(unit.position, unit));
    }
    textFieldFocus_.assign(spec_.units.size(), false);
    for (const MenuSpec& menu : spec_.menus)
        for (const MenuItemSpec& item : menu.items)
            if (item.checkable) menuChecks_.emplace(item.caption, false);
    resolveParents();
}

// A unit whose parent is missing, itself, or part of a cycle is placed in the client area.
void WindowCore::resolveParents() {
    const std::size_t count = spec_.units.size();
    parents_.assign(count, std::nullopt);
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<std::size_t> parent = unitIndex(spec_.units[index].parent);
        if (parent && *parent != index) parents_[index] = parent;
    }
    for (std::size_t index = 0; index < count; ++index) {
        std::optional<std::size_t> step = parents_[index];
        for (std::size_t hops = 0; step && hops <= count; ++hops) step = parents_[*step];
        if (step) parents_[index] = std::nullopt;  // the walk never reached the client area
    }
}

bool WindowCore::build(const Window* owner) {
    if (built_) return true;
    if (!createFrame(owner)) return false;
    built_ = true;
    const std::size_t count = spec_.units.size();
    std::vector<bool> created(count, false);
    bool progress = true;
    while (progress) {
        progress = false;
        for (std::size_t index = 0; index < count; ++index) {
            if (created[index]) continue;
            const std::optional<std::size_t> parent = parents_[index];
            if (parent && !created[*parent]) continue;
            createUnit(index, toDevice(designRects_[index], dpi_));
            created[index] = true;
            progress = true;
        }
    }
    unitsCreated();
    return true;
}

std::optional<std::size_t> WindowCore::unitIndex(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    for (std::size_t index = 0; index < spec_.units.size(); ++index) {
        if (spec_.units[index].name == name) return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> WindowCore::unitOfKind(std::string_view name, UnitKind kind) const {
    if (!isLive()) return std::nullopt;
    const std::optional<std::size_t> index = unitIndex(name);
    if (!index || spec_.units[*index].kind != kind) return std::nullopt;
    return index;
}

bool WindowCore::hasHandler(std::string_view unit, Event event) const {
    return handlers_.contains(std::pair{std::string(unit), event});
}

// --- platform::Window ---

NativeHandle WindowCore::handle() const {
    return isLive() ? frameHandle() : NativeHandle{};
}

NativeHandle WindowCore::unitHandle(std::string_view unit) const {
    if (!isLive()) return {};
    if (unit.empty()) return frameHandle();
    const std::optional<std::size_t> index = unitIndex(unit);
    return index ? unitHandleOf(*index) : NativeHandle{};
}

void WindowCore::on(std::string_view unit, Event event, EventHandler handler) {
    handlers_[{std::string(unit), event}] = std::move(handler);
}

void WindowCore::setCaption(std::string_view text) {
    if (isLive()) setFrameText(text);
}

std::string WindowCore::caption() const {
    return isLive() ? frameText() : std::string();
}

void WindowCore::setText(std::string_view unit, std::string_view text) {
    if (unit.empty()) return setCaption(text);
    if (!isLive()) return;
    if (const std::optional<std::size_t> index = unitIndex(unit)) setUnitText(*index, text);
}

std::string WindowCore::text(std::string_view unit) const {
    if (unit.empty()) return caption();
    if (!isLive()) return {};
    const std::optional<std::size_t> index = unitIndex(unit);
    return index ? unitText(*index) : std::string();
}

void WindowCore::setEnabled(std::string_view unit, bool enabled) {
    if (!isLive()) return;
    if (unit.empty()) return setFrameEnabled(enabled);
    if (const std::optional<std::size_t> index = unitIndex(unit)) setUnitEnabled(*index, enabled);
}

bool WindowCore::isEnabled(std::string_view unit) const {
    if (!isLive()) return false;
    if (unit.empty()) return frameEnabled();
    const std::optional<std::size_t> index = unitIndex(unit);
    return index && unitEnabled(*index);
}

void WindowCore::setStatusText(std::string_view statusBar, int part, std::string_view text) {
    const std::optional<std::size_t> index = unitOfKind(statusBar, UnitKind::StatusBar);
    if (!index || part < 0 ||
        static_cast<std::size_t>(part) >= spec_.units[*index].statusParts.size())
        return;
    setStatusPart(*index, part, text);
}

std::string WindowCore::statusText(std::string_view statusBar, int part) const {
    const std::optional<std::size_t> index = unitOfKind(statusBar, UnitKind::StatusBar);
    if (!index || part < 0 ||
        static_cast<std::size_t>(part) >= spec_.units[*index].statusParts.size())
        return {};
    return statusPart(*index, part);
}

void WindowCore::setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) {
    if (const auto index = unitOfKind(hotkeyBox, UnitKind::HotkeyBox))
        setHotkeyBoxValue(*index, value);
}

HotkeyValue WindowCore::hotkeyValue(std::string_view hotkeyBox) const {
    const auto index = unitOfKind(hotkeyBox, UnitKind::HotkeyBox);
    return index ? hotkeyBoxValue(*index) : 0;
}

void WindowCore::setSliderPosition(std::string_view slider, int position) {
    const auto index = unitOfKind(slider, UnitKind::Slider);
    if (!index) return;
    const int clamped = clampToRange(position, spec_.units[*index]);
    setSliderValue(*index, clamped);
    reportSliderMoved(*index, clamped);
}

int WindowCore::sliderPosition(std::string_view slider) const {
    const auto index = unitOfKind(slider, UnitKind::Slider);
    return index ? sliderValue(*index) : 0;
}

void WindowCore::setBrowserAddress(std::string_view pane, std::string_view address) {
    if (const auto index = unitOfKind(pane, UnitKind::BrowserPane)) navigate(*index, address);
}

void WindowCore::onPageKey(std::string_view pane, PageKeyHandler handler) {
    if (const auto index = unitOfKind(pane, UnitKind::BrowserPane))
        pageKeyHandlers_[*index] = std::move(handler);
}

void WindowCore::setDrawing(std::string_view drawingBox, const Drawing& drawing) {
    const auto index = unitOfKind(drawingBox, UnitKind::DrawingBox);
    if (!index) return;
    drawings_[*index] = drawing;
    paintDrawing(*index, toDevice(drawing, dpi_));
}

Drawing WindowCore::drawing(std::string_view drawingBox) const {
    const auto index = unitOfKind(drawingBox, UnitKind::DrawingBox);
    if (!index) return {};
    const auto found = drawings_.find(*index);
    return found != drawings_.end() ? found->second : Drawing{};
}

Rect WindowCore::bounds(std::string_view unit) const {
    if (!isLive()) return {};
    if (unit.empty()) return toDesign(framePlace(), dpi_);
    const std::optional<std::size_t> index = unitIndex(unit);
    if (!index) return {};
    const Rect device = unitPlace(*index);
    const Rect& design = designRects_[*index];
    return toDevice(design, dpi_) == device ? design : toDesign(device, dpi_);
}

void WindowCore::setBounds(std::string_view unit, const Rect& rect) {
    if (!isLive()) return;
    if (unit.empty()) return placeFrame(toDevice(rect, dpi_));
    const std::optional<std::size_t> index = unitIndex(unit);
    if (!index) return;
    designRects_[*index] = rect;
    placeUnit(*index, toDevice(rect, dpi_));
}

void WindowCore::setOpacity(int level) {
    if (isLive()) setFrameOpacity(std::clamp(level, 0, 255));
}

int WindowCore::opacity() const {
    return isLive() ? frameOpacity() : 0;
}

void WindowCore::show() {
    if (isLive()) showFrame();
}

void WindowCore::hide() {
    if (isLive()) hideFrame();
}

bool WindowCore::isVisible() const {
    return isLive() && frameVisible();
}

void WindowCore::setShowState(ShowState state) {
    if (isLive()) setFrameShowState(state);
}

void WindowCore::showModal() {
    if (isLive()) runModal();
}

void WindowCore::destroy() {
    if (isLive() && !destroying_) destroyFrame();
}

void WindowCore::popUpMenu(std::string_view menuCaption) {
    if (!isLive()) return;
    const bool known =
        std::any_of(spec_.menus.begin(), spec_.menus.end(),
                    [&](const MenuSpec& menu) { return menu.caption == menuCaption; });
    if (known) popUp(menuCaption);
}

void WindowCore::setTrayIcon(std::string_view tip) {
    if (isLive()) placeTrayIcon(tip);
}

void WindowCore::setMenuChecked(std::string_view itemCaption, bool checked) {
    const auto found = menuChecks_.find(itemCaption);
    if (!isLive() || found == menuChecks_.end()) return;
    found->second = checked;
    checkMenuItem(itemCaption, checked);
}

bool WindowCore::isMenuChecked(std::string_view itemCaption) const {
    const auto found = menuChecks_.find(itemCaption);
    return isLive() && found != menuChecks_.end() && found->second;
}

// --- Reports from the backend ---

void WindowCore::raise(std::string_view name, Event event, std::int32_t argument) {
    const auto found = handlers_.find(std::pair{std::string(name), event});
    if (found == handlers_.end() || !found->second) return;
    const EventHandler handler = found->second;
    handler(argument);
}

void WindowCore::report(std::size_t index, Event event, std::int32_t argument) {
    if (index >= spec_.units.size()) return;
    // Whatever reaches a disabled button (a system's simulated click, a tool that drives
    // controls) is no click of the user's.
    if (event == Event::Click &&
        (!isClickable(spec_.units[index].kind) || !isLive() || !unitEnabled(index)))
        return;
    raise(spec_.units[index].name, event, argument);
}

void WindowCore::reportWindow(Event event, std::int32_t argument) {
    raise("", event, argument);
}

void WindowCore::reportNamed(std::string_view name, Event event, std::int32_t argument) {
    raise(name, event, argument);
}

void WindowCore::reportMenuCommand(std::string_view itemCaption) {
    raise(itemCaption, Event::MenuCommand, 0);
}

void WindowCore::reportTextFieldFocus(std::size_t pane, bool focused) {
    if (pane >= spec_.units.size() || spec_.units[pane].kind != UnitKind::BrowserPane) return;
    if (textFieldFocus_[pane] == focused) return;
    textFieldFocus_[pane] = focused;
    report(pane, Event::TextFieldFocus, focused ? 1 : 0);
}

void WindowCore::reportPageKey(std::size_t pane, const PageKey& key) {
    if (!isLive()) return;
    const auto found = pageKeyHandlers_.find(pane);
    if (found == pageKeyHandlers_.end() || !found->second) return;
    const PageKeyHandler handler = found->second;  // a copy: it may rebind or destroy
    handler(key);
}

void WindowCore::reportSliderMoved(std::size_t index, int position) {
    if (index >= spec_.units.size() || reportedPositions_[index] == position) return;
    reportedPositions_[index] = position;
    report(index, Event::PositionChanged, position);
}

void WindowCore::reportCloseRequested() {
    if (!isLive() || destroying_) return;
    if (hasHandler("", Event::CloseRequested)) {
        reportWindow(Event::CloseRequested);
    } else {
        destroy();
    }
}

bool WindowCore::reportDialogKey(DialogKey key) {
    if (!isLive() || destroying_) return false;
    if (key == DialogKey::Escape) {
        if (!spec_.closeOnEscape) return false;
        reportCloseRequested();
        return true;
    }
    for (std::size_t index = 0; index < spec_.units.size(); ++index) {
        const UnitSpec& unit = spec_.units[index];
        if (unit.kind != UnitKind::Button || !unit.defaultButton) continue;
        if (!unitEnabled(index)) return false;
        report(index, Event::Click);
        return true;
    }
    return false;
}

void WindowCore::reportDestroying() {
    if (destroying_ || destroyed_) return;
    destroying_ = true;
    reportWindow(Event::Destroying);
}

void WindowCore::reportDestroyed() {
    destroying_ = true;
    destroyed_ = true;
}

void WindowCore::reportDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    if (!built_) return;  // the units are made at this scale
    for (std::size_t index = 0; index < spec_.units.size(); ++index)
        placeUnit(index, toDevice(designRects_[index], dpi_));
    for (const auto& [index, drawing] : drawings_) paintDrawing(index, toDevice(drawing, dpi_));
}

}  // namespace km::platform
