#include "platform/fake/FakeWindow.h"

#include <algorithm>

#include "platform/fake/FakeWindowSystem.h"

namespace km::fake {

using platform::Event;

FakeWindow::FakeWindow(FakeWindowSystem& system, const platform::WindowSpec& spec,
                       const Window* owner, std::uintptr_t firstHandle)
    : WindowCore(spec), system_(system), owner_(owner), handle_{firstHandle} {
    build(owner);
}

FakeWindow::~FakeWindow() {
    forgetHandlers();
    destroy();
    system_.forget(*this);
}

bool FakeWindow::createFrame(const Window*) {
    caption_ = spec().caption;
    outer_ = {0, 0, spec().outerSize.width, spec().outerSize.height};
    units_.resize(unitCount());
    return true;
}

void FakeWindow::createUnit(std::size_t index, const platform::Rect& devicePlace) {
    const platform::UnitSpec& spec = unitSpec(index);
    Unit& unit = units_[index];
    unit.handle = NativeHandle{handle_.value + 1 + index};
    unit.text = spec.caption;
    unit.enabled = spec.enabled;
    unit.visible = spec.visible;
    unit.position = std::clamp(spec.position, std::min(spec.rangeMin, spec.rangeMax),
                               std::max(spec.rangeMin, spec.rangeMax));
    for (const auto& part : spec.statusParts) unit.statusTexts.push_back(part.text);
    unit.place = devicePlace;
    if (spec.kind == platform::UnitKind::BrowserPane) navigations_.push_back(spec.caption);
}

void FakeWindow::setFrameText(std::string_view text) {
    caption_ = std::string(text);
    system_.note(*this, "caption " + caption_);
}

// Like an edit control, an edit box tells of its new text whoever set it.
void FakeWindow::setUnitText(std::size_t index, std::string_view text) {
    units_[index].text = std::string(text);
    if (unitSpec(index).kind == platform::UnitKind::EditBox) report(index, Event::ValueChanged);
}

void FakeWindow::setUnitEnabled(std::size_t index, bool enabled) {
    units_[index].enabled = enabled;
    system_.note(*this, (enabled ? "enable " : "disable ") + unitSpec(index).name);
}

void FakeWindow::setStatusPart(std::size_t statusBar, int part, std::string_view text) {
    units_[statusBar].statusTexts[static_cast<std::size_t>(part)] = std::string(text);
    system_.note(*this, "status " + std::to_string(part) + " " + std::string(text));
}

std::string FakeWindow::statusPart(std::size_t statusBar, int part) const {
    return units_[statusBar].statusTexts[static_cast<std::size_t>(part)];
}

void FakeWindow::setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) {
    units_[hotkeyBox].hotkey = value;
}

HotkeyValue FakeWindow::hotkeyBoxValue(std::size_t hotkeyBox) const {
    return units_[hotkeyBox].hotkey;
}

void FakeWindow::setSliderValue(std::size_t slider, int position) {
    units_[slider].position = position;
}

void FakeWindow::navigate(std::size_t browserPane, std::string_view address) {
    units_[browserPane].text = std::string(address);
    navigations_.emplace_back(address);
}

void FakeWindow::placeUnit(std::size_t index, const platform::Rect& devicePlace) {
    units_[index].place = devicePlace;
}

void FakeWindow::setFrameOpacity(int level) {
    opacity_ = level;
    system_.note(*this, "opacity " + std::to_string(level));
}

void FakeWindow::showFrame() {
    visible_ = true;
    system_.note(*this, "show");
}

void FakeWindow::hideFrame() {
    visible_ = false;
    system_.note(*this, "hide");
}

void FakeWindow::setFrameShowState(platform::ShowState state) {
    showState_ = state;
    system_.note(*this, state == platform::ShowState::Minimized ? "minimise" : "restore");
}

void FakeWindow::runModal() {
    modal_ = true;
    visible_ = true;
    system_.note(*this, "modal");
    system_.runModal(*this);
}

void FakeWindow::destroyFrame() {
    system_.note(*this, "destroy");  // before the Destroying handlers, whose steps follow it
    reportDestroying();
    visible_ = false;
    reportDestroyed();
}

void FakeWindow::popUp(std::string_view menuCaption) {
    popups_.emplace_back(menuCaption);
}

void FakeWindow::placeTrayIcon(std::string_view tip) {
    trayTips_.emplace_back(tip);
}

void FakeWindow::checkMenuItem(std::string_view itemCaption, bool checked) {
    shownChecks_.insert_or_assign(std::string(itemCaption), checked);
}

bool FakeWindow::shownChecked(std::string_view itemCaption) const {
    const auto found = shownChecks_.find(itemCaption);
    return found != shownChecks_.end() && found->second;
}

void FakeWindow::programActivated(bool ours) {
    if (!isDestroyed()) reportWindow(platform::Event::ProgramActivation, ours ? 1 : 0);
}

void FakeWindow::pageTextFieldFocus(std::string_view pane, bool focused) {
    const std::optional<std::size_t> index = unitIndex(pane);
    if (index && !isDestroyed()) reportTextFieldFocus(*index, focused);
}

void FakeWindow::pageKey(std::string_view pane, const platform::PageKey& key) {
    const std::optional<std::size_t> index = unitIndex(pane);
    if (index) reportPageKey(*index, key);
}

const platform::Drawing& FakeWindow::paintedDrawing(std::string_view drawingBox) const {
    static const platform::Drawing kNothing;
    const std::optional<std::size_t> index = unitIndex(drawingBox);
    return index ? units_[*index].painted : kNothing;
}

bool FakeWindow::click(std::string_view unit) {
    const std::optional<std::size_t> index = unitIndex(unit);
    if (!index || !units_[*index].enabled || isDestroyed()) return false;
    report(*index, Event::Click);
    return true;
}

void FakeWindow::mouseDown(std::string_view unit) {
    fire(unit, Event::MouseDown);
}

void FakeWindow::chooseMenu(std::string_view itemCaption) {
    reportMenuCommand(itemCaption);
}

void FakeWindow::closeBox() {
    reportCloseRequested();
}

void FakeWindow::tray(int kind) {
    reportWindow(Event::TrayNotification, kind);
}

void FakeWindow::fire(std::string_view unit, Event event, std::int32_t argument) {
    reportNamed(unit, event, argument);
}

void FakeWindow::userSetsHotkey(std::string_view hotkeyBox, HotkeyValue value) {
    setHotkeyValue(hotkeyBox, value);
    const std::optional<std::size_t> index = unitIndex(hotkeyBox);
    if (index && !isDestroyed()) report(*index, Event::ValueChanged);
}

void FakeWindow::userMovesSlider(std::string_view slider, int position) {
    const std::optional<std::size_t> index = unitIndex(slider);
    if (!index || isDestroyed() || unitSpec(*index).kind != platform::UnitKind::Slider) return;
    const platform::UnitSpec& spec = unitSpec(*index);
    units_[*index].position = std::clamp(position, std::min(spec.rangeMin, spec.rangeMax),
                                         std::max(spec.rangeMin, spec.rangeMax));
    reportSliderMoved(*index, units_[*index].position);
}

platform::Rect FakeWindow::devicePlace(std::string_view unit) const {
    const std::optional<std::size_t> index = unitIndex(unit);
    return index ? units_[*index].place : platform::Rect{};
}

std::vector<int> FakeWindow::opacityWrites() const {
    std::vector<int> levels;
    for (const FakeWindowSystem::Fact& fact : system_.facts()) {
        if (fact.window == handle_ && fact.what.starts_with("opacity "))
            levels.push_back(std::stoi(fact.what.substr(8)));
    }
    return levels;
}

std::vector<std::string> FakeWindow::log() const {
    std::vector<std::string> entries;
    for (const FakeWindowSystem::Fact& fact : system_.facts()) {
        if (fact.window == handle_ && fact.what != "create" && !fact.what.starts_with("opacity "))
            entries.push_back(fact.what);
    }
    return entries;
}

bool FakeWindow::isUnitVisible(std::string_view unit) const {
    const std::optional<std::size_t> index = unitIndex(unit);
    return index && units_[*index].visible;
}

}  // namespace km::fake
