#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/controls/HypertextView.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "shell/HelpText.h"
#include "shell/WebAddresses.h"

namespace km::gtk {
namespace {

using platform::Rgb;
using testing::pumpFor;
using testing::pumpUntil;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The help window's box, at the help window's size.
class HypertextViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = testing::testWindow(20, 20, 360, 403);
        view_ = hypertextViewNew(shell::helpText());
        gtk_container_add(GTK_CONTAINER(window_), view_);
        gtk_widget_show_all(window_);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(view_); }));
        pumpFor(std::chrono::milliseconds(200));
        text_ = hypertextViewPlainText(view_);
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    std::size_t offsetOf(const std::string& piece) const {
        const std::size_t offset = text_.find(piece);
        EXPECT_NE(offset, std::string::npos) << piece;
        return offset;
    }
    HypertextStyle styleOf(const std::string& piece) const {
        return hypertextViewStyleAt(view_, offsetOf(piece)).value_or(HypertextStyle{});
    }
    // The middle of the first character of a piece, where the pointer goes to reach it.
    std::pair<int, int> pointOn(const std::string& piece) const {
        const auto rect = hypertextViewCharacterRect(view_, offsetOf(piece));
        EXPECT_TRUE(rect.has_value());
        return {rect->left + rect->width / 2, rect->top + rect->height / 2};
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    std::string text_;
};

TEST_F(HypertextViewTest, ShowsTheHelpTextLineByLine) {
    const auto lines = linesOf(text_);
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "    ");
    EXPECT_EQ(lines[1], std::string("Morvane网") + shell::kMakerSite);
    EXPECT_EQ(lines[3], "使用说明：可随时按F1调出本窗口");
    EXPECT_EQ(lines[32], std::string(">>>>点击进入") + shell::kGuideSiteName);
}

// Every line of the text is one line on the screen, and all of them show at once.
TEST_F(HypertextViewTest, HelpTextShowsWholeWithItsOwnLineBreaks) {
    const auto lines = linesOf(text_);
    std::size_t offset = 0;
    int lastTop = -1;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            const auto first = hypertextViewCharacterRect(view_, offset);
            const auto last = hypertextViewCharacterRect(view_, offset + line.size() - 1);
            ASSERT_TRUE(first && last) << line;
            EXPECT_EQ(first->top, last->top) << "broken: " << line;
            EXPECT_GT(first->top, lastTop) << line;
            EXPECT_LE(last->left + last->width, gtk_widget_get_allocated_width(view_)) << line;
            lastTop = first->top;
        }
        offset += line.size() + 1;
    }
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view_));
    EXPECT_LE(gtk_adjustment_get_upper(vertical), gtk_adjustment_get_page_size(vertical));
}

TEST_F(HypertextViewTest, RunsKeepTheirWeightAndColour) {
    struct Case {
        const char* piece;
        Rgb colour;
        bool bold;
    };
    for (const Case& c : {Case{"使用说明：", kBlack, true}, Case{"可随时按F1", kRed, false},
                          Case{"原先的键位", kGreen, false}, Case{"造成“卡机”现象", kGreen, false},
                          Case{"第一次使用", kBlack, false}, Case{"Vantorelv2.1版\n", kBlack, true},
                          Case{"E_mail：", kBlue, false}}) {
        const HypertextStyle style = styleOf(c.piece);
        EXPECT_EQ(style.colour, c.colour) << c.piece;
        EXPECT_EQ(style.bold, c.bold) << c.piece;
        EXPECT_FALSE(style.underlined) << c.piece;
    }
}

TEST_F(HypertextViewTest, LinkUnderlinesWholeWhileThePointerIsOverIt) {
    const auto [x, y] = pointOn("E_mail：");
    hypertextViewHover(view_, x, y);
    EXPECT_TRUE(styleOf("E_mail：").underlined);
    EXPECT_TRUE(hypertextViewStyleAt(view_, text_.find(shell::kContactMail)).value().underlined);
    EXPECT_FALSE(styleOf(shell::kGuideSiteName).underlined);

    const auto [bodyX, bodyY] = pointOn("第一次使用");
    hypertextViewHover(view_, bodyX, bodyY);
    EXPECT_FALSE(styleOf("E_mail：").underlined);
}

TEST_F(HypertextViewTest, PointsOnALinkGiveItsAddress) {
    const auto [siteX, siteY] = pointOn("https://www.morvane.example/");
    EXPECT_EQ(hypertextViewLinkAt(view_, siteX, siteY), shell::kMakerSite);
    const auto [mailX, mailY] = pointOn("E_mail：");
    EXPECT_EQ(hypertextViewLinkAt(view_, mailX, mailY),
              std::string("mailto:") + shell::kContactMail);
    const auto [bodyX, bodyY] = pointOn("Morvane网");
    EXPECT_EQ(hypertextViewLinkAt(view_, bodyX, bodyY), "");
}

// A text too long for the box at any size wraps and scrolls, with its scroll bar in sight.
TEST_F(HypertextViewTest, TextTallerThanTheBoxScrolls) {
    std::string tall;
    for (int line = 0; line < 120; ++line) tall += "第" + std::to_string(line) + "行\r\n";
    hypertextViewSetMarkup(view_, tall);
    pumpFor(std::chrono::milliseconds(200));
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view_));
    EXPECT_GT(gtk_adjustment_get_upper(vertical), gtk_adjustment_get_page_size(vertical));
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(view_)));
    EXPECT_TRUE(
        gtk_widget_get_visible(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(view_))));
    gtk_adjustment_set_value(vertical, 100);
    hypertextViewSetMarkup(view_, "<b>short</b>");
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(gtk_adjustment_get_value(vertical), 0);
    EXPECT_EQ(hypertextViewPlainText(view_), "short");
    EXPECT_EQ(hypertextViewMarkup(view_), "<b>short</b>");
}

}  // namespace
}  // namespace km::gtk
