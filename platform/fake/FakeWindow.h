#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/WindowCore.h"

namespace km::fake {

class FakeWindowSystem;

// A window kept in memory: a backend of the window core that holds, for every unit, the state a
// real control would hold, at 96 DPI. Tests drive it like a user (click, chooseMenu, closeBox)
// and read back what the program set.
class FakeWindow final : public platform::WindowCore {
  public:
    FakeWindow(FakeWindowSystem& system, const platform::WindowSpec& spec, const Window* owner,
               std::uintptr_t firstHandle);
    ~FakeWindow() override;

    // Driving it as a user would.
    bool click(std::string_view unit);  // false when the unit is disabled or missing
    void mouseDown(std::string_view unit);
    void chooseMenu(std::string_view itemCaption);
    void closeBox();  // the close box or Alt+F4
    // Enter or Esc that no unit took; true when the window acted on it.
    bool dialogKey(platform::DialogKey key) { return reportDialogKey(key); }
    // The unit that has the keyboard focus when the window shows, empty for none.
    std::string initiallyFocused() const {
        const auto unit = initialFocusUnit();
        return unit ? unitSpec(*unit).name : std::string();
    }
    void tray(int kind);
    void fire(std::string_view unit, platform::Event event, std::int32_t argument = 0);
    // The user types a key into a hotkey box.
    void userSetsHotkey(std::string_view hotkeyBox, HotkeyValue value);
    // The user drags a slider (which stops at the ends of its range).
    void userMovesSlider(std::string_view slider, int position);
    // The page of a browser pane reports that a text field of it took, or lost, the focus.
    void pageTextFieldFocus(std::string_view pane, bool focused);
    // A window of this program, or another program's, became the active window.
    void programActivated(bool ours);
    // The page of a browser pane receives a key event.
    void pageKey(std::string_view pane, const platform::PageKey& key);
    // The window moves to a monitor of this DPI.
    void changeDpi(int dpi) { reportDpi(dpi); }
    // Where a unit is, in device pixels relative to its parent.
    platform::Rect devicePlace(std::string_view unit) const;

    // What happened.
    const Window* owner() const { return owner_; }
    // The handle the window was made with, which names it in the system's facts even after it
    // is destroyed.
    NativeHandle madeAs() const { return handle_; }
    bool hasUnit(std::string_view unit) const { return unitIndex(unit).has_value(); }
    bool isUnitVisible(std::string_view unit) const;
    std::string browserAddress(std::string_view pane) const { return text(pane); }
    const std::vector<std::string>& browserNavigations() const { return navigations_; }
    platform::ShowState showState() const { return showState_; }
    bool wasModal() const { return modal_; }
    const std::vector<std::string>& poppedUpMenus() const { return popups_; }
    const std::vector<std::string>& trayTips() const { return trayTips_; }
    // Every level the program set, in order.
    std::vector<int> opacityWrites() const;
    // What the program did to this window, in order: the system's facts of this window but
    // its creation and opacity.
    std::vector<std::string> log() const;
    // What a drawing box was last told to paint, in device pixels.
    const platform::Drawing& paintedDrawing(std::string_view drawingBox) const;
    // The check mark the menu item shows, as the backend was told it.
    bool shownChecked(std::string_view itemCaption) const;

  private:
    struct Unit {
        NativeHandle handle;
        std::string text;
        bool enabled = true;
        bool visible = true;
        HotkeyValue hotkey = 0;
        int position = 0;
        std::vector<std::string> statusTexts;
        platform::Rect place;
        platform::Drawing painted;
    };

    bool createFrame(const Window* owner) override;
    void createUnit(std::size_t index, const platform::Rect& devicePlace) override;
    NativeHandle frameHandle() const override { return handle_; }
    NativeHandle unitHandleOf(std::size_t index) const override { return units_[index].handle; }
    void setFrameText(std::string_view text) override;
    std::string frameText() const override { return caption_; }
    void setUnitText(std::size_t index, std::string_view text) override;
    std::string unitText(std::size_t index) const override { return units_[index].text; }
    void setFrameEnabled(bool enabled) override { enabled_ = enabled; }
    bool frameEnabled() const override { return enabled_; }
    void setUnitEnabled(std::size_t index, bool enabled) override;
    bool unitEnabled(std::size_t index) const override { return units_[index].enabled; }
    void setStatusPart(std::size_t statusBar, int part, std::string_view text) override;
    std::string statusPart(std::size_t statusBar, int part) const override;
    void setHotkeyBoxValue(std::size_t hotkeyBox, HotkeyValue value) override;
    HotkeyValue hotkeyBoxValue(std::size_t hotkeyBox) const override;
    void setSliderValue(std::size_t slider, int position) override;
    int sliderValue(std::size_t slider) const override { return units_[slider].position; }
    void navigate(std::size_t browserPane, std::string_view address) override;
    void paintDrawing(std::size_t drawingBox, const platform::Drawing& devicePixels) override {
        units_[drawingBox].painted = devicePixels;
    }
    platform::Rect framePlace() const override { return outer_; }
    void placeFrame(const platform::Rect& devicePlace) override { outer_ = devicePlace; }
    platform::Rect unitPlace(std::size_t index) const override { return units_[index].place; }
    void placeUnit(std::size_t index, const platform::Rect& devicePlace) override;
    void setFrameOpacity(int level) override;
    int frameOpacity() const override { return opacity_; }
    void showFrame() override;
    void hideFrame() override;
    bool frameVisible() const override { return visible_; }
    void setFrameShowState(platform::ShowState state) override;
    void runModal() override;
    void destroyFrame() override;
    void popUp(std::string_view menuCaption) override;
    void placeTrayIcon(std::string_view tip) override;
    void checkMenuItem(std::string_view itemCaption, bool checked) override;

    FakeWindowSystem& system_;
    const Window* owner_;
    NativeHandle handle_;
    std::string caption_;
    platform::Rect outer_;
    std::vector<Unit> units_;
    int opacity_ = 255;
    bool enabled_ = true;
    bool visible_ = false;
    bool modal_ = false;
    platform::ShowState showState_ = platform::ShowState::Normal;
    std::vector<std::string> navigations_;
    std::vector<std::string> popups_;
    std::vector<std::string> trayTips_;
    std::map<std::string, bool, std::less<>> shownChecks_;
};

}  // namespace km::fake
