// Every text of every window of the tables, measured with the system's own font metrics in the
// font its unit shows it in, lies inside the unit's box.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/ClassicMainWindowTable.h"
#include "enhancement/KeyEnhancementWindow.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/controls/HypertextBox.h"
#include "platform/win32/window/Win32Window.h"
#include "platform/win32/window/Win32WindowSystem.h"
#include "settings_window/KeySettingsWindow.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindowTable.h"
#include "tests/win32/MessagePump.h"

namespace km::win32 {
namespace {

using platform::UnitKind;
using platform::UnitSpec;
using platform::WindowSpec;

struct TableCase {
    const char* name;
    const WindowSpec& (*spec)();
};

// The room a text takes in the font its window gives it, laid out as the control lays it out.
SIZE textExtent(HWND unit, const std::wstring& text, UINT flags, int width) {
    HDC dc = GetDC(unit);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(unit, WM_GETFONT, 0, 0)));
    RECT taken{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &taken, flags | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(unit, dc);
    return {taken.right - taken.left, taken.bottom - taken.top};
}

class WindowTexts : public ::testing::TestWithParam<TableCase> {};

TEST_P(WindowTexts, EveryLabelButtonAndHelpLineFitsItsBox) {
    const WindowSpec& spec = GetParam().spec();
    auto window = win32test::windowSystem().create(spec, nullptr);
    ASSERT_NE(window, nullptr);
    int measured = 0;
    for (const UnitSpec& unit : spec.units) {
        const auto control = reinterpret_cast<HWND>(window->unitHandle(unit.name).value);
        if (control == nullptr || unit.caption.empty() || unit.drawnSign) continue;
        RECT client{};
        GetClientRect(control, &client);
        const std::wstring text = toWide(unit.caption);
        if (unit.kind == UnitKind::Label) {
            // As the static control draws its text, by its style.
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
            const UINT flags =
                DT_NOPREFIX |
                ((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK) |
                ((style & SS_EDITCONTROL) != 0 ? DT_EDITCONTROL : 0);
            const SIZE taken = textExtent(control, text, flags, client.right);
            EXPECT_LE(taken.cx, client.right) << unit.name << " " << unit.caption;
            EXPECT_LE(taken.cy, client.bottom) << unit.name << " " << unit.caption;
            ++measured;
        } else if (unit.kind == UnitKind::Button) {
            // Inside the button's raised edge.
            const SIZE taken = textExtent(control, text, DT_SINGLELINE, client.right);
            EXPECT_LE(taken.cx, client.right - 4) << unit.name << " " << unit.caption;
            EXPECT_LE(taken.cy, client.bottom - 2) << unit.name << " " << unit.caption;
            ++measured;
        } else if (unit.kind == UnitKind::HypertextBox) {
            std::size_t lines = 1;
            for (std::size_t at = unit.caption.find("\r\n"); at != std::string::npos;
                 at = unit.caption.find("\r\n", at + 2))
                ++lines;
            EXPECT_EQ(hypertextRowCount(control), static_cast<int>(lines))
                << "a line of the help text is broken anew";
            EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & WS_VSCROLL, 0)
                << "the help text does not show whole";
            ++measured;
        }
    }
    EXPECT_GT(measured, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, WindowTexts,
    ::testing::Values(TableCase{"main", shell::mainWindowSpec},
                      TableCase{"help", shell::helpWindowSpec},
                      TableCase{"settings", settings_window::keySettingsWindowSpec},
                      TableCase{"enhancement", enhancement::keyEnhancementWindowSpec},
                      TableCase{"classic", classic::classicMainWindowSpec}),
    [](const ::testing::TestParamInfo<TableCase>& table) { return std::string(table.param.name); });

}  // namespace
}  // namespace km::win32
