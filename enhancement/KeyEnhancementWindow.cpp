#include "enhancement/KeyEnhancementWindow.h"

#include <array>
#include <string>

#include "platform/Conversions.h"

namespace km::enhancement {

// Playback reads the macros from the boxes at the moment of use, so an edit counts from the next
// step that reads it. Step boxes are found by their tag, the step number.
class KeyEnhancementWindow::BoxesSource final : public MacroSource {
  public:
    BoxesSource(const platform::Window& window, const platform::WindowSpec& spec)
        : window_(window) {
        for (const platform::UnitSpec& unit : spec.units) {
            if (unit.kind != platform::UnitKind::HotkeyBox || unit.tag.empty()) continue;
            const int number = textToInt(unit.tag);
            if (number >= 1 && number <= kMacroCount * kStepsPerMacro) {
                stepBoxes_[static_cast<std::size_t>(number - 1)] = unit.name;
            }
        }
    }

    HotkeyValue trigger(int m) const override { return window_.hotkeyValue(macroName(m)); }
    HotkeyValue step(int m, int s) const override {
        return window_.hotkeyValue(stepBoxes_[static_cast<std::size_t>(stepNumber(m, s) - 1)]);
    }
    std::string delayText() const override { return window_.text(kDelayBox); }

  private:
    const platform::Window& window_;
    std::array<std::string, kMacroCount * kStepsPerMacro> stepBoxes_;
};

KeyEnhancementWindow::KeyEnhancementWindow(platform::Platform& platform,
                                           const platform::Window* owner,
                                           std::function<void(std::string_view)> setIndicator,
                                           engine::PressOptions options, engine::PlanListener plans)
    : platform_(platform),
      owner_(owner),
      setIndicator_(std::move(setIndicator)),
      options_(std::move(options)),
      plans_(std::move(plans)) {}

KeyEnhancementWindow::~KeyEnhancementWindow() {
    destroy();
}

void KeyEnhancementWindow::createHidden() {
    if (window_) return;
    const platform::WindowSpec& spec = keyEnhancementWindowSpec();
    window_ = platform_.windows.create(spec, owner_);
    platform_.desktop.applyThemedLook(kThemedLookVariant);
    window_->setOpacity(kWindowOpacity);
    writeBoxes(EnhancementSettings::initial());
    source_ = std::make_unique<BoxesSource>(*window_, spec);
    playback_ =
        std::make_unique<KeyEnhancement>(platform_.input, *window_, *source_, options_, plans_);
    bindHandlers();
    window_->hide();
    moveToBottomRight();
}

void KeyEnhancementWindow::open() {
    if (!window_) return;
    window_->show();
    indicate(kIndicatorOn);
}

void KeyEnhancementWindow::destroy() {
    // Playback goes first: its pending steps read the boxes and must not outlive them, and its
    // macro hotkeys go with it, as they would with the window.
    playback_.reset();
    source_.reset();
    if (!window_) return;
    window_->destroy();
    window_.reset();
}

void KeyEnhancementWindow::endPlayback() {
    if (playback_) playback_->end();
}

void KeyEnhancementWindow::bindHandlers() {
    using platform::Event;
    window_->on(kSaveConfigButton, Event::Click, [this](std::int32_t) { save(); });
    window_->on(kLoadConfigButton, Event::Click, [this](std::int32_t) { load(); });
    window_->on(kRunButton, Event::Click, [this](std::int32_t) { playback_->startMacros(); });
    window_->on(kStopMacrosButton, Event::Click, [this](std::int32_t) { playback_->stopMacros(); });
    window_->on(kCloseWindowButton, Event::Click, [this](std::int32_t) { close(); });
    // Playback runs from a copy of the boxes, handed over again whenever a step or the delay
    // changes; a trigger counts only from the next run.
    const auto changed = [this](std::int32_t) { playback_->macrosChanged(); };
    window_->on(kDelayBox, Event::ValueChanged, changed);
    for (int m = 1; m <= kMacroCount; ++m) {
        for (int s = 1; s <= kStepsPerMacro; ++s)
            window_->on(stepName(m, s), Event::ValueChanged, changed);
    }
    // Alt+F4 hides it like its own button: the window lives until the program ends.
    window_->on("", Event::CloseRequested, [this](std::int32_t) { close(); });
}

// The corner of the work area, so that a task bar along the bottom or the right does not cover
// the window's buttons; with no task bar it is the screen's corner.
void KeyEnhancementWindow::moveToBottomRight() {
    const platform::Rect area = platform_.desktop.workArea();
    const platform::Rect outer = window_->bounds("");
    const int left = truncateToInt(static_cast<double>(area.left) + area.width - outer.width);
    const int top = truncateToInt(static_cast<double>(area.top) + area.height - outer.height);
    window_->setBounds("", {left, top, outer.width, outer.height});
}

EnhancementSettings KeyEnhancementWindow::readBoxes() const {
    EnhancementSettings settings;
    for (int m = 1; m <= kMacroCount; ++m) {
        settings.macro(m).trigger = source_->trigger(m);
        for (int s = 1; s <= kStepsPerMacro; ++s) settings.step(m, s) = source_->step(m, s);
    }
    settings.delayText = source_->delayText();
    return settings;
}

void KeyEnhancementWindow::writeBoxes(const EnhancementSettings& settings) {
    for (int m = 1; m <= kMacroCount; ++m) {
        window_->setHotkeyValue(macroName(m), settings.macro(m).trigger);
        for (int s = 1; s <= kStepsPerMacro; ++s) {
            window_->setHotkeyValue(stepName(m, s), settings.step(m, s));
        }
    }
    window_->setText(kDelayBox, settings.delayText);
}

void KeyEnhancementWindow::save() {
    const Status saved = saveEnhancementSettings(platform_.files, platform_.ini, readBoxes());
    if (!saved) {
        const std::string text = "配置没有保存。\n文件：" + enhancementFilePath(platform_.files) +
                                 "\n原因：" + saved.error;
        platform_.desktop.showError(window_.get(), text, kConfigSaveFailedTitle);
        return;
    }
    platform_.desktop.showMessage(window_.get(), kConfigSavedText, kConfigSavedTitle);
}

void KeyEnhancementWindow::load() {
    // Read from the boxes first: a delay missing from the file keeps the delay box's text.
    EnhancementSettings settings = readBoxes();
    loadEnhancementSettings(platform_.files, platform_.ini, settings);
    writeBoxes(settings);
    playback_->macrosChanged();
}

void KeyEnhancementWindow::close() {
    window_->hide();
    playback_->stopMacros();
    indicate(kIndicatorOff);
}

void KeyEnhancementWindow::indicate(std::string_view text) {
    if (setIndicator_) setIndicator_(text);
}

}  // namespace km::enhancement
