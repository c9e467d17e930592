#include <gtest/gtest.h>

#include "platform/gtk/testing/GtkTestSupport.h"
#include "platform/gtk/window/ExactLayout.h"
#include "platform/gtk/window/UnitStyle.h"

namespace km::gtk {
namespace {

using platform::Rect;
using testing::pumpFor;
using testing::pumpUntil;

constexpr int kLeft = 40;
constexpr int kTop = 30;

struct Colour {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};

// A unit as the builder makes it: a box with a window of its own, painted in one colour.
GtkWidget* colouredBox(const char* css) {
    GtkWidget* box = gtk_event_box_new();
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(box), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    return box;
}
GtkWidget* redBox() {
    return colouredBox("* { background: #ff0000; }");
}
GtkWidget* blueBox() {
    return colouredBox("* { background: #0000ff; }");
}

Colour pixelAt(GtkWidget* window, int x, int y) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), x, y, 1, 1);
    if (pixbuf == nullptr) return {-1, -1, -1};
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    Colour colour{p[0], p[1], p[2]};
    g_object_unref(pixbuf);
    return colour;
}

class ExactLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = testing::testWindow(kLeft, kTop, 300, 200);
        layout_ = exactLayoutNew();
        gtk_container_add(GTK_CONTAINER(window_), layout_);
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    void showAndSettle() {
        gtk_widget_show_all(window_);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(layout_); }));
        pumpFor(std::chrono::milliseconds(300));
    }

    static Rect allocationOf(GtkWidget* widget) {
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        return {a.x, a.y, a.width, a.height};
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* layout_ = nullptr;
};

TEST_F(ExactLayoutTest, ChildGetsItsRectangleEvenWhenItWantsMore) {
    installUnitResetCss();
    GtkWidget* button = gtk_button_new_with_label("a caption far wider than its unit");
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "km-unit");
    exactLayoutPut(layout_, button, {5, 9, 20, 10});
    showAndSettle();
    EXPECT_EQ(allocationOf(button), (Rect{5, 9, 20, 10}));
}

TEST_F(ExactLayoutTest, MovedChildTakesItsNewRectangle) {
    GtkWidget* box = redBox();
    exactLayoutPut(layout_, box, {0, 0, 10, 10});
    showAndSettle();
    exactLayoutMove(layout_, box, {-20, -18, 120, 80});
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(allocationOf(box), (Rect{-20, -18, 120, 80}));
    EXPECT_EQ(exactLayoutChildRect(layout_, box), (Rect{-20, -18, 120, 80}));
}

TEST_F(ExactLayoutTest, PaneAtANegativeOffsetShowsOnlyInsideItsContainer) {
    GtkWidget* group = exactLayoutNew();
    exactLayoutPut(layout_, group, {100, 50, 60, 40});
    exactLayoutPut(group, redBox(), {-20, -18, 200, 100});
    showAndSettle();
    EXPECT_EQ(pixelAt(window_, 101, 51), kRed);
    EXPECT_EQ(pixelAt(window_, 159, 89), kRed);
    // The pane reaches out to 80..280 and 32..132, but its container cuts it off.
    EXPECT_NE(pixelAt(window_, 99, 60), kRed);
    EXPECT_NE(pixelAt(window_, 120, 49), kRed);
    EXPECT_NE(pixelAt(window_, 161, 60), kRed);
    EXPECT_NE(pixelAt(window_, 120, 91), kRed);
}

TEST_F(ExactLayoutTest, ChildPutFirstLiesOnTop) {
    exactLayoutPut(layout_, redBox(), {10, 10, 50, 50});
    exactLayoutPut(layout_, blueBox(), {30, 30, 50, 50});
    showAndSettle();
    EXPECT_EQ(pixelAt(window_, 40, 40), kRed);
    EXPECT_EQ(pixelAt(window_, 70, 70), kBlue);
}

TEST_F(ExactLayoutTest, ChildShownLateStillLiesBeneathTheOnesPutBeforeIt) {
    exactLayoutPut(layout_, redBox(), {10, 10, 50, 50});
    GtkWidget* late = blueBox();
    exactLayoutPut(layout_, late, {30, 30, 50, 50});
    gtk_widget_set_no_show_all(late, TRUE);
    showAndSettle();
    gtk_widget_show(late);
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(pixelAt(window_, 40, 40), kRed);
    EXPECT_EQ(pixelAt(window_, 70, 70), kBlue);
}

}  // namespace
}  // namespace km::gtk
