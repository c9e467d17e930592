#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gtk/controls/DrawingView.h"
#include "platform/gtk/testing/GtkTestSupport.h"
#include "timeline/TimelineDrawing.h"

namespace km::gtk {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

constexpr platform::Size kBox{474, 234};

// A jump kick as the page received it, the player's A meanwhile, the last C with no key-up.
timeline::TimelineView jumpKick() {
    timeline::TimelineView view;
    view.hasCombination = true;
    view.rows = {{0x58, {0}, {{1, 11, true}}},
                 {0x43, {50, 350}, {{58, 68, true}, {351, std::nullopt, true}}},
                 {0x41, {}, {{100, 200, false}}}};
    view.lines = {{1, 0x58, 0, 1, true}, {2, 0x43, 50, 58, true}, {3, 0x43, 350, 351, false}};
    return view;
}

struct ColourRun {
    int left = -1;
    int right = -1;  // one past the last pixel
};

// The box painted as GTK paints it at this scale, into an image of its own.
class Painted {
  public:
    Painted(GtkWidget* view, int scale)
        : scale_(scale),
          surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBox.width * scale,
                                              kBox.height * scale)) {
        cairo_surface_set_device_scale(surface_, scale, scale);
        cairo_t* cr = cairo_create(surface_);
        gtk_widget_draw(view, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Painted() { cairo_surface_destroy(surface_); }
    Painted(const Painted&) = delete;
    Painted& operator=(const Painted&) = delete;

    platform::Rgb at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)};
    }
    // The runs of pixels of this colour along the row of image pixels y.
    std::vector<ColourRun> runs(int y, platform::Rgb colour) const {
        std::vector<ColourRun> found;
        for (int x = 0; x < kBox.width * scale_; ++x) {
            if (!(at(x, y) == colour)) continue;
            if (found.empty() || found.back().right != x) found.push_back({x, x});
            found.back().right = x + 1;
        }
        return found;
    }

  private:
    int scale_;
    cairo_surface_t* surface_;
};

class DrawingViewTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        window_ = testing::testWindow(20, 20, kBox.width, kBox.height);
        view_ = drawingViewNew();
        gtk_widget_set_size_request(view_, kBox.width, kBox.height);
        gtk_container_add(GTK_CONTAINER(window_), view_);
        gtk_widget_show_all(window_);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(view_); }));
        pumpFor(std::chrono::milliseconds(100));
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
};

// Each bar of the picture lies in the painted image where the drawing puts it, times the scale,
// in its row and its colour: the player's grey, ours blue, the open one light.
TEST_P(DrawingViewTest, BarsArePaintedWhereTheDrawingPutsThemAtEachScale) {
    const int scale = GetParam();
    const platform::Drawing drawing = timeline::drawTimeline(jumpKick(), kBox);
    drawingViewSet(view_, drawing);
    const Painted painted(view_, scale);
    int checked = 0;
    for (const platform::DrawnRect& bar : drawing.rects) {
        SCOPED_TRACE(bar.rect.left);
        const int middle = (bar.rect.top + bar.rect.height / 2) * scale;
        const std::vector<ColourRun> runs = painted.runs(middle, bar.fill);
        const bool found = std::any_of(runs.begin(), runs.end(), [&](const ColourRun& run) {
            return run.left == bar.rect.left * scale &&
                   run.right >= (bar.rect.left + bar.rect.width) * scale - 1;
        });
        EXPECT_TRUE(found) << "bar from " << bar.rect.left << " wide " << bar.rect.width;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
    EXPECT_TRUE(painted.at(2 * scale, 2 * scale) == drawing.background);
}

INSTANTIATE_TEST_SUITE_P(Scales, DrawingViewTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace km::gtk
