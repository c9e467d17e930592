// A hotkey press grabs the keyboard for a moment; the focused window of our own process (the
// game pane) must not take that for a loss of focus, or the page would see blur and focus
// around every remapped key.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <memory>

#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/x11/GrabFocusFilter.h"
#include "platform/gtk/x11/XInputThread.h"

namespace km::gtk {
namespace {

using std::chrono::milliseconds;

class CountingHandler final : public platform::PressHandler {
  public:
    explicit CountingHandler(std::atomic<int>& presses) : presses_(presses) {}
    void onPress(HotkeyId) override { ++presses_; }

  private:
    std::atomic<int>& presses_;
};

class GrabFocus : public ::testing::Test {
  protected:
    void SetUp() override {
        window = testing::testWindow(100, 100, 300, 200);
        GtkWidget* entry = gtk_entry_new();
        gtk_container_add(GTK_CONTAINER(window), entry);
        g_signal_connect(window, "focus-out-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer count) -> gboolean {
                             ++*static_cast<int*>(count);
                             return FALSE;
                         }),
                         &focusOuts);
        gtk_widget_show_all(window);
        testing::clickAt(200, 200);
        gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
        ASSERT_TRUE(testing::pumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)); }));
        input = XInputThread::start();
        ASSERT_NE(input, nullptr);
        const platform::HandlerId handler =
            input->attach(std::make_unique<CountingHandler>(presses));
        const HotkeyValue j = 0x4A;
        ASSERT_NE(input->install(handler, {&j, 1}, {})[0], kNoHotkeyId);
        // The focus changes of getting the focus come in a while; only later ones count.
        testing::pumpFor(milliseconds{300});
        ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(window)));
        focusOuts = 0;
    }
    void TearDown() override {
        input.reset();
        gtk_widget_destroy(window);
    }
    // Presses J and waits for the hotkey.
    void pressHotkey() {
        testing::typeKeys("j");
        ASSERT_TRUE(testing::pumpUntil([&] { return presses.load() == 1; }));
    }

    GtkWidget* window = nullptr;
    int focusOuts = 0;
    std::atomic<int> presses{0};
    std::unique_ptr<XInputThread> input;
};

TEST_F(GrabFocus, WithoutTheFilterTheToolkitSeesTheGrabAsALossOfFocus) {
    pressHotkey();
    // The fault the filter is there for.
    EXPECT_TRUE(testing::pumpUntil([&] { return focusOuts >= 1; }));
}

TEST_F(GrabFocus, HotkeyPressLeavesOurFocusedWindowFocused) {
    ignoreFocusChangesOfKeyboardGrabs();
    pressHotkey();
    testing::pumpFor(milliseconds{300});  // time for the focus changes the grab makes
    stopIgnoringFocusChangesOfKeyboardGrabs();
    EXPECT_EQ(focusOuts, 0);
    EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(window)));
}

}  // namespace
}  // namespace km::gtk
