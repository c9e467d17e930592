#include <gtest/gtest.h>

#include <vector>

#include "platform/core/TakenKeys.h"

namespace km::platform {
namespace {

constexpr HotkeyValue kJ = 0x4A;
constexpr HotkeyValue kK = 0x4B;

// One key event of a sequence: a key-down with whether it was taken, or a key-up with whether
// it must be taken.
struct Event {
    HotkeyValue key;
    bool down;
    bool taken;
};

TEST(TakenKeys, KeyUpIsTakenExactlyWhenEveryKeyDownItEndsWasTaken) {
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    const std::vector<Case> cases = {
        {"taken press", {{kJ, true, true}, {kJ, false, true}}},
        {"passed press", {{kJ, true, false}, {kJ, false, false}}},
        {"taken, then repeats pass with Shift held",
         {{kJ, true, true}, {kJ, true, false}, {kJ, true, false}, {kJ, false, false}}},
        {"passed, then a repeat is taken once Shift is up: the window holds the key",
         {{kJ, true, false}, {kJ, true, true}, {kJ, false, false}}},
        {"taken, passed, taken again: the window still holds the key",
         {{kJ, true, true}, {kJ, true, false}, {kJ, true, true}, {kJ, false, false}}},
        {"a taken press after a passed one ends is taken",
         {{kJ, true, false}, {kJ, false, false}, {kJ, true, true}, {kJ, false, true}}},
        {"repeats all taken", {{kJ, true, true}, {kJ, true, true}, {kJ, false, true}}},
        {"a second up after the taken one passes",
         {{kJ, true, true}, {kJ, false, true}, {kJ, false, false}}},
        {"keys are apart",
         {{kJ, true, true}, {kK, true, false}, {kK, false, false}, {kJ, false, true}}},
        {"an up with no down passes", {{kK, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakenKeys taken;
        for (const Event& e : c.events) {
            if (e.down) {
                taken.keyDown(e.key, e.taken);
            } else {
                EXPECT_EQ(taken.takeKeyUp(e.key), e.taken) << e.key;
            }
        }
    }
}

TEST(TakenKeys, ValuesThatNameNoKeyAreNeverTaken) {
    TakenKeys taken;
    for (HotkeyValue value : {0, 255, 256, -7, 1000}) {
        taken.keyDown(value, true);
        EXPECT_FALSE(taken.takeKeyUp(value)) << value;
    }
}

TEST(TakenKeys, ClearForgetsEveryTakenKeyDown) {
    TakenKeys taken;
    taken.keyDown(kJ, true);
    taken.clear();
    EXPECT_FALSE(taken.takeKeyUp(kJ));
}

TEST(NamesKey, OnlyOneToTwoHundredFiftyFourNameAKey) {
    for (HotkeyValue value : {1, 0x41, 254}) EXPECT_TRUE(namesKey(value)) << value;
    for (HotkeyValue value : {0, -1, -7, 255, 256, 1000, INT32_MIN, INT32_MAX})
        EXPECT_FALSE(namesKey(value)) << value;
}

}  // namespace
}  // namespace km::platform
