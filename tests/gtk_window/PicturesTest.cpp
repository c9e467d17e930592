// The pictures and the icon come drawn for the screen's scale, not blown up from one size.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/window/Pictures.h"

namespace km::gtk {
namespace {

// How many 2x2 blocks of the pixels are not one colour: none for a picture enlarged pixel by
// pixel, few for a smoothed enlargement of a small one.
double shareOfDetailedBlocks(GdkPixbuf* pixels) {
    const int width = gdk_pixbuf_get_width(pixels);
    const int height = gdk_pixbuf_get_height(pixels);
    const int stride = gdk_pixbuf_get_rowstride(pixels);
    const int channels = gdk_pixbuf_get_n_channels(pixels);
    const guchar* data = gdk_pixbuf_read_pixels(pixels);
    auto at = [&](int x, int y) {
        const guchar* p = data + y * stride + x * channels;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    int detailed = 0;
    int blocks = 0;
    for (int y = 0; y + 1 < height; y += 2) {
        for (int x = 0; x + 1 < width; x += 2) {
            ++blocks;
            const int first = at(x, y);
            if (at(x + 1, y) != first || at(x, y + 1) != first || at(x + 1, y + 1) != first)
                ++detailed;
        }
    }
    return blocks ? static_cast<double>(detailed) / blocks : 0;
}

struct PictureCase {
    const char* name;
    int width;
    int height;
};

class ScaledPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ScaledPicture, AtScaleTwoComesDrawnAtTwiceTheSizeAndShowsAtItsOwnSize) {
    const PictureCase& c = GetParam();
    const Picture single = loadPicture(c.name, 1);
    ASSERT_NE(single.pixels, nullptr);
    EXPECT_EQ(single.scale, 1);
    EXPECT_EQ(gdk_pixbuf_get_width(single.pixels), c.width);
    EXPECT_EQ(gdk_pixbuf_get_height(single.pixels), c.height);

    const Picture doubled = loadPicture(c.name, 2);
    ASSERT_NE(doubled.pixels, nullptr);
    EXPECT_EQ(doubled.scale, 2);
    EXPECT_EQ(gdk_pixbuf_get_width(doubled.pixels), 2 * c.width);
    EXPECT_EQ(gdk_pixbuf_get_height(doubled.pixels), 2 * c.height);
    // Drawn anew, not the single one enlarged pixel by pixel.
    EXPECT_GT(shareOfDetailedBlocks(doubled.pixels), 0.02) << c.name;

    // On a screen scaled by two it fills its units with all its pixels, unscaled.
    cairo_surface_t* surface = pictureSurface(doubled, c.width, c.height, 2);
    ASSERT_NE(surface, nullptr);
    double xScale = 0;
    double yScale = 0;
    cairo_surface_get_device_scale(surface, &xScale, &yScale);
    EXPECT_EQ(xScale, 2);
    EXPECT_EQ(yScale, 2);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 2 * c.width);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 2 * c.height);
    cairo_surface_destroy(surface);
    g_object_unref(single.pixels);
    g_object_unref(doubled.pixels);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScaledPicture,
                         testing::Values(PictureCase{"tab", 18, 51},
                                         PictureCase{"Picture1", 120, 120},
                                         PictureCase{"picture2", 73, 140}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AppIcon, ComesAtTheSizeAskedForFromTheNearestLargerDrawing) {
    for (int size : {16, 24, 32, 48, 64, 100, 128, 256, 300}) {
        GdkPixbuf* icon = loadAppIcon(size);
        ASSERT_NE(icon, nullptr) << size;
        EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
        EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon)) << size;
        g_object_unref(icon);
    }
    // The window tables' "app" at scale two is the 64-pixel drawing.
    const Picture app = loadPicture("app", 2);
    ASSERT_NE(app.pixels, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(app.pixels), 64);
    EXPECT_EQ(app.scale, 2);
    EXPECT_GT(shareOfDetailedBlocks(app.pixels), 0.02);
    g_object_unref(app.pixels);
}

TEST(Pictures, UnknownNamesGiveNothing) {
    EXPECT_EQ(loadPicture("picture3", 1).pixels, nullptr);
    EXPECT_EQ(loadPicture("picture3", 2).pixels, nullptr);
}

}  // namespace
}  // namespace km::gtk
