#include "platform/gtk/window/GtkUnits.h"

#include <algorithm>

#include "platform/core/Placement.h"
#include "platform/core/TextFit.h"
#include "platform/gtk/controls/DrawingView.h"
#include "platform/gtk/controls/HotkeyEntry.h"
#include "platform/gtk/controls/HypertextView.h"
#include "platform/gtk/controls/WebPane.h"
#include "platform/gtk/window/ExactLayout.h"
#include "platform/gtk/window/Pictures.h"

namespace km::gtk {
namespace {

using platform::UnitKind;

constexpr char kCaptionKey[] = "km-caption";
constexpr int kSmallestFontPixels = 7;

void keepCaption(GtkWidget* widget, std::string_view caption) {
    g_object_set_data_full(G_OBJECT(widget), kCaptionKey, g_strndup(caption.data(), caption.size()),
                           g_free);
}

std::string keptCaption(GtkWidget* widget) {
    const auto* caption =
        static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kCaptionKey));
    return caption ? caption : "";
}

// A sign label draws its sign as strokes over the whole label, in the label's colour, instead
// of a glyph too small to read.
gboolean drawSign(GtkWidget* widget, cairo_t* cairo, gpointer) {
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(widget),
                                gtk_widget_get_state_flags(widget), &colour);
    gdk_cairo_set_source_rgba(cairo, &colour);
    const platform::Size size{gtk_widget_get_allocated_width(widget),
                              gtk_widget_get_allocated_height(widget)};
    for (const platform::Rect& stroke :
         platform::signStrokes(gtk_label_get_text(GTK_LABEL(widget)), size)) {
        cairo_rectangle(cairo, stroke.left, stroke.top, stroke.width, stroke.height);
    }
    cairo_fill(cairo);
    return TRUE;
}

GtkWidget* label(const platform::UnitSpec& spec) {
    GtkWidget* text = gtk_label_new(spec.caption.c_str());
    if (spec.drawnSign) g_signal_connect(text, "draw", G_CALLBACK(drawSign), nullptr);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_label_set_yalign(GTK_LABEL(text), 0);
    gtk_label_set_line_wrap(GTK_LABEL(text), spec.wrap);
    if (spec.wrap) gtk_label_set_line_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
    return text;
}

GtkWidget* pictureOrCaption(const platform::UnitSpec& spec, int width, int height) {
    const int scale = screenScale();
    const Picture picture = loadPicture(spec.caption, scale);
    if (picture.pixels == nullptr) return gtk_label_new(spec.caption.c_str());
    // Shown from the top left corner, shrunk with its proportions kept where the box is smaller;
    // on a scaled screen from the picture drawn at that scale, so that it is not a blown-up one.
    const platform::Rect place =
        platform::fittedPicture({gdk_pixbuf_get_width(picture.pixels) / picture.scale,
                                 gdk_pixbuf_get_height(picture.pixels) / picture.scale},
                                {width, height});
    cairo_surface_t* surface = pictureSurface(picture, place.width, place.height, scale);
    GtkWidget* image =
        surface ? gtk_image_new_from_surface(surface) : gtk_image_new_from_pixbuf(picture.pixels);
    gtk_widget_set_halign(image, GTK_ALIGN_START);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    if (surface) cairo_surface_destroy(surface);
    g_object_unref(picture.pixels);
    return image;
}

GtkWidget* button(const platform::UnitSpec& spec) {
    GtkWidget* made = gtk_button_new();
    if (spec.kind == UnitKind::ImageButton) {
        gtk_container_add(GTK_CONTAINER(made), pictureOrCaption(spec, std::max(spec.rect.width, 1),
                                                                std::max(spec.rect.height, 1)));
    } else {
        gtk_button_set_label(GTK_BUTTON(made), spec.caption.c_str());
    }
    if (spec.kind != UnitKind::Button) {
        gtk_button_set_relief(GTK_BUTTON(made), GTK_RELIEF_NONE);
        gtk_style_context_add_class(gtk_widget_get_style_context(made), "km-flat");
    }
    gtk_widget_set_focus_on_click(made, FALSE);
    return made;
}

// A group box paints its frame and caption over its own area, as a Windows group box does; the
// units inside it are placed from its outer corner.
gboolean drawGroupFrame(GtkWidget* group, cairo_t* cairo, gpointer) {
    const std::string caption = keptCaption(group);
    PangoLayout* text = gtk_widget_create_pango_layout(group, caption.c_str());
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(text, &textWidth, &textHeight);
    const double width = gtk_widget_get_allocated_width(group);
    const double height = gtk_widget_get_allocated_height(group);
    const double line = textHeight / 2 + 0.5;
    cairo_set_source_rgb(cairo, 0.63, 0.63, 0.63);
    cairo_set_line_width(cairo, 1);
    cairo_move_to(cairo, caption.empty() ? 0.5 : 6.0, line);
    cairo_line_to(cairo, 0.5, line);
    cairo_line_to(cairo, 0.5, height - 0.5);
    cairo_line_to(cairo, width - 0.5, height - 0.5);
    cairo_line_to(cairo, width - 0.5, line);
    cairo_line_to(cairo, caption.empty() ? 0.5 : 10.0 + textWidth, line);
    cairo_stroke(cairo);
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(group),
                                gtk_widget_get_state_flags(group), &colour);
    gdk_cairo_set_source_rgba(cairo, &colour);
    cairo_move_to(cairo, 8, 0);
    pango_cairo_show_layout(cairo, text);
    g_object_unref(text);
    return FALSE;
}

GtkWidget* statusBar(const platform::UnitSpec& spec) {
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    for (const platform::StatusPart& part : spec.statusParts) {
        GtkWidget* text = gtk_label_new(part.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(text), 0);
        gtk_label_set_ellipsize(GTK_LABEL(text), PANGO_ELLIPSIZE_NONE);
        gtk_widget_set_size_request(text, part.width, -1);
        gtk_box_pack_start(GTK_BOX(bar), text, FALSE, FALSE, 0);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "km-status");
    return bar;
}

GtkWidget* slider(const platform::UnitSpec& spec) {
    const double low = spec.rangeMin;
    const double high = std::max(spec.rangeMax, spec.rangeMin);
    GtkWidget* made =
        gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, low, high > low ? high : low + 1, 1);
    gtk_scale_set_draw_value(GTK_SCALE(made), FALSE);
    gtk_range_set_value(GTK_RANGE(made), std::clamp(spec.position, spec.rangeMin, spec.rangeMax));
    return made;
}

GtkWidget* control(const platform::UnitSpec& spec, GtkWidget*& children) {
    switch (spec.kind) {
        case UnitKind::Label:
            return label(spec);
        case UnitKind::Button:
        case UnitKind::FlatButton:
        case UnitKind::ImageButton:
            return button(spec);
        case UnitKind::GroupBox:
            children = exactLayoutNew();
            g_signal_connect_after(children, "draw", G_CALLBACK(drawGroupFrame), nullptr);
            return children;
        case UnitKind::CaptionlessGroup:
            children = exactLayoutNew();
            return children;
        case UnitKind::EditBox: {
            GtkWidget* entry = gtk_entry_new();
            gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
            gtk_entry_set_text(GTK_ENTRY(entry), spec.caption.c_str());
            return entry;
        }
        case UnitKind::HotkeyBox:
            return hotkeyEntryNew();
        case UnitKind::PictureBox:
            return pictureOrCaption(spec, std::max(spec.rect.width, 1),
                                    std::max(spec.rect.height, 1));
        case UnitKind::Slider:
            return slider(spec);
        case UnitKind::StatusBar:
            return statusBar(spec);
        case UnitKind::BrowserPane:
            return webPaneNew(spec.caption);
        case UnitKind::HypertextBox:
            return hypertextViewNew(spec.caption);
        case UnitKind::DrawingBox:
            return drawingViewNew();
    }
    return gtk_label_new("");
}

GtkWidget* statusPart(const UnitWidgets& statusBar, int part) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(statusBar.control));
    GList* item = part >= 0 ? g_list_nth(parts, static_cast<guint>(part)) : nullptr;
    GtkWidget* found = item ? GTK_WIDGET(item->data) : nullptr;
    g_list_free(parts);
    return found;
}

// Labels may lie on a picture as its children (classic's "点我进…"): the picture box is then a
// layout whose bottom is the picture, and they are drawn over it.
GtkWidget* pictureLayout(const platform::UnitSpec& spec, GtkWidget* picture) {
    GtkWidget* layout = exactLayoutNew();
    exactLayoutPut(layout, picture,
                   {0, 0, std::max(spec.rect.width, 1), std::max(spec.rect.height, 1)});
    gtk_style_context_add_class(gtk_widget_get_style_context(layout), "km-picture");
    return layout;
}

}  // namespace

UnitWidgets createUnitWidgets(const platform::UnitSpec& spec, const std::string& cssName) {
    UnitWidgets unit;
    unit.control = control(spec, unit.children);
    GtkWidget* inside = unit.control;
    if (spec.kind == UnitKind::PictureBox)
        inside = unit.children = pictureLayout(spec, unit.control);
    unit.placed = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(unit.placed), TRUE);
    gtk_widget_add_events(unit.placed, GDK_BUTTON_PRESS_MASK);
    gtk_widget_set_name(unit.placed, cssName.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(unit.placed), "km-unit");
    gtk_container_add(GTK_CONTAINER(unit.placed), inside);
    keepCaption(unit.placed, spec.caption);
    if (unit.children) keepCaption(unit.children, spec.caption);
    if (spec.kind == UnitKind::HotkeyBox) hotkeyEntrySetValue(unit.control, 0);
    gtk_widget_set_sensitive(unit.control, spec.enabled);
    gtk_widget_show_all(inside);
    gtk_widget_set_no_show_all(unit.placed, TRUE);
    gtk_widget_set_visible(unit.placed, spec.visible);
    return unit;
}

void setUnitWidgetText(const UnitWidgets& unit, UnitKind kind, std::string_view text) {
    const std::string terminated(text);
    keepCaption(unit.placed, text);
    switch (kind) {
        case UnitKind::Label:
            gtk_label_set_text(GTK_LABEL(unit.control), terminated.c_str());
            return;
        case UnitKind::Button:
        case UnitKind::FlatButton:
            gtk_button_set_label(GTK_BUTTON(unit.control), terminated.c_str());
            return;
        case UnitKind::GroupBox:
            keepCaption(unit.children, text);
            gtk_widget_queue_draw(unit.children);
            return;
        case UnitKind::EditBox:
            gtk_entry_set_text(GTK_ENTRY(unit.control), terminated.c_str());
            return;
        case UnitKind::BrowserPane:
            webPaneNavigate(unit.control, text);
            return;
        case UnitKind::HypertextBox:
            hypertextViewSetMarkup(unit.control, text);
            return;
        case UnitKind::StatusBar:
            setStatusPartText(unit, 0, text);
            return;
        case UnitKind::HotkeyBox:  // shows its key, whatever text it is given
        case UnitKind::DrawingBox:
        case UnitKind::ImageButton:
        case UnitKind::CaptionlessGroup:
        case UnitKind::PictureBox:
        case UnitKind::Slider:
            return;
    }
}

std::string unitWidgetText(const UnitWidgets& unit, UnitKind kind) {
    switch (kind) {
        case UnitKind::Label:
            return gtk_label_get_text(GTK_LABEL(unit.control));
        case UnitKind::Button:
        case UnitKind::FlatButton: {
            const gchar* caption = gtk_button_get_label(GTK_BUTTON(unit.control));
            return caption ? caption : "";
        }
        case UnitKind::EditBox:
        case UnitKind::HotkeyBox:
            return gtk_entry_get_text(GTK_ENTRY(unit.control));
        case UnitKind::BrowserPane:
            return webPaneAddress(unit.control);
        case UnitKind::HypertextBox:
            return hypertextViewMarkup(unit.control);
        case UnitKind::StatusBar:
            return statusPartText(unit, 0);
        case UnitKind::PictureBox:  // a picture shows no text
            return "";
        case UnitKind::GroupBox:
        case UnitKind::ImageButton:
        case UnitKind::CaptionlessGroup:
        case UnitKind::Slider:
        case UnitKind::DrawingBox:
            return keptCaption(unit.placed);
    }
    return "";
}

void setStatusPartText(const UnitWidgets& statusBar, int part, std::string_view text) {
    GtkWidget* field = statusPart(statusBar, part);
    if (field == nullptr) return;
    const std::string terminated(text);
    gtk_label_set_text(GTK_LABEL(field), terminated.c_str());
}

std::string statusPartText(const UnitWidgets& statusBar, int part) {
    GtkWidget* field = statusPart(statusBar, part);
    return field ? gtk_label_get_text(GTK_LABEL(field)) : "";
}

namespace {

PangoAttrList* fitAttributes(const platform::TextFit& fit) {
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_size_new_absolute(fit.pixels * PANGO_SCALE));
    pango_attr_list_insert(list, pango_attr_line_height_new_absolute(fit.lineHeight * PANGO_SCALE));
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    return list;
}

}  // namespace

void fitLabelText(GtkWidget* label, const platform::Size& box, int nominalPixels, bool wrap) {
    if (!GTK_IS_LABEL(label)) return;
    PangoLayout* layout =
        gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label)));
    if (wrap) {
        pango_layout_set_width(layout, std::max(box.width, 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    const platform::TextFit fit = platform::fitText(
        box, nominalPixels, kSmallestFontPixels, [layout](const platform::TextFit& at) {
            PangoAttrList* attributes = fitAttributes(at);
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            return platform::Size{width, height};
        });
    g_object_unref(layout);
    PangoAttrList* attributes = fitAttributes(fit);
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
}

bool isClickable(UnitKind kind) {
    return kind == UnitKind::Button || kind == UnitKind::FlatButton ||
           kind == UnitKind::ImageButton;
}

}  // namespace km::gtk
