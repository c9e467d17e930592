#include "platform/gtk/controls/DrawingView.h"

#include <pango/pangocairo.h>

namespace km::gtk {
namespace {

constexpr char kDrawingKey[] = "km-drawing";

void setColour(cairo_t* cr, platform::Rgb colour) {
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

// A line of odd width lies on the middle of its pixels, so that 1 pixel stays 1 pixel sharp.
void strokeLine(cairo_t* cr, const platform::DrawnLine& line) {
    const double half = line.width % 2 == 1 ? 0.5 : 0.0;
    const bool vertical = line.x1 == line.x2;
    const bool horizontal = line.y1 == line.y2;
    cairo_move_to(cr, line.x1 + (vertical ? half : 0), line.y1 + (horizontal ? half : 0));
    cairo_line_to(cr, line.x2 + (vertical ? half : 0), line.y2 + (horizontal ? half : 0));
    cairo_set_line_width(cr, line.width);
    setColour(cr, line.color);
    cairo_stroke(cr);
}

void showText(cairo_t* cr, const platform::DrawnText& text) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, text.pixelHeight * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.text.c_str(), -1);
    setColour(cr, text.color);
    cairo_move_to(cr, text.left, text.top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

gboolean onDraw(GtkWidget* view, cairo_t* cr, gpointer) {
    const auto* drawing =
        static_cast<const platform::Drawing*>(g_object_get_data(G_OBJECT(view), kDrawingKey));
    if (drawing == nullptr) return FALSE;
    setColour(cr, drawing->background);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const platform::DrawnRect& rect : drawing->rects) {
        setColour(cr, rect.fill);
        cairo_rectangle(cr, rect.rect.left, rect.rect.top, rect.rect.width, rect.rect.height);
        cairo_fill(cr);
    }
    for (const platform::DrawnLine& line : drawing->lines) strokeLine(cr, line);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const platform::DrawnText& text : drawing->texts) showText(cr, text);
    return TRUE;
}

}  // namespace

GtkWidget* drawingViewNew() {
    GtkWidget* view = gtk_drawing_area_new();
    g_object_set_data_full(G_OBJECT(view), kDrawingKey, new platform::Drawing,
                           [](gpointer data) { delete static_cast<platform::Drawing*>(data); });
    g_signal_connect(view, "draw", G_CALLBACK(onDraw), nullptr);
    return view;
}

void drawingViewSet(GtkWidget* view, const platform::Drawing& drawing) {
    auto* kept = static_cast<platform::Drawing*>(g_object_get_data(G_OBJECT(view), kDrawingKey));
    if (kept == nullptr) return;
    *kept = drawing;
    gtk_widget_queue_draw(view);
}

}  // namespace km::gtk
