// The fake's own driving calls; what every window promises is in FakeWindowContractTest.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace km::fake {
namespace {

using platform::Event;
using platform::UnitKind;

platform::WindowSpec smallWindow() {
    platform::WindowSpec spec;
    spec.name = "小窗口";
    spec.caption = "小窗口";
    platform::UnitSpec slider;
    slider.name = "滑块条1";
    slider.kind = UnitKind::Slider;
    slider.rangeMin = 0;
    slider.rangeMax = 255;
    slider.position = 100;
    platform::UnitSpec label;
    label.name = "标签1";
    platform::UnitSpec button;
    button.name = "按钮1";
    button.kind = UnitKind::Button;
    button.enabled = false;
    spec.units = {slider, label, button};
    return spec;
}

class FakeWindowTest : public testing::Test {
  protected:
    FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(smallWindow(), nullptr);
    FakeWindow& window = static_cast<FakeWindow&>(*owned);
};

TEST_F(FakeWindowTest, ClickOnADisabledUnitDoesNothing) {
    int clicks = 0;
    window.on("按钮1", Event::Click, [&](std::int32_t) { ++clicks; });

    EXPECT_FALSE(window.click("按钮1"));
    EXPECT_FALSE(window.click("没有这个按钮"));
    window.setEnabled("按钮1", true);
    EXPECT_TRUE(window.click("按钮1"));

    EXPECT_EQ(clicks, 1);
}

TEST_F(FakeWindowTest, TextFieldFocusIsRaisedForBrowserPanesOnlyAndOnlyWhenItChanges) {
    platform::WindowSpec spec;
    spec.name = "页面窗口";
    platform::UnitSpec pane;
    pane.name = "游戏主窗口";
    pane.kind = UnitKind::BrowserPane;
    platform::UnitSpec label;
    label.name = "标签1";
    spec.units = {pane, label};
    auto made = fake.windows.create(spec, nullptr);
    auto& pages = static_cast<FakeWindow&>(*made);
    std::vector<std::string> seen;
    for (const char* unit : {"游戏主窗口", "标签1"})
        pages.on(unit, Event::TextFieldFocus, [&seen, unit](std::int32_t focused) {
            seen.push_back(std::string(unit) + "=" + std::to_string(focused));
        });

    for (bool focused : {true, true, false, false, true})
        pages.pageTextFieldFocus("游戏主窗口", focused);
    pages.pageTextFieldFocus("标签1", true);

    EXPECT_EQ(seen, (std::vector<std::string>{"游戏主窗口=1", "游戏主窗口=0", "游戏主窗口=1"}));
}

TEST_F(FakeWindowTest, UserEditsOfBoxesAndEditBoxTextAreRaisedAsValueChanged) {
    platform::WindowSpec spec;
    spec.name = "编辑窗口";
    platform::UnitSpec box;
    box.name = "热键1";
    box.kind = UnitKind::HotkeyBox;
    platform::UnitSpec edit;
    edit.name = "延迟";
    edit.kind = UnitKind::EditBox;
    platform::UnitSpec label;
    label.name = "标签1";
    spec.units = {box, edit, label};
    auto editorOwned = fake.windows.create(spec, nullptr);
    auto& editor = static_cast<FakeWindow&>(*editorOwned);
    std::vector<std::string> changed;
    for (const char* name : {"热键1", "延迟", "标签1"})
        editor.on(name, Event::ValueChanged, [&, name](std::int32_t) { changed.push_back(name); });

    editor.userSetsHotkey("热键1", 0x41);
    editor.setText("延迟", "20");
    editor.setText("标签1", "x");
    editor.setHotkeyValue("热键1", 0x42);  // the program's own write, as a hotkey box keeps quiet

    EXPECT_EQ(changed, (std::vector<std::string>{"热键1", "延迟"}));
}

}  // namespace
}  // namespace km::fake
