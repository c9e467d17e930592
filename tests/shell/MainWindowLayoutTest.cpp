#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "shell/MainWindowLayout.h"
#include "shell/MainWindowTable.h"

namespace km::shell::test {
namespace {

using platform::Rect;
using platform::Size;

constexpr Size kScreen{1366, 768};

// The main window with every unit the layout places moved away and the window itself shrunk,
// so that only the layout can bring them where they belong.
platform::WindowSpec displacedSpec(const std::function<void(platform::UnitSpec&)>& adjust = {}) {
    platform::WindowSpec spec = mainWindowSpec();
    spec.outerSize = {300, 200};
    for (auto& unit : spec.units) {
        const std::string& n = unit.name;
        if (n == kGamePane || n == kButtonBar || n == kAdvertGroup || n == kTickerGroup ||
            n == kMenuTab || n == kMinimiseButton) {
            unit.rect.left = 1;
            unit.rect.top = 1;
        }
        if (n == kGamePane) unit.rect = {3, 4, 100, 100};
        if (adjust) adjust(unit);
    }
    return spec;
}

class MainWindowLayout : public ::testing::Test {
  protected:
    fake::FakeWindow& make(const platform::WindowSpec& spec) {
        window = fake.windows.create(spec, nullptr);
        return static_cast<fake::FakeWindow&>(*window);
    }
    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> window;
};

TEST_F(MainWindowLayout, SizesTheWindowAndPlacesEveryUnitFromTheirReadBackSizes) {
    fake::FakeWindow& w = make(displacedSpec());
    layOutMainWindow(w, kScreen);
    EXPECT_EQ(w.bounds(""), (Rect{208, -20, 950, 688}));
    EXPECT_EQ(w.bounds(kGamePane), (Rect{-20, -18, 1020, 580}));
    EXPECT_EQ(w.bounds(kButtonBar), (Rect{842, 562, 108, 56}));
    EXPECT_EQ(w.bounds(kAdvertGroup), (Rect{107, 562, 736, 88}));
    EXPECT_EQ(w.bounds(kTickerGroup), (Rect{384, 648, 182, 16}));
    EXPECT_EQ(w.bounds(kMenuTab), (Rect{932, 0, 18, 51}));
    EXPECT_EQ(w.bounds(kMinimiseButton), (Rect{935, 0, 15, 15}));
}

TEST_F(MainWindowLayout, LeavesTheUnitsItDoesNotPlaceWhereTheDesignerPutThem) {
    fake::FakeWindow& w = make(mainWindowSpec());
    layOutMainWindow(w, kScreen);
    for (const char* name : {kTickerPane, kAdvertPane, "启动改键", "停止改键", "标签1"}) {
        for (const auto& unit : mainWindowSpec().units) {
            if (unit.name == name) {
                EXPECT_EQ(w.bounds(name), unit.rect) << name;
            }
        }
    }
}

struct SizeCase {
    const char* unit;
    int width;
    Rect expected;
};

// A unit's own width, read back at layout time, decides its left; halves truncate toward zero.
class MainWindowLayoutBySize : public MainWindowLayout,
                               public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MainWindowLayoutBySize, LeftFollowsTheUnitsWidth) {
    const SizeCase& row = GetParam();
    fake::FakeWindow& w = make(displacedSpec([&](platform::UnitSpec& unit) {
        if (unit.name == row.unit) unit.rect.width = row.width;
    }));
    layOutMainWindow(w, kScreen);
    EXPECT_EQ(w.bounds(row.unit), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, MainWindowLayoutBySize,
    ::testing::Values(SizeCase{kButtonBar, 100, {850, 562, 100, 56}},
                      SizeCase{kAdvertGroup, 735, {107, 562, 735, 88}},  // 475 - 367.5
                      SizeCase{kAdvertGroup, 739, {105, 562, 739, 88}},  // 475 - 369.5
                      SizeCase{kTickerGroup, 183, {383, 648, 183, 16}},  // 475 - 91.5
                      SizeCase{kMenuTab, 20, {930, 0, 20, 51}},
                      SizeCase{kMinimiseButton, 16, {934, 0, 16, 15}}));

}  // namespace
}  // namespace km::shell::test
