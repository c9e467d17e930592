#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace km::fake {

class FakeWindowSystem;

// A window kept in memory: every unit of its spec with the state a real control would hold.
// Tests drive it like a user (click, chooseMenu, closeBox) and read back what the program set.
class FakeWindow final : public platform::Window {
  public:
    FakeWindow(FakeWindowSystem& system, const platform::WindowSpec& spec, const Window* owner,
               std::uintptr_t firstHandle);
    ~FakeWindow() override;

    NativeHandle handle() const override { return handle_; }
    NativeHandle unitHandle(std::string_view unit) const override;
    void on(std::string_view unit, platform::Event event, platform::EventHandler handler) override;

    void setCaption(std::string_view text) override;
    std::string caption() const override { return caption_; }
    void setText(std::string_view unit, std::string_view text) override;
    std::string text(std::string_view unit) const override;
    void setEnabled(std::string_view unit, bool enabled) override;
    bool isEnabled(std::string_view unit) const override;
    void setStatusText(std::string_view statusBar, int part, std::string_view text) override;
    std::string statusText(std::string_view statusBar, int part) const override;
    void setHotkeyValue(std::string_view hotkeyBox, HotkeyValue value) override;
    HotkeyValue hotkeyValue(std::string_view hotkeyBox) const override;
    void setSliderPosition(std::string_view slider, int position) override;
    int sliderPosition(std::string_view slider) const override;
    void setBrowserAddress(std::string_view pane, std::string_view address) override;
    platform::Rect bounds(std::string_view unit) const override;
    void setBounds(std::string_view unit, const platform::Rect& rect) override;
    void setOpacity(int level) override;
    int opacity() const override { return opacity_; }
    void show() override;
    void hide() override;
    bool isVisible() const override { return visible_; }
    void setShowState(platform::ShowState state) override;
    void showModal() override;
    void destroy() override;
    bool isDestroyed() const override { return destroyed_; }
    void popUpMenu(std::string_view menuCaption) override;
    void setTrayIcon(std::string_view tip) override;

    // Driving it as a user would.
    bool click(std::string_view unit);  // false when the unit is disabled or missing
    void mouseDown(std::string_view unit);
    void chooseMenu(std::string_view itemCaption);
    void closeBox();  // the close box or Alt+F4
    void tray(int kind);
    void fire(std::string_view unit, platform::Event event, std::int32_t argument = 0);
    // The user types a key into a hotkey box or text into an edit box.
    void userSetsHotkey(std::string_view hotkeyBox, HotkeyValue value);

    // What happened.
    const platform::WindowSpec& spec() const { return spec_; }
    const Window* owner() const { return owner_; }
    bool hasUnit(std::string_view unit) const { return units_.contains(std::string(unit)); }
    bool isUnitVisible(std::string_view unit) const;
    std::string browserAddress(std::string_view pane) const;
    const std::vector<std::string>& browserNavigations() const { return navigations_; }
    platform::ShowState showState() const { return showState_; }
    bool wasModal() const { return modal_; }
    const std::vector<std::string>& poppedUpMenus() const { return popups_; }
    const std::vector<std::string>& trayTips() const { return trayTips_; }
    const std::vector<int>& opacityWrites() const { return opacityWrites_; }
    const std::vector<std::string>& log() const { return log_; }
    bool hasHandler(std::string_view unit, platform::Event event) const;

  private:
    struct Unit {
        platform::UnitSpec spec;
        NativeHandle handle;
        std::string text;
        bool enabled = true;
        bool visible = true;
        HotkeyValue hotkey = 0;
        int position = 0;
        std::vector<std::string> statusTexts;
    };
    Unit* find(std::string_view unit);
    const Unit* find(std::string_view unit) const;

    FakeWindowSystem& system_;
    platform::WindowSpec spec_;
    const Window* owner_;
    NativeHandle handle_;
    std::string caption_;
    platform::Rect outer_;
    std::map<std::string, Unit, std::less<>> units_;
    std::map<std::pair<std::string, platform::Event>, platform::EventHandler, std::less<>>
        handlers_;
    int opacity_ = 255;
    bool visible_ = false;
    bool destroyed_ = false;
    bool modal_ = false;
    platform::ShowState showState_ = platform::ShowState::Normal;
    std::vector<std::string> navigations_;
    std::vector<std::string> popups_;
    std::vector<std::string> trayTips_;
    std::vector<int> opacityWrites_;
    std::vector<std::string> log_;
};

}  // namespace km::fake
