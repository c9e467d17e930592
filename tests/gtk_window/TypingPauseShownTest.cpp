// The typing pause as a player sees it in keymapper's status bar: the real main window with a
// real page in its game pane, a click into the page's text field and out of it again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chrome/RemapMode.h"
#include "chrome/TypingPauseControl.h"
#include "platform/core/GamePage.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "shell/MainWindowTable.h"
#include "shell/WebAddresses.h"

namespace km::gtk {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

constexpr char kChatPage[] =
    "<title>chat</title><body style='margin:0;height:600px'>"
    "<input style='position:absolute;left:100px;top:100px;width:400px;height:60px'></body>";

TEST(GtkTypingPause, StatusBarSaysSoWhileATextFieldOfTheGamePageHasTheFocus) {
    testing::TempFolder folder;
    folder.write("chat.html", kChatPage);
    platform::redirectAddress(shell::kGamePage, "file://" + folder.file("chat.html"));

    GtkWindowSystem system;
    std::unique_ptr<GtkTableWindow> window =
        GtkTableWindow::create(system, shell::mainWindowSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    window->show();
    fake::FakePlatform fake;
    const engine::SharedPauseFlag flag = std::make_shared<engine::PauseFlag>();
    chrome::RemapMode remap({fake.input, fake.files, fake.ini, flag}, *window,
                            chrome::Edition{"keymapper", true});
    chrome::TypingPauseControl control({fake.files, fake.ini, fake.desktop}, *window,
                                       shell::kGamePane, flag,
                                       [&remap](bool paused) { remap.showTypingPause(paused); });
    ASSERT_TRUE(engine::savePauseWhileTyping(fake.files, fake.ini, true).ok);
    control.loadOption();
    remap.start();
    const auto remapStatus = [&window] {
        return window->statusText(chrome::kStatusBar, chrome::kRemapStatusPart);
    };
    EXPECT_EQ(remapStatus(), chrome::kRemapOnText);

    GtkWidget* pane = window->unitWidgets(shell::kGamePane)->control;
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(pane); }));
    pumpFor(std::chrono::milliseconds(1500));  // the page loads and its script starts
    int paneX = 0;
    int paneY = 0;
    gdk_window_get_origin(gtk_widget_get_window(pane), &paneX, &paneY);
    GtkAllocation place;
    gtk_widget_get_allocation(pane, &place);
    paneX += place.x;
    paneY += place.y;

    struct Step {
        const char* what;
        int x;
        int y;
        const char* status;
    };
    const Step steps[] = {
        {"into the text field", 300, 130, engine::kTypingPausedText},
        {"onto the page beside it", 700, 400, chrome::kRemapOnText},
        {"into the text field again", 200, 120, engine::kTypingPausedText},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        testing::clickAt(paneX + step.x, paneY + step.y);
        EXPECT_TRUE(
            pumpUntil([&] { return remapStatus() == step.status; }, std::chrono::seconds(5)))
            << remapStatus();
    }
    remap.stop();
    EXPECT_EQ(remapStatus(), chrome::kRemapOffText);
    remap.end();
    platform::redirectAddress(shell::kGamePage, shell::kGamePage);  // for the tests after this
}

}  // namespace
}  // namespace km::gtk
