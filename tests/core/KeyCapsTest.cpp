#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/KeyCaps.h"
#include "platform/core/KeyCodes.h"

namespace km::keys {
namespace {

TEST(KeyCapName, ShortNamesThatFitTheSettingsWindowsBoxes) {
    struct Case {
        HotkeyValue value;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {0, ""},
        {'A', "A"},
        {'Z', "Z"},
        {'0', "0"},
        {'9', "9"},
        {kF1, "F1"},
        {kF1 + 9, "F10"},
        {kF24, "F24"},
        {kNumpad0, "Num0"},
        {kNumpad0 + 5, "Num5"},
        {kNumpadMultiply, "Num*"},
        {kNumpadDecimal, "Num."},
        {kLeft, "Left"},
        {kPageDown, "PgDn"},
        {kEnter, "Enter"},
        {kEscape, "Esc"},
        {kBackspace, "Back"},
        {kDelete, "Del"},
        {kSpace, "Space"},
        {kTab, "Tab"},
        {kShift, "Shift"},
        {kAlt, "Alt"},
        {kRightAlt, "RAlt"},
        {kLeftWin, "Win"},
        {300, "#300"},
        {-5, "#-5"},
        {0xBA, std::nullopt},  // a punctuation key: its cap is the keyboard layout's
        {0xBB, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(keyCapName(c.value), c.shown) << c.value;
}

TEST(KeyCapName, EveryLetterDigitFunctionAndNumpadKeyHasAName) {
    for (HotkeyValue value = 1; value < kKeyCodeLimit; ++value) {
        const bool alwaysNamed = (value >= 'A' && value <= 'Z') || (value >= '0' && value <= '9') ||
                                 (value >= kF1 && value <= kF24) ||
                                 (value >= kNumpad0 && value <= kNumpad0 + 9);
        if (!alwaysNamed) continue;
        const std::optional<std::string> name = keyCapName(value);
        ASSERT_TRUE(name.has_value()) << value;
        EXPECT_FALSE(name->empty()) << value;
        EXPECT_LE(name->size(), 5u) << value;
    }
}

TEST(HotkeyBoxPress, TakesTheBareKeyAndPassesOnWhatIsNoKeyOfItsOwn) {
    struct Case {
        const char* name;
        HotkeyValue key;
        bool altHeld;
        BoxPress press;
    };
    const Case cases[] = {
        {"letter", 'A', false, BoxPress::Take},
        {"letter with Alt held", '1', true, BoxPress::Take},
        {"F10", kF1 + 9, false, BoxPress::Take},
        {"F4 alone", kF4, false, BoxPress::Take},
        {"Tab", kTab, false, BoxPress::Take},
        {"Backspace empties", kBackspace, false, BoxPress::Clear},
        {"Alt+F4 closes the window", kF4, true, BoxPress::PassOn},
        {"Shift alone", kShift, false, BoxPress::PassOn},
        {"Alt alone", kAlt, true, BoxPress::PassOn},
        {"left Shift", kLeftShift, false, BoxPress::PassOn},
        {"right Control", kRightControl, false, BoxPress::PassOn},
        {"Windows key", kLeftWin, false, BoxPress::PassOn},
        {"input method composing", kImeProcessing, false, BoxPress::PassOn},
        {"injected character", kInjectedCharacter, false, BoxPress::PassOn},
        {"no key", 0, false, BoxPress::PassOn},
        {"beyond the key codes", kKeyCodeLimit, false, BoxPress::PassOn},
    };
    for (const Case& c : cases) EXPECT_EQ(hotkeyBoxPress(c.key, c.altHeld), c.press) << c.name;
}

}  // namespace
}  // namespace km::keys
