#include <vector>

#include "ShellFixture.h"
#include "chrome/WindowChrome.h"

namespace km::shell::test {
namespace {

struct OpacityCase {
    int from;
    const char* command;
    int expected;
};

class OpacityStep : public ShellFixture, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(OpacityStep, SliderAndWindowTakeTheBoundedLevel) {
    launch();
    main->setSliderPosition(chrome::kOpacitySlider, GetParam().from);
    ASSERT_EQ(main->opacity(), GetParam().from);
    const std::size_t writesBefore = main->opacityWrites().size();
    main->chooseMenu(GetParam().command);
    EXPECT_EQ(main->sliderPosition(chrome::kOpacitySlider), GetParam().expected);
    EXPECT_EQ(main->opacity(), GetParam().expected);
    EXPECT_GT(main->opacityWrites().size(), writesBefore) << "the level is applied every time";
    EXPECT_EQ(main->opacityWrites().back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, OpacityStep,
                         ::testing::Values(OpacityCase{255, kMenuOpacityUp, 255},
                                           OpacityCase{128, kMenuOpacityDown, 128},
                                           OpacityCase{250, kMenuOpacityUp, 255},
                                           OpacityCase{133, kMenuOpacityDown, 128},
                                           OpacityCase{200, kMenuOpacityUp, 210},
                                           OpacityCase{200, kMenuOpacityDown, 190}));

class Opacity : public ShellFixture {};

TEST_F(Opacity, ThirteenStepsDownFromOpaqueReach128TheTwelfthGiving135) {
    launch();
    std::vector<int> levels;
    for (int press = 1; press <= 13; ++press) {
        main->chooseMenu(kMenuOpacityDown);
        levels.push_back(main->opacity());
    }
    EXPECT_EQ(levels.at(11), 135);
    EXPECT_EQ(levels.at(12), 128);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(levels[i], 245 - 10 * static_cast<int>(i));
}

TEST_F(Opacity, MovingTheSliderAppliesItsPositionToTheWindow) {
    launch();
    main->setSliderPosition(chrome::kOpacitySlider, 180);
    EXPECT_EQ(main->opacity(), 180);
    main->setSliderPosition(chrome::kOpacitySlider,
                            90);  // below the range: the slider keeps to 128
    EXPECT_EQ(main->opacity(), 128);
}

TEST_F(Opacity, StepsLeaveTheHelpAndKeyEnhancementWindowsAlone) {
    launch();
    main->chooseMenu(kMenuOpacityDown);
    EXPECT_EQ(enhancementWindow()->opacity(), enhancement::kWindowOpacity);
}

}  // namespace
}  // namespace km::shell::test
