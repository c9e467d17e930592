#include "OrderRecordingWindows.h"

namespace km::classic::test {

namespace {

using platform::Event;
using platform::Rect;
using platform::ShowState;
using std::string_view;

// Hands every call to the real window, noting opacity changes and showing on the way.
class RecordingWindow final : public platform::Window {
  public:
    RecordingWindow(std::unique_ptr<platform::Window> inner, OrderRecordingWindows& log,
                    std::string name)
        : inner_(std::move(inner)), log_(log), name_(std::move(name)) {}

    void setOpacity(int level) override {
        log_.record(name_ + " opacity " + std::to_string(level));
        inner_->setOpacity(level);
    }
    void show() override {
        log_.record(name_ + " show");
        inner_->show();
    }
    void showModal() override {
        log_.record(name_ + " modal");
        inner_->showModal();
    }

    NativeHandle handle() const override { return inner_->handle(); }
    NativeHandle unitHandle(string_view unit) const override { return inner_->unitHandle(unit); }
    void on(string_view unit, Event event, platform::EventHandler handler) override {
        inner_->on(unit, event, std::move(handler));
    }
    void setCaption(string_view text) override { inner_->setCaption(text); }
    std::string caption() const override { return inner_->caption(); }
    void setText(string_view unit, string_view text) override { inner_->setText(unit, text); }
    std::string text(string_view unit) const override { return inner_->text(unit); }
    void setEnabled(string_view unit, bool enabled) override { inner_->setEnabled(unit, enabled); }
    bool isEnabled(string_view unit) const override { return inner_->isEnabled(unit); }
    void setStatusText(string_view bar, int part, string_view text) override {
        inner_->setStatusText(bar, part, text);
    }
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
    void hide() override { inner_->hide(); }
    bool isVisible() const override { return inner_->isVisible(); }
    void setShowState(ShowState state) override { inner_->setShowState(state); }
    void destroy() override { inner_->destroy(); }
    bool isDestroyed() const override { return inner_->isDestroyed(); }
    void popUpMenu(string_view menu) override { inner_->popUpMenu(menu); }
    void setTrayIcon(string_view tip) override { inner_->setTrayIcon(tip); }

  private:
    std::unique_ptr<platform::Window> inner_;
    OrderRecordingWindows& log_;
    std::string name_;
};

}  // namespace

std::unique_ptr<platform::Window> OrderRecordingWindows::create(const platform::WindowSpec& spec,
                                                                const platform::Window* owner) {
    if (onCreate_) onCreate_(spec);
    record(spec.name + " create");
    return std::make_unique<RecordingWindow>(inner_.create(spec, owner), *this, spec.name);
}

}  // namespace km::classic::test
