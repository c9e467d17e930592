#include "platform/fake/FakeWindow.h"

#include <algorithm>

#include "platform/fake/FakeWindowSystem.h"

namespace km::fake {

using platform::Event;

FakeWindow::FakeWindow(FakeWindowSystem& system, const platform::WindowSpec& spec,
                       const Window* owner, std::uintptr_t firstHandle)
    : system_(system),
      spec_(spec),
      owner_(owner),
      handle_{firstHandle},
      caption_(spec.caption),
      outer_{0, 0, spec.outerSize.width, spec.outerSize.height} {
    std::uintptr_t next = firstHandle + 1;
    for (const auto& unitSpec : spec.units) {
        Unit unit{unitSpec,          NativeHandle{next++},
                  unitSpec.caption,  unitSpec.enabled,
                  unitSpec.visible,  0,
                  unitSpec.position, {}};
        for (const auto& part : unitSpec.statusParts) unit.statusTexts.push_back(part.text);
        if (unitSpec.kind == platform::UnitKind::BrowserPane)
            navigations_.push_back(unitSpec.caption);
        units_.emplace(unitSpec.name, std::move(unit));
    }
}

FakeWindow::~FakeWindow() {
    if (!destroyed_) destroy();
    system_.forget(*this);
}

FakeWindow::Unit* FakeWindow::find(std::string_view unit) {
    auto it = units_.find(unit);
    return it == units_.end() ? nullptr : &it->second;
}

const FakeWindow::Unit* FakeWindow::find(std::string_view unit) const {
    auto it = units_.find(unit);
    return it == units_.end() ? nullptr : &it->second;
}

NativeHandle FakeWindow::unitHandle(std::string_view unit) const {
    if (unit.empty()) return handle_;
    const Unit* found = find(unit);
    return found ? found->handle : NativeHandle{};
}

void FakeWindow::on(std::string_view unit, Event event, platform::EventHandler handler) {
    handlers_[{std::string(unit), event}] = std::move(handler);
}

bool FakeWindow::hasHandler(std::string_view unit, Event event) const {
    return handlers_.contains(std::pair{std::string(unit), event});
}

void FakeWindow::setCaption(std::string_view text) {
    caption_ = std::string(text);
    log_.push_back("caption " + caption_);
    system_.note(*this, "caption " + caption_);
}

void FakeWindow::setText(std::string_view unit, std::string_view text) {
    if (Unit* found = find(unit)) found->text = std::string(text);
}

std::string FakeWindow::text(std::string_view unit) const {
    const Unit* found = find(unit);
    return found ? found->text : std::string();
}

void FakeWindow::setEnabled(std::string_view unit, bool enabled) {
    if (Unit* found = find(unit)) {
        found->enabled = enabled;
        log_.push_back((enabled ? "enable " : "disable ") + std::string(unit));
    }
}

bool FakeWindow::isEnabled(std::string_view unit) const {
    const Unit* found = find(unit);
    return found && found->enabled;
}

void FakeWindow::setStatusText(std::string_view statusBar, int part, std::string_view text) {
    system_.note(*this, "status " + std::to_string(part) + " " + std::string(text));
    Unit* found = find(statusBar);
    if (!found || part < 0 || static_cast<std::size_t>(part) >= found->statusTexts.size()) return;
    found->statusTexts[static_cast<std::size_t>(part)] = std::string(text);
    log_.push_back("status " + std::to_string(part) + " " + std::string(text));
}

std::string FakeWindow::statusText(std::string_view statusBar, int part) const {
    const Unit* found = find(statusBar);
    if (!found || part < 0 || static_cast<std::size_t>(part) >= found->statusTexts.size())
        return {};
    return found->statusTexts[static_cast<std::size_t>(part)];
}

void FakeWindow::setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) {
    if (Unit* found = find(hotkeyBox)) found->hotkey = value;
}

HotkeyValue FakeWindow::hotkeyValue(std::string_view hotkeyBox) const {
    const Unit* found = find(hotkeyBox);
    return found ? found->hotkey : 0;
}

void FakeWindow::setSliderPosition(std::string_view slider, int position) {
    Unit* found = find(slider);
    if (!found) return;
    const int clamped = std::clamp(position, found->spec.rangeMin, found->spec.rangeMax);
    if (clamped == found->position) return;
    found->position = clamped;
    fire(slider, Event::PositionChanged, clamped);
}

int FakeWindow::sliderPosition(std::string_view slider) const {
    const Unit* found = find(slider);
    return found ? found->position : 0;
}

void FakeWindow::setBrowserAddress(std::string_view pane, std::string_view address) {
    if (Unit* found = find(pane)) {
        found->text = std::string(address);
        navigations_.push_back(found->text);
    }
}

std::string FakeWindow::browserAddress(std::string_view pane) const {
    return text(pane);
}

platform::Rect FakeWindow::bounds(std::string_view unit) const {
    if (unit.empty()) return outer_;
    const Unit* found = find(unit);
    return found ? found->spec.rect : platform::Rect{};
}

void FakeWindow::setBounds(std::string_view unit, const platform::Rect& rect) {
    if (unit.empty()) {
        outer_ = rect;
    } else if (Unit* found = find(unit)) {
        found->spec.rect = rect;
    }
}

void FakeWindow::setOpacity(int level) {
    opacity_ = level;
    opacityWrites_.push_back(level);
    system_.note(*this, "opacity " + std::to_string(level));
}

void FakeWindow::show() {
    visible_ = true;
    log_.push_back("show");
    system_.note(*this, "show");
}

void FakeWindow::hide() {
    visible_ = false;
    log_.push_back("hide");
    system_.note(*this, "hide");
}

void FakeWindow::setShowState(platform::ShowState state) {
    showState_ = state;
    log_.push_back(state == platform::ShowState::Minimized ? "minimise" : "restore");
}

void FakeWindow::showModal() {
    modal_ = true;
    visible_ = true;
    log_.push_back("modal");
    system_.note(*this, "modal");
    system_.runModal(*this);
}

void FakeWindow::destroy() {
    if (destroyed_) return;
    system_.note(*this, "destroy");  // before the Destroying handlers, whose steps follow it
    fire("", Event::Destroying);
    destroyed_ = true;
    visible_ = false;
    log_.push_back("destroyed");
}

void FakeWindow::popUpMenu(std::string_view menuCaption) {
    popups_.emplace_back(menuCaption);
}

void FakeWindow::setTrayIcon(std::string_view tip) {
    trayTips_.emplace_back(tip);
}

bool FakeWindow::click(std::string_view unit) {
    const Unit* found = find(unit);
    if (!found || !found->enabled || destroyed_) return false;
    fire(unit, Event::Click);
    return true;
}

void FakeWindow::mouseDown(std::string_view unit) {
    fire(unit, Event::MouseDown);
}

void FakeWindow::chooseMenu(std::string_view itemCaption) {
    fire(itemCaption, Event::MenuCommand);
}

void FakeWindow::closeBox() {
    if (destroyed_) return;
    if (hasHandler("", Event::CloseRequested)) {
        fire("", Event::CloseRequested);
    } else {
        destroy();
    }
}

void FakeWindow::tray(int kind) {
    fire("", Event::TrayNotification, kind);
}

void FakeWindow::fire(std::string_view unit, Event event, std::int32_t argument) {
    auto it = handlers_.find(std::pair{std::string(unit), event});
    if (it == handlers_.end()) return;
    auto handler = it->second;  // a handler may rebind or destroy the window
    handler(argument);
}

void FakeWindow::userSetsHotkey(std::string_view hotkeyBox, HotkeyValue value) {
    setHotkeyValue(hotkeyBox, value);
}

bool FakeWindow::isUnitVisible(std::string_view unit) const {
    const Unit* found = find(unit);
    return found && found->visible;
}

}  // namespace km::fake
