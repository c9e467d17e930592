#include <gtest/gtest.h>

#include "platform/gtk/controls/HotkeyEntry.h"
#include "platform/gtk/testing/GtkTestSupport.h"

namespace km::gtk {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

struct PressCase {
    const char* keys;  // as xdotool names them
    HotkeyValue value;
    const char* shown;
};

// One box in a window, focused, typed into through the X server.
class HotkeyEntryTest : public ::testing::TestWithParam<PressCase> {
  protected:
    void SetUp() override {
        window_ = testing::testWindow(30, 30, 60, 24);
        box_ = hotkeyEntryNew();
        gtk_container_add(GTK_CONTAINER(window_), box_);
        gtk_widget_show_all(window_);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(box_); }));
        testing::clickAt(50, 40);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_has_focus(box_); }));
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    void type(const std::string& keys) {
        testing::typeKeys(keys);
        pumpFor(std::chrono::milliseconds(150));
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* box_ = nullptr;
};

TEST_P(HotkeyEntryTest, TakesTheKeyAndShowsItsName) {
    type(GetParam().keys);
    EXPECT_EQ(hotkeyEntryValue(box_), GetParam().value) << GetParam().keys;
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(box_)), GetParam().shown) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(
    GameKeys, HotkeyEntryTest,
    ::testing::Values(PressCase{"j", 0x4A, "J"}, PressCase{"shift+j", 0x4A, "J"},
                      PressCase{"ctrl+c", 0x43, "C"}, PressCase{"7", 0x37, "7"},
                      PressCase{"shift+1", 0x31, "1"}, PressCase{"F1", 0x70, "F1"},
                      PressCase{"F10", 0x79, "F10"}, PressCase{"F12", 0x7B, "F12"},
                      PressCase{"F13", 0x7C, "F13"}, PressCase{"F24", 0x87, "F24"},
                      PressCase{"Left", 0x25, "Left"}, PressCase{"Down", 0x28, "Down"},
                      PressCase{"space", 0x20, "Space"}, PressCase{"Return", 0x0D, "Enter"},
                      PressCase{"KP_Multiply", 0x6A, "Num*"}, PressCase{"KP_Add", 0x6B, "Num+"},
                      PressCase{"semicolon", 0xBA, ";"}, PressCase{"Shift_L", 0xA0, "LShift"},
                      PressCase{"Control_L", 0xA2, "LCtrl"}, PressCase{"j BackSpace", 0, ""},
                      PressCase{"k shift+Left", 0x25, "Left"}));

TEST(HotkeyEntrySetValue, ShowsTheNameOfAStoredValue) {
    GtkWidget* box = hotkeyEntryNew();
    g_object_ref_sink(box);
    for (const auto& [value, shown] : {std::pair<HotkeyValue, const char*>{0x43, "C"},
                                       {0x65, "Num5"},
                                       {0x2E, "Del"},
                                       {0xDE, "'"},
                                       {0, ""},
                                       {999, "#999"}}) {
        hotkeyEntrySetValue(box, value);
        EXPECT_EQ(hotkeyEntryValue(box), value);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(box)), shown) << value;
    }
    g_object_unref(box);
}

}  // namespace
}  // namespace km::gtk
