#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "chrome/RemapMode.h"
#include "classic/ClassicMainWindowTable.h"
#include "engine/OnlyInGameWindow.h"
#include "enhancement/KeyEnhancementWindow.h"
#include "platform/gtk/controls/HypertextView.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/GtkDesktop.h"
#include "platform/gtk/window/GtkTableWindow.h"
#include "platform/gtk/window/GtkWindowSystem.h"
#include "settings_window/KeySettingsWindow.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindowTable.h"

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
constexpr platform::Rgb kDisabledGrey{0x8b, 0x8e, 0x8f};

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

// A window of a table, shown and given time to draw; nullptr, with a failure, when it was not
// made or never came up.
std::unique_ptr<GtkTableWindow> shownWindow(GtkWindowSystem& system, const WindowSpec& spec) {
    auto window = GtkTableWindow::create(system, spec, nullptr);
    if (window == nullptr) {
        ADD_FAILURE() << "no window " << spec.name;
        return nullptr;
    }
    window->show();
    if (!pumpUntil([&] { return gtk_widget_get_mapped(window->toplevel()); })) {
        ADD_FAILURE() << spec.name << " never came up";
        return nullptr;
    }
    pumpFor(std::chrono::milliseconds(300));
    return window;
}

// SIGTERM, as the session's end sends it, once the loop that runs next has nothing else to do.
void terminateOnceIdle() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer) -> gboolean {
            raise(SIGTERM);
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
}

struct TableCase {
    const char* name;
    const WindowSpec& (*spec)();
};

class TableWindowTest : public ::testing::TestWithParam<TableCase> {
  protected:
    void SetUp() override {
        window_ = shownWindow(system_, GetParam().spec());
        ASSERT_NE(window_, nullptr);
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
        // A disabled button's text is greyed out, whatever its colour.
        EXPECT_EQ(colourOf(widgets->control),
                  unit.enabled ? unit.textColor.value_or(platform::Rgb{0, 0, 0}) : kDisabledGrey)
            << unit.name;
        const FontOf font = fontOf(widgets->control);
        EXPECT_EQ(font.pixels, unit.font && unit.font->pixelHeight > 0 ? unit.font->pixelHeight
                                                                       : kDefaultFontPixels)
            << unit.name;
        EXPECT_EQ(font.bold, unit.font && unit.font->bold) << unit.name;
    }
}

// Every label inside a widget, the menu bar's and the buttons' included.
void collectLabels(GtkWidget* widget, std::vector<GtkWidget*>& labels) {
    if (GTK_IS_LABEL(widget)) labels.push_back(widget);
    if (!GTK_IS_CONTAINER(widget)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next)
        collectLabels(GTK_WIDGET(child->data), labels);
    g_list_free(children);
}

// A hyphen that Pango adds where it breaks a word is a glyph that no character of the text has.
bool addsHyphens(PangoLayout* layout) {
    const char* text = pango_layout_get_text(layout);
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
        const auto* laid = static_cast<PangoLayoutLine*>(line->data);
        int glyphs = 0;
        for (GSList* run = laid->runs; run != nullptr; run = run->next)
            glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
        if (glyphs > g_utf8_strlen(text + laid->start_index, laid->length)) return true;
    }
    return false;
}

// Each text of the window, measured as GTK lays it out in the fonts of this machine, lies inside
// the box the table gives it: labels (in buttons, status parts and the menu bar too) within
// their allocations with no word broken by a hyphen, group captions within their frames, and the
// help text with every line unbroken and all lines in sight.
TEST_P(TableWindowTest, EveryTextFitsItsBox) {
    std::set<GtkWidget*> signs;
    for (const UnitSpec& unit : GetParam().spec().units) {
        const UnitWidgets* widgets = window_->unitWidgets(unit.name);
        ASSERT_NE(widgets, nullptr) << unit.name;
        if (unit.drawnSign) signs.insert(widgets->control);  // strokes, not a glyph
        if (unit.kind == UnitKind::GroupBox && !unit.caption.empty()) {
            PangoLayout* caption =
                gtk_widget_create_pango_layout(widgets->children, unit.caption.c_str());
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(caption, &width, &height);
            g_object_unref(caption);
            EXPECT_LE(width + 16, unit.rect.width) << unit.name << " " << unit.caption;
            EXPECT_LE(height, unit.rect.height) << unit.name;
        }
        if (unit.kind == UnitKind::HypertextBox) {
            const std::string text = hypertextViewPlainText(widgets->control);
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                if (end > start) {
                    const auto first = hypertextViewCharacterRect(widgets->control, start);
                    const auto last = hypertextViewCharacterRect(widgets->control, end - 1);
                    ASSERT_TRUE(first && last);
                    EXPECT_EQ(first->top, last->top)
                        << "broken: " << text.substr(start, end - start);
                    EXPECT_LE(last->left + last->width, unit.rect.width);
                }
                start = end + 1;
            }
            GtkAdjustment* vertical =
                gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(widgets->control));
            EXPECT_LE(gtk_adjustment_get_upper(vertical), gtk_adjustment_get_page_size(vertical))
                << unit.name << " does not show all of its text";
        }
    }
    std::vector<GtkWidget*> labels;
    collectLabels(window_->toplevel(), labels);
    int measured = 0;
    for (GtkWidget* label : labels) {
        const std::string text = gtk_label_get_text(GTK_LABEL(label));
        if (text.empty() || signs.count(label) != 0 || !gtk_widget_is_drawable(label)) continue;
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        const Rect box = allocationOf(label);
        EXPECT_LE(logical.width, box.width) << text;
        EXPECT_LE(logical.height, box.height) << text;
        EXPECT_FALSE(addsHyphens(layout)) << text;
        ++measured;
    }
    EXPECT_GT(measured, 0);
}

// The classic pictures, 120 x 120 in a box 112 high and 73 x 140 in one 136 high, shrink
// with their proportions instead of being stretched over their boxes.
TEST(GtkPictures, KeepTheirProportionsInTheTopLeftCornerOfTheirBoxes) {
    GtkWindowSystem system;
    auto window = GtkTableWindow::create(system, classic::classicMainWindowSpec(), nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* box;
        int width;
        int height;
    };
    for (const Case& c : {Case{"图片框1", 112, 112}, Case{"图片框2", 71, 136}}) {
        const UnitWidgets* widgets = window->unitWidgets(c.box);
        ASSERT_NE(widgets, nullptr) << c.box;
        ASSERT_TRUE(GTK_IS_IMAGE(widgets->control)) << c.box;
        // A surface of the screen's scale, in units of the window's layout.
        ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(widgets->control)), GTK_IMAGE_SURFACE)
            << c.box;
        cairo_surface_t* shown = nullptr;
        g_object_get(widgets->control, "surface", &shown, nullptr);
        ASSERT_NE(shown, nullptr) << c.box;
        double xScale = 0;
        double yScale = 0;
        cairo_surface_get_device_scale(shown, &xScale, &yScale);
        EXPECT_EQ(cairo_image_surface_get_width(shown) / xScale, c.width) << c.box;
        EXPECT_EQ(cairo_image_surface_get_height(shown) / yScale, c.height) << c.box;
        cairo_surface_destroy(shown);
        EXPECT_EQ(gtk_widget_get_halign(widgets->control), GTK_ALIGN_START) << c.box;
        EXPECT_EQ(gtk_widget_get_valign(widgets->control), GTK_ALIGN_START) << c.box;
    }
}

// Classic's "点我进…" labels are children of the pictures they lie on, drawn over them.
TEST(GtkPictures, CarryTheLabelsThatLieOnThem) {
    GtkWindowSystem system;
    auto window = shownWindow(system, classic::classicMainWindowSpec());
    ASSERT_NE(window, nullptr);
    for (const auto& [label, picture] : {std::pair{"标签2", classic::kMakerPicture},
                                         std::pair{"标签3", classic::kOfficialPicture}}) {
        const UnitWidgets* text = window->unitWidgets(label);
        const UnitWidgets* box = window->unitWidgets(picture);
        ASSERT_TRUE(text && box && box->children) << label;
        EXPECT_EQ(gtk_widget_get_parent(text->placed), box->children) << label;
        int labelX = 0, labelY = 0, boxX = 0, boxY = 0;
        gdk_window_get_origin(gtk_widget_get_window(text->placed), &labelX, &labelY);
        gdk_window_get_origin(gtk_widget_get_window(box->placed), &boxX, &boxY);
        const Rect rect = window->bounds(label);
        EXPECT_EQ(labelX - boxX, rect.left) << label;
        EXPECT_EQ(labelY - boxY, rect.top) << label;
    }
}

// The 8-pixel "=" and "→" of the key enhancement window: black strokes, not a faint glyph.
TEST(GtkSigns, DrawBlackStrokesThatFillTheirEightPixels) {
    GtkWindowSystem system;
    auto window = shownWindow(system, enhancement::keyEnhancementWindowSpec());
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* label;
        int blackPixels;
    };
    for (const Case& c : {Case{"标签1", 12}, Case{"标签10", 14}}) {
        const UnitWidgets* widgets = window->unitWidgets(c.label);
        ASSERT_NE(widgets, nullptr) << c.label;
        ASSERT_EQ(allocationOf(widgets->control).width, 8) << c.label;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* cairo = cairo_create(surface);
        gtk_widget_draw(widgets->control, cairo);
        cairo_destroy(cairo);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int black = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
                if (pixel == 0xFF000000u)
                    ++black;  // opaque black
                else
                    EXPECT_EQ(pixel >> 24, 0u) << c.label << " at " << x << "," << y << " is grey";
            }
        }
        cairo_surface_destroy(surface);
        EXPECT_EQ(black, c.blackPixels) << c.label;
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

// The main window shown and driven through the X server, as a player drives it.
class MainWindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = shownWindow(system_, shell::mainWindowSpec());
        ASSERT_NE(window_, nullptr);
    }

    // The middle of a unit on the screen.
    std::pair<int, int> screenPointOf(std::string_view unit) {
        GtkWidget* placed = window_->unitWidgets(unit)->placed;
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gtk_widget_get_window(placed), &x, &y);
        return {x + gtk_widget_get_allocated_width(placed) / 2,
                y + gtk_widget_get_allocated_height(placed) / 2};
    }

    void record(std::string_view unit, Event event) {
        window_->on(unit, event, [this, name = std::string(unit)](std::int32_t argument) {
            records_.push_back(name + ":" + std::to_string(argument));
        });
    }

    GtkWindowSystem system_;
    std::unique_ptr<GtkTableWindow> window_;
    std::vector<std::string> records_;
};

// Each text that remap mode writes into the remap part of keymapper's status bar fits the part's
// width with the label's padding, as GTK lays it out in the fonts of this machine.
TEST_F(MainWindowInputTest, EveryRemapTextFitsTheStatusBarsRemapPart) {
    const UnitSpec* bar = nullptr;
    for (const UnitSpec& unit : shell::mainWindowSpec().units)
        if (unit.name == chrome::kStatusBar) bar = &unit;
    ASSERT_NE(bar, nullptr);
    const int width = bar->statusParts.at(chrome::kRemapStatusPart).width;
    GList* parts = gtk_container_get_children(
        GTK_CONTAINER(window_->unitWidgets(chrome::kStatusBar)->control));
    GtkWidget* label =
        GTK_WIDGET(g_list_nth_data(parts, static_cast<guint>(chrome::kRemapStatusPart)));
    g_list_free(parts);
    ASSERT_NE(label, nullptr);
    for (const char* text :
         {chrome::kRemapWaitingText, chrome::kRemapOnText, chrome::kRemapOffText,
          chrome::kRemapKeysTakenText, engine::kTypingPausedText, engine::kInBackgroundText}) {
        window_->setStatusText(chrome::kStatusBar, chrome::kRemapStatusPart, text);
        ASSERT_EQ(gtk_label_get_text(GTK_LABEL(label)), std::string(text));
        PangoRectangle logical;
        pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), nullptr, &logical);
        GtkBorder padding;
        gtk_style_context_get_padding(gtk_widget_get_style_context(label),
                                      gtk_widget_get_state_flags(label), &padding);
        EXPECT_LE(logical.width + padding.left + padding.right, width) << text;
    }
}

TEST_F(MainWindowInputTest, ClickedButtonRaisesClickAndADisabledOneNothing) {
    record(shell::kMenuTab, Event::Click);
    record("启动改键", Event::Click);
    record("停止改键", Event::Click);
    for (const char* unit : {"启动改键", "停止改键", shell::kMenuTab}) {
        const auto [x, y] = screenPointOf(unit);
        testing::clickAt(x, y);
        pumpFor(std::chrono::milliseconds(150));
    }
    EXPECT_EQ(records_,
              (std::vector<std::string>{"启动改键:0", std::string(shell::kMenuTab) + ":0"}));
}

TEST_F(MainWindowInputTest, ShortcutsOfTheMenuWorkWithoutABarAndF10IsNotTheBarsKey) {
    for (const char* item : {"启动", "键位设置", "透明度增加", "最小化到托盘"})
        record(item, Event::MenuCommand);
    gtk_window_present(GTK_WINDOW(window_->toplevel()));
    const auto [x, y] = screenPointOf("按钮栏");
    testing::clickAt(x, y);  // the pointer's click gives the window the keyboard focus
    pumpFor(std::chrono::milliseconds(150));
    testing::typeKeys("F10 F8 ctrl+u ctrl+F12");
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(records_,
              (std::vector<std::string>{"启动:0", "键位设置:0", "透明度增加:0", "最小化到托盘:0"}));
}

TEST_F(MainWindowInputTest, MenuPopsUpAtThePointerAndTheWindowStays) {
    window_->popUpMenu(shell::kMainMenu);
    GtkWidget* menu = window_->menus()->menu(shell::kMainMenu);
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(menu); }));
    EXPECT_FALSE(window_->isDestroyed());
    EXPECT_TRUE(window_->isVisible());
    gtk_menu_popdown(GTK_MENU(menu));
}

TEST_F(MainWindowInputTest, TrayIconCarriesTheTipAndReportsItsKinds) {
    record("", Event::TrayNotification);
    window_->setTrayIcon("Vantorel V2.1版");
    ASSERT_NE(window_->trayIcon(), nullptr);
    EXPECT_TRUE(window_->trayIcon()->isPlaced());
    EXPECT_EQ(window_->trayIcon()->tip(), "Vantorel V2.1版");
    window_->trayIcon()->report(2);
    window_->trayIcon()->report(3);
    EXPECT_EQ(records_, (std::vector<std::string>{":2", ":3"}));
}

// One left click restores the window, as X11 desktops do; the second press of a double click
// (GDK reports it as a press, then as a double press) asks for nothing more.
TEST(GtkTray, ALeftClickShowsTheWindowAndARightClickPopsUpTheMenu) {
    struct Case {
        GdkEventType type;
        guint button;
        std::optional<int> kind;
    };
    const Case cases[] = {
        {GDK_BUTTON_PRESS, GDK_BUTTON_PRIMARY, platform::kTrayDoubleClick},
        {GDK_2BUTTON_PRESS, GDK_BUTTON_PRIMARY, std::nullopt},
        {GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY, platform::kTrayRightClick},
        {GDK_2BUTTON_PRESS, GDK_BUTTON_SECONDARY, std::nullopt},
        {GDK_BUTTON_PRESS, GDK_BUTTON_MIDDLE, std::nullopt},
        {GDK_BUTTON_RELEASE, GDK_BUTTON_PRIMARY, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrayIcon::kindOfPress(c.type, c.button), c.kind)
            << "event " << c.type << ", button " << c.button;
    }
}

TEST_F(MainWindowInputTest, DisablingAButtonGreysItsTextAndEnablingBringsItBack) {
    GtkWidget* stop = window_->unitWidgets("停止改键")->control;
    EXPECT_EQ(colourOf(stop), kDisabledGrey);
    window_->setEnabled("停止改键", true);
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(colourOf(stop), (platform::Rgb{0, 0, 0}));
    window_->setEnabled("停止改键", false);
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(colourOf(stop), kDisabledGrey);
}

TEST_F(MainWindowInputTest, TerminationSignalEndsTheSessionOfEveryWindowAndTheLoop) {
    auto help = GtkTableWindow::create(system_, shell::helpWindowSpec(), window_.get());
    ASSERT_NE(help, nullptr);
    record("", Event::SessionEnding);
    help->on("", Event::SessionEnding, [this](std::int32_t) { records_.push_back("help"); });
    bool modalReturned = false;
    terminateOnceIdle();
    help->showModal();  // the session's end leaves the modal loop too
    modalReturned = true;
    system_.run();  // and the program's loop returns at once
    EXPECT_TRUE(modalReturned);
    EXPECT_EQ(records_, (std::vector<std::string>{":0", "help"}));
}

// keymapper-classic's first start shows a message box and then the key settings window, modal:
// at the end of the session neither may keep the program waiting for a click that never comes.
TEST_F(MainWindowInputTest, TerminationSignalEndsAnOpenMessageBoxAndNoLaterModalWindowWaits) {
    const unsigned hang = g_timeout_add_seconds(
        20,
        [](gpointer) -> gboolean {
            std::fputs("a loop did not end with the session\n", stderr);
            std::_Exit(1);
        },
        nullptr);
    terminateOnceIdle();
    GtkDesktop desktop;
    desktop.showMessage(window_.get(), "首次运行的提示", "首次运行");
    auto settings = GtkTableWindow::create(system_, shell::helpWindowSpec(), window_.get());
    ASSERT_NE(settings, nullptr);
    settings->showModal();
    desktop.showMessage(window_.get(), "不再等待", "提示");
    system_.run();
    g_source_remove(hang);
    EXPECT_TRUE(system_.sessionEnded());
}

TEST_F(MainWindowInputTest, OpacityIsTheWindowsOwn) {
    window_->setOpacity(128);
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(window_->toplevel()), 128 / 255.0);
    EXPECT_EQ(window_->opacity(), 128);
}

// A window of the tables shown and given the X focus, as a window manager gives it on a click.
std::unique_ptr<GtkTableWindow> focusedWindow(GtkWindowSystem& system, const WindowSpec& spec) {
    auto window = shownWindow(system, spec);
    if (window == nullptr) return nullptr;
    testing::focusWindow(window->toplevel());
    if (!pumpUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(window->toplevel())); }))
        ADD_FAILURE() << spec.name << " never had the focus";
    return window;
}

// Another X client's window takes the focus and gives it back: the main window hears that the
// program stopped and started being the active one; moving between two of our windows is no
// change.
TEST(GtkProgramActivation, IsReportedWhenAnotherClientsWindowTakesTheFocusAndGivesItBack) {
    GtkWindowSystem system;
    auto main = focusedWindow(system, shell::mainWindowSpec());
    ASSERT_NE(main, nullptr);
    std::vector<std::int32_t> seen;
    main->on("", Event::ProgramActivation, [&](std::int32_t active) { seen.push_back(active); });
    pumpFor(std::chrono::milliseconds(300));
    seen.clear();

    auto help = focusedWindow(system, shell::helpWindowSpec());
    ASSERT_NE(help, nullptr);
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(seen.empty()) << "from one of our windows to another";

    testing::OtherClientWindow other;
    pumpFor(std::chrono::milliseconds(200));
    other.takeFocus();
    EXPECT_TRUE(pumpUntil([&] { return !seen.empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(seen, std::vector<std::int32_t>{0});

    testing::focusWindow(main->toplevel());
    EXPECT_TRUE(pumpUntil([&] { return seen.size() > 1; }, std::chrono::seconds(3)));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1}));
}

TEST(GtkDialogKeys, EnterPressesTheHelpWindowsOkButtonAndEscAsksToClose) {
    GtkWindowSystem system;
    std::vector<std::string> seen;
    for (const char* key : {"Return", "Escape"}) {
        auto help = focusedWindow(system, shell::helpWindowSpec());
        ASSERT_NE(help, nullptr);
        help->on(shell::kHelpOkButton, Event::Click, [&](std::int32_t) { seen.push_back("ok"); });
        help->on("", Event::CloseRequested, [&](std::int32_t) { seen.push_back("close"); });
        const std::size_t before = seen.size();
        testing::typeKeys(key);
        pumpUntil([&] { return seen.size() > before; }, std::chrono::seconds(3));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "close"}));
}

// The key settings window opens with the focus in "攻击"'s box, which shows no text cursor, and
// a box keeps Tab, Enter and Esc as keys it takes rather than moving the focus or closing.
TEST(GtkHotkeyBoxes, FirstBoxHasTheFocusShowsNoCaretAndTakesTabEnterAndEsc) {
    GtkWindowSystem system;
    auto settings = focusedWindow(system, settings_window::keySettingsWindowSpec());
    ASSERT_NE(settings, nullptr);
    GtkWidget* first = settings->unitWidgets("key1")->control;
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(settings->toplevel())), first);
    GdkRGBA* caret = nullptr;
    gtk_style_context_get(gtk_widget_get_style_context(first), gtk_widget_get_state_flags(first),
                          "caret-color", &caret, nullptr);
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->alpha, 0.0) << "the caret is drawn in a transparent colour";
    gdk_rgba_free(caret);
    bool closeAsked = false;
    settings->on("", Event::CloseRequested, [&](std::int32_t) { closeAsked = true; });
    const std::pair<const char*, HotkeyValue> keys[] = {{"Tab", 9}, {"Return", 13}, {"Escape", 27}};
    for (const auto& [key, value] : keys) {
        testing::typeKeys(key);
        pumpUntil([&] { return settings->hotkeyValue("key1") == value; }, std::chrono::seconds(3));
        EXPECT_EQ(settings->hotkeyValue("key1"), value) << key;
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(settings->toplevel())), first) << key;
    }
    EXPECT_FALSE(closeAsked);
}

// The key enhancement window's boxes, typed into through the X server: playback hears of each
// edit, so that an edit made while the macros run counts from the next step.
class EnhancementBoxesInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = shownWindow(system_, enhancement::keyEnhancementWindowSpec());
        ASSERT_NE(window_, nullptr);
        for (const char* unit : {enhancement::kDelayBox, "热键1_1"}) {
            window_->on(unit, Event::ValueChanged,
                        [this, name = std::string(unit)](std::int32_t) { changed_.insert(name); });
        }
    }

    void typeInto(std::string_view unit, const std::string& keys) {
        GtkWidget* control = window_->unitWidgets(unit)->control;
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gtk_widget_get_window(control), &x, &y);
        GtkAllocation at;
        gtk_widget_get_allocation(control, &at);
        testing::clickAt(x + at.x + at.width / 2, y + at.y + at.height / 2);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_has_focus(control); })) << unit;
        testing::typeKeys(keys);
        pumpFor(std::chrono::milliseconds(150));
    }

    GtkWindowSystem system_;
    std::unique_ptr<GtkTableWindow> window_;
    std::set<std::string> changed_;
};

TEST_F(EnhancementBoxesInputTest, UserEditsOfAStepBoxAndTheDelayRaiseValueChanged) {
    typeInto("热键1_1", "k");
    EXPECT_EQ(window_->hotkeyValue("热键1_1"), 0x4B);
    typeInto(enhancement::kDelayBox, "End 5");
    EXPECT_EQ(changed_, (std::set<std::string>{enhancement::kDelayBox, "热键1_1"}));
}

TEST_F(EnhancementBoxesInputTest, KeyTheProgramPutsInAStepBoxRaisesNothing) {
    window_->setHotkeyValue("热键1_1", 0x43);
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(changed_.empty());
}

}  // namespace
}  // namespace km::gtk
