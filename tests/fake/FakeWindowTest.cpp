// The fake's own driving calls; what every window promises is in FakeWindowContractTest.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace km::fake {
namespace {

using platform::Event;
using platform::unit;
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
    // Another window, of just these units.
    FakeWindow& windowOf(std::string name, std::vector<platform::UnitSpec> units) {
        platform::WindowSpec spec;
        spec.name = std::move(name);
        spec.units = std::move(units);
        others.push_back(fake.windows.create(spec, nullptr));
        return static_cast<FakeWindow&>(*others.back());
    }

    FakePlatform fake;
    std::unique_ptr<platform::Window> owned = fake.windows.create(smallWindow(), nullptr);
    FakeWindow& window = static_cast<FakeWindow&>(*owned);
    std::vector<std::unique_ptr<platform::Window>> others;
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
    FakeWindow& pages = windowOf("页面窗口", {unit("游戏主窗口", UnitKind::BrowserPane, {}),
                                              unit("标签1", UnitKind::Label, {})});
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
    FakeWindow& editor = windowOf(
        "编辑窗口", {unit("热键1", UnitKind::HotkeyBox, {}), unit("延迟", UnitKind::EditBox, {}),
                     unit("标签1", UnitKind::Label, {})});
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
