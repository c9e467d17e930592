#include <gtest/gtest.h>

#include <set>

#include "classic/ClassicMainWindowTable.h"
#include "enhancement/KeyEnhancementWindow.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "settings_window/KeySettingsWindow.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindowTable.h"
#include "tests/gtk_window/GtkTestSupport.h"

namespace km::gtk {
namespace {

using platform::Event;
using platform::Rect;
using platform::UnitKind;
using platform::UnitSpec;
using platform::WindowSpec;
using testing::pumpFor;
using testing::pumpUntil;

constexpr int kDefaultFontPixels = 12;

Rect allocationOf(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    return {a.x, a.y, a.width, a.height};
}

platform::Rgb colourOf(GtkWidget* widget) {
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(widget),
                                gtk_widget_get_state_flags(widget), &colour);
    auto channel = [](double value) { return static_cast<std::uint8_t>(value * 255 + 0.5); };
    return {channel(colour.red), channel(colour.green), channel(colour.blue)};
}

struct FontOf {
    int pixels = 0;
    bool bold = false;
};
FontOf fontOf(GtkWidget* widget) {
    PangoFontDescription* font = nullptr;
    gtk_style_context_get(gtk_widget_get_style_context(widget), gtk_widget_get_state_flags(widget),
                          "font", &font, nullptr);
    FontOf result;
    if (font == nullptr) return result;
    const double size = pango_font_description_get_size(font) / double(PANGO_SCALE);
    // CSS pixels come back as points at 96 DPI when the size was not absolute.
    result.pixels = pango_font_description_get_size_is_absolute(font)
                        ? static_cast<int>(size + 0.5)
                        : static_cast<int>(size * 96 / 72 + 0.5);
    result.bold = pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD;
    pango_font_description_free(font);
    return result;
}

// Kinds whose text is their caption as the table gives it.
bool showsCaption(UnitKind kind) {
    switch (kind) {
        case UnitKind::Label:
        case UnitKind::Button:
        case UnitKind::FlatButton:
        case UnitKind::GroupBox:
        case UnitKind::EditBox:
        case UnitKind::BrowserPane:
        case UnitKind::HypertextBox:
            return true;
        default:
            return false;
    }
}

struct TableCase {
    const char* name;
    const WindowSpec& (*spec)();
};

class TableWindowTest : public ::testing::TestWithParam<TableCase> {
  protected:
    void SetUp() override {
        window_ = GtkTableWindow::create(system_, GetParam().spec(), nullptr);
        ASSERT_NE(window_, nullptr);
        window_->show();
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window_->toplevel()); }));
        pumpFor(std::chrono::milliseconds(300));
    }

    GtkWindowSystem system_;
    std::unique_ptr<GtkTableWindow> window_;
};

TEST_P(TableWindowTest, EveryUnitSitsAtItsTableRectangle) {
    std::set<std::string> seen;
    for (const UnitSpec& unit : GetParam().spec().units) {
        if (!seen.insert(unit.name).second || !unit.visible) continue;
        const UnitWidgets* widgets = window_->unitWidgets(unit.name);
        ASSERT_NE(widgets, nullptr) << unit.name;
        EXPECT_EQ(allocationOf(widgets->placed), unit.rect) << unit.name;
        EXPECT_EQ(window_->bounds(unit.name), unit.rect) << unit.name;
    }
}

TEST_P(TableWindowTest, ClientAreaIsTheOuterSizeLessTheMenuBar) {
    const WindowSpec& spec = GetParam().spec();
    const int bar = spec.menus.empty() ? 0 : 20;
    // No window manager on the test display: the outer rectangle is the window itself.
    EXPECT_EQ(allocationOf(window_->clientLayout()),
              (Rect{0, bar, spec.outerSize.width, spec.outerSize.height - bar}));
    const Rect outer = window_->bounds("");
    EXPECT_EQ(outer.width, spec.outerSize.width);
    EXPECT_EQ(outer.height, spec.outerSize.height);
    EXPECT_EQ(window_->caption(), spec.caption);
}

TEST_P(TableWindowTest, UnitsShowTheirCaptionsFontsAndColours) {
    std::set<std::string> seen;
    for (const UnitSpec& unit : GetParam().spec().units) {
        if (!seen.insert(unit.name).second) continue;
        const UnitWidgets* widgets = window_->unitWidgets(unit.name);
        ASSERT_NE(widgets, nullptr) << unit.name;
        if (showsCaption(unit.kind)) {
            EXPECT_EQ(window_->text(unit.name), unit.caption) << unit.name;
        }
        EXPECT_EQ(window_->isEnabled(unit.name), unit.enabled) << unit.name;
        if (unit.enabled) {
            EXPECT_EQ(colourOf(widgets->control), unit.textColor.value_or(platform::Rgb{0, 0, 0}))
                << unit.name;
        }
        const FontOf font = fontOf(widgets->control);
        EXPECT_EQ(font.pixels, unit.font && unit.font->pixelHeight > 0 ? unit.font->pixelHeight
                                                                       : kDefaultFontPixels)
            << unit.name;
        EXPECT_EQ(font.bold, unit.font && unit.font->bold) << unit.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableWindowTest,
    ::testing::Values(TableCase{"main", shell::mainWindowSpec},
                      TableCase{"help", shell::helpWindowSpec},
                      TableCase{"settings", settings_window::keySettingsWindowSpec},
                      TableCase{"enhancement", enhancement::keyEnhancementWindowSpec},
                      TableCase{"classic", classic::classicMainWindowSpec}),
    [](const ::testing::TestParamInfo<TableCase>& table) { return std::string(table.param.name); });

}  // namespace
}  // namespace km::gtk
