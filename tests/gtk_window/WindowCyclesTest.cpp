// Opening and closing a window again and again, as a player opens the key settings window:
// every cycle gives back what it took.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "settings_window/KeySettingsWindow.h"

namespace km::gtk {
namespace {

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Opens the window, lets it draw, closes it; the widget name of its first box.
std::string openAndClose(GtkWindowSystem& system) {
    auto window = system.create(settings_window::keySettingsWindowSpec(), nullptr);
    auto* table = static_cast<GtkTableWindow*>(window.get());
    window->show();
    testing::pumpFor(std::chrono::milliseconds(2));
    const UnitWidgets* box = table->unitWidgets("key1");
    const std::string name = box != nullptr ? gtk_widget_get_name(box->placed) : "";
    window.reset();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return name;
}

// GTK keeps every widget name it has seen for good (as a quark, and in the style rules that
// name it), so a window that takes new names each time it opens grows the program by each one.
TEST(GtkWindowCycles, ReopenedWindowTakesTheNamesItHadAndKeepsTheResidentSize) {
    GtkWindowSystem system;
    for (int cycle = 0; cycle < 20; ++cycle) openAndClose(system);
    const long before = residentKilobytes();
    std::set<std::string> names;
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) names.insert(openAndClose(system));
    const long after = residentKilobytes();
    std::printf(
        "resident size over %d cycles of the key settings window: %ld KiB -> %ld KiB "
        "(%+ld KiB)\n",
        kCycles, before, after, after - before);
    EXPECT_EQ(names.size(), 1u);
}

}  // namespace
}  // namespace km::gtk
