// The windows of the tables under a window manager (openbox), which frames the windows and
// places them as it likes: each window stands where the program put it, at the outer size of its
// table, whatever frame the window manager adds.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "classic/ClassicMainWindowTable.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "settings_window/KeySettingsWindow.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindowTable.h"

namespace km::gtk {
namespace {

using platform::Rect;
using platform::WindowSpec;
using testing::pumpFor;
using testing::pumpUntil;

class UnderAWindowManager : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gchar* argv[] = {const_cast<gchar*>("openbox"), const_cast<gchar*>("--sm-disable"),
                         nullptr};
        GError* error = nullptr;
        if (!g_spawn_async(
                nullptr, argv, nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                         G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, &manager_, &error)) {
            g_clear_error(&error);
            manager_ = 0;
        }
    }
    static void TearDownTestSuite() {
        if (manager_ != 0) {
            kill(manager_, SIGTERM);
            g_spawn_close_pid(manager_);
        }
    }
    void SetUp() override {
        ASSERT_NE(manager_, 0) << "openbox did not start (tools/install-deps.sh installs it)";
        ASSERT_TRUE(pumpUntil([] { return testing::windowManagerFramesWindows(); }))
            << "no window manager came up";
    }

    // A window of a table shown at a place, given time for the window manager to frame it.
    std::unique_ptr<GtkTableWindow> shownAt(const WindowSpec& spec, int left, int top) {
        auto window = GtkTableWindow::create(system_, spec, nullptr);
        if (window == nullptr) return nullptr;
        window->setBounds("", {left, top, spec.outerSize.width, spec.outerSize.height});
        window->show();
        pumpUntil([&] { return gtk_widget_get_mapped(window->toplevel()); });
        pumpFor(std::chrono::milliseconds(600));
        return window;
    }

    static Rect frameOf(GtkWidget* toplevel) {
        GdkRectangle outer;
        gdk_window_get_frame_extents(gtk_widget_get_window(toplevel), &outer);
        return {outer.x, outer.y, outer.width, outer.height};
    }

    GtkWindowSystem system_;
    static GPid manager_;
};

GPid UnderAWindowManager::manager_ = 0;

// A window manager keeps a new window on the screen; keymapper's stands with its menu strip
// above the screen's top edge all the same, so that its tab and minimise box touch the top.
TEST_F(UnderAWindowManager, BorderlessMainWindowStandsAtTopMinus20) {
    auto main = shownAt(shell::mainWindowSpec(), 40, -20);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frameOf(main->toplevel()), (Rect{40, -20, 950, 688}));
    EXPECT_EQ(main->bounds(""), (Rect{40, -20, 950, 688}));
}

struct FramedCase {
    const char* name;
    const WindowSpec& (*spec)();
};

class FramedWindows : public UnderAWindowManager,
                      public ::testing::WithParamInterface<FramedCase> {};

// The frame is part of the table's outer size: the client area is what is left inside it, so no
// empty band lies along the bottom or the right.
TEST_P(FramedWindows, TakeTheOuterSizeOfTheirTable) {
    const WindowSpec& spec = GetParam().spec();
    auto window = shownAt(spec, 60, 50);
    ASSERT_NE(window, nullptr);
    const Rect outer = frameOf(window->toplevel());
    EXPECT_EQ(outer.width, spec.outerSize.width);
    EXPECT_EQ(outer.height, spec.outerSize.height);
    GdkWindow* client = gtk_widget_get_window(window->toplevel());
    const int frameWidth = outer.width - gdk_window_get_width(client);
    const int frameHeight = outer.height - gdk_window_get_height(client);
    EXPECT_GT(frameHeight, 0) << "the window manager framed the window";
    GtkAllocation layout;
    gtk_widget_get_allocation(window->clientLayout(), &layout);
    const int bar = spec.menus.empty() ? 0 : 20;
    EXPECT_EQ(layout.width, spec.outerSize.width - frameWidth);
    EXPECT_EQ(layout.height, spec.outerSize.height - frameHeight - bar);
}

INSTANTIATE_TEST_SUITE_P(Tables, FramedWindows,
                         ::testing::Values(FramedCase{"help", shell::helpWindowSpec},
                                           FramedCase{"settings",
                                                      settings_window::keySettingsWindowSpec},
                                           FramedCase{"classic", classic::classicMainWindowSpec}),
                         [](const ::testing::TestParamInfo<FramedCase>& table) {
                             return std::string(table.param.name);
                         });

}  // namespace
}  // namespace km::gtk
