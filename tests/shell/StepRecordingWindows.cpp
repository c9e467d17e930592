#include "StepRecordingWindows.h"

#include <algorithm>

namespace km::shell::test {

namespace {

using platform::Event;
using platform::Rect;
using platform::ShowState;
using std::string_view;

class RecordingWindow final : public platform::Window {
  public:
    RecordingWindow(std::unique_ptr<platform::Window> inner, StepRecordingWindows& log,
                    std::string name)
        : inner_(std::move(inner)), log_(log), name_(std::move(name)) {}

    void setOpacity(int level) override {
        note("opacity " + std::to_string(level));
        inner_->setOpacity(level);
    }
    void show() override {
        note("show");
        inner_->show();
    }
    void hide() override {
        note("hide");
        inner_->hide();
    }
    void showModal() override {
        note("modal");
        inner_->showModal();
    }
    void destroy() override {
        if (!inner_->isDestroyed()) note("destroy");
        inner_->destroy();
    }
    void setCaption(string_view text) override {
        note("caption " + std::string(text));
        inner_->setCaption(text);
    }
    void setStatusText(string_view bar, int part, string_view text) override {
        note("status " + std::to_string(part) + " " + std::string(text));
        inner_->setStatusText(bar, part, text);
    }

    NativeHandle handle() const override { return inner_->handle(); }
    NativeHandle unitHandle(string_view unit) const override { return inner_->unitHandle(unit); }
    void on(string_view unit, Event event, platform::EventHandler handler) override {
        inner_->on(unit, event, std::move(handler));
    }
    std::string caption() const override { return inner_->caption(); }
    void setText(string_view unit, string_view text) override { inner_->setText(unit, text); }
    std::string text(string_view unit) const override { return inner_->text(unit); }
    void setEnabled(string_view unit, bool enabled) override { inner_->setEnabled(unit, enabled); }
    bool isEnabled(string_view unit) const override { return inner_->isEnabled(unit); }
    std::string statusText(string_view bar, int part) const override {
        return inner_->statusText(bar, part);
    }
    void setHotkeyValue(string_view box, HotkeyValue value) override {
        inner_->setHotkeyValue(box, value);
    }
    HotkeyValue hotkeyValue(string_view box) const override { return inner_->hotkeyValue(box); }
    void setSliderPosition(string_view slider, int position) override {
        inner_->setSliderPosition(slider, position);
    }
    int sliderPosition(string_view slider) const override { return inner_->sliderPosition(slider); }
    void setBrowserAddress(string_view pane, string_view address) override {
        inner_->setBrowserAddress(pane, address);
    }
    Rect bounds(string_view unit) const override { return inner_->bounds(unit); }
    void setBounds(string_view unit, const Rect& rect) override { inner_->setBounds(unit, rect); }
    int opacity() const override { return inner_->opacity(); }
    bool isVisible() const override { return inner_->isVisible(); }
    void setShowState(ShowState state) override { inner_->setShowState(state); }
    bool isDestroyed() const override { return inner_->isDestroyed(); }
    void popUpMenu(string_view menu) override { inner_->popUpMenu(menu); }
    void setTrayIcon(string_view tip) override { inner_->setTrayIcon(tip); }

  private:
    void note(const std::string& what) { log_.record(name_ + " " + what); }

    std::unique_ptr<platform::Window> inner_;
    StepRecordingWindows& log_;
    std::string name_;
};

}  // namespace

std::unique_ptr<platform::Window> StepRecordingWindows::create(const platform::WindowSpec& spec,
                                                               const platform::Window* owner) {
    record(spec.name + " create");
    return std::make_unique<RecordingWindow>(inner_.create(spec, owner), *this, spec.name);
}

std::size_t StepRecordingWindows::indexOf(const std::string& step) const {
    return static_cast<std::size_t>(std::find(steps_.begin(), steps_.end(), step) - steps_.begin());
}

}  // namespace km::shell::test
