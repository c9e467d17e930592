#include "platform/gtk/controls/HypertextView.h"

#include <utility>
#include <vector>

#include "platform/core/HypertextMarkup.h"
#include "platform/core/TextFit.h"
#include "platform/gtk/controls/ExternalLinks.h"

namespace km::gtk {
namespace {

constexpr int kMargin = 3;       // around the text
constexpr int kFontPixels = 12;  // 9 points at 96 DPI
constexpr int kSmallestFontPixels = 8;
constexpr platform::Rgb kBodyColour{0, 0, 0};
constexpr platform::Rgb kLinkColour{0, 0, 255};
constexpr char kStateKey[] = "km-hypertext";

struct LinkSpan {
    std::size_t start = 0;  // bytes of the plain text
    std::size_t end = 0;
    int link = -1;  // index into the addresses
};

struct StyledSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    platform::Rgb colour;
    bool bold = false;
};

struct Hypertext {
    std::string markup;
    std::string text;
    std::vector<StyledSpan> styles;
    std::vector<LinkSpan> links;
    std::vector<std::string> addresses;
    int hover = -1;
    int pressed = -1;
    int height = 0;
    platform::TextFit fit{kFontPixels, kFontPixels + 2};
    bool resizePending = false;
    GtkWidget* area = nullptr;
    PangoLayout* layout = nullptr;

    ~Hypertext() {
        if (resizePending) g_idle_remove_by_data(this);
        if (layout) g_object_unref(layout);
    }
};

Hypertext* stateOf(GtkWidget* view) {
    return view ? static_cast<Hypertext*>(g_object_get_data(G_OBJECT(view), kStateKey)) : nullptr;
}

void parseInto(Hypertext& state, std::string_view markup) {
    state.markup = std::string(markup);
    state.text.clear();
    state.styles.clear();
    state.links.clear();
    state.addresses.clear();
    state.hover = state.pressed = -1;
    bool firstLine = true;
    for (const platform::MarkupLine& line : platform::parseHypertext(markup)) {
        if (!firstLine) state.text += '\n';
        firstLine = false;
        for (const platform::TextRun& run : line.runs) {
            const std::size_t start = state.text.size();
            state.text += run.text;
            const std::size_t end = state.text.size();
            state.styles.push_back({start, end, run.colour.value_or(kBodyColour), run.bold});
            if (run.link.empty()) continue;
            if (state.addresses.empty() || state.addresses.back() != run.link ||
                state.links.empty() || state.links.back().end != start) {
                state.addresses.push_back(run.link);
            }
            state.links.push_back({start, end, static_cast<int>(state.addresses.size()) - 1});
        }
    }
}

guint16 channel(std::uint8_t value) {
    return static_cast<guint16>(value * 257);
}

void insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t start, std::size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

void applyAttributes(Hypertext& state) {
    PangoAttrList* list = pango_attr_list_new();
    insert(list, pango_attr_size_new_absolute(state.fit.pixels * PANGO_SCALE), 0,
           state.text.size());
    insert(list, pango_attr_line_height_new_absolute(state.fit.lineHeight * PANGO_SCALE), 0,
           state.text.size());
    for (const StyledSpan& span : state.styles) {
        if (span.bold) insert(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD), span.start, span.end);
        const platform::Rgb& c = span.colour;
        insert(list, pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)),
               span.start, span.end);
    }
    for (const LinkSpan& span : state.links) {
        const platform::Rgb& c = kLinkColour;
        insert(list, pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)),
               span.start, span.end);
        if (span.link == state.hover) {
            insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), span.start, span.end);
        }
    }
    pango_layout_set_attributes(state.layout, list);
    pango_attr_list_unref(list);
}

void ensureLayout(Hypertext& state) {
    if (state.layout != nullptr) return;
    state.layout = gtk_widget_create_pango_layout(state.area, nullptr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(
        font,
        "SimSun,宋体,WenQuanYi Zen Hei Mono,WenQuanYi Zen Hei,WenQuanYi Zen Hei Sharp,"
        "Noto Sans CJK SC,sans-serif");
    pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
    pango_layout_set_font_description(state.layout, font);
    pango_font_description_free(font);
    pango_layout_set_wrap(state.layout, PANGO_WRAP_WORD_CHAR);
}

// What the frame shows of the text, without a scroll bar: the text's box.
platform::Size shownArea(const Hypertext& state, int areaWidth) {
    GtkWidget* viewport = gtk_widget_get_parent(state.area);
    GtkWidget* frame = gtk_widget_get_ancestor(state.area, GTK_TYPE_SCROLLED_WINDOW);
    if (viewport == nullptr || frame == nullptr) return {areaWidth, G_MAXINT / 2};
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(frame));
    const int barWidth =
        bar != nullptr && gtk_widget_get_visible(bar) ? gtk_widget_get_allocated_width(bar) : 0;
    return {gtk_widget_get_allocated_width(viewport) + barWidth,
            gtk_widget_get_allocated_height(viewport)};
}

// The lines are broken where the text breaks them: the size and spacing are the largest at which
// every line fits the width and all of them the height; only a text that fits at no size wraps,
// and scrolls.
void fitToArea(Hypertext& state, int areaWidth) {
    const platform::Size shown = shownArea(state, areaWidth);
    pango_layout_set_width(state.layout, -1);
    state.fit =
        platform::fitText({shown.width - 2 * kMargin, shown.height - 2 * kMargin}, kFontPixels,
                          kSmallestFontPixels, [&state](const platform::TextFit& fit) {
                              state.fit = fit;
                              applyAttributes(state);
                              int width = 0;
                              int height = 0;
                              pango_layout_get_pixel_size(state.layout, &width, &height);
                              return platform::Size{width, height};
                          });
}

gboolean askForHeight(gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    state.resizePending = false;
    gtk_widget_set_size_request(state.area, -1, state.height);
    return G_SOURCE_REMOVE;
}

// Lays the text out at the area's width and asks for the height it takes, so that the frame
// scrolls when it is taller than the box.
void relayout(Hypertext& state, int width) {
    ensureLayout(state);
    pango_layout_set_text(state.layout, state.text.c_str(), static_cast<int>(state.text.size()));
    fitToArea(state, width);
    applyAttributes(state);
    pango_layout_set_width(state.layout, std::max(width - 2 * kMargin, 1) * PANGO_SCALE);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(state.layout, &textWidth, &textHeight);
    state.height = textHeight + 2 * kMargin;
    // A new height asked for while GTK is allocating would be dropped: ask once it is done.
    if (state.resizePending) return;
    state.resizePending = true;
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, askForHeight, &state, nullptr);
}

int linkAt(Hypertext& state, int x, int y) {
    if (state.layout == nullptr) return -1;
    int index = 0;
    int trailing = 0;
    const bool inside = pango_layout_xy_to_index(state.layout, (x - kMargin) * PANGO_SCALE,
                                                 (y - kMargin) * PANGO_SCALE, &index, &trailing);
    if (!inside) return -1;
    for (const LinkSpan& span : state.links) {
        if (static_cast<std::size_t>(index) >= span.start &&
            static_cast<std::size_t>(index) < span.end)
            return span.link;
    }
    return -1;
}

void setHover(Hypertext& state, int link) {
    if (link == state.hover) return;
    state.hover = link;
    applyAttributes(state);
    GdkWindow* window = gtk_widget_get_window(state.area);
    if (window != nullptr) {
        GdkCursor* cursor =
            link >= 0 ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer")
                      : nullptr;
        gdk_window_set_cursor(window, cursor);
        if (cursor) g_object_unref(cursor);
    }
    gtk_widget_queue_draw(state.area);
}

gboolean onDraw(GtkWidget* area, cairo_t* cairo, gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    ensureLayout(state);
    cairo_move_to(cairo, kMargin, kMargin);
    pango_cairo_show_layout(cairo, state.layout);
    (void)area;
    return TRUE;
}

void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    const int width = std::max(allocation->width - 2 * kMargin, 1) * PANGO_SCALE;
    if (state.layout == nullptr || pango_layout_get_width(state.layout) != width) {
        relayout(state, allocation->width);
    }
}

gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    setHover(state, linkAt(state, static_cast<int>(event->x), static_cast<int>(event->y)));
    return FALSE;
}

gboolean onLeave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    setHover(*static_cast<Hypertext*>(data), -1);
    return FALSE;
}

gboolean onPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    state.pressed = linkAt(state, static_cast<int>(event->x), static_cast<int>(event->y));
    return state.pressed >= 0;
}

// A link opens when the button goes up over the same link it went down on.
gboolean onRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& state = *static_cast<Hypertext*>(data);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const int link = linkAt(state, static_cast<int>(event->x), static_cast<int>(event->y));
    const int pressed = std::exchange(state.pressed, -1);
    if (link < 0 || link != pressed) return FALSE;
    openExternalLink(state.addresses[static_cast<std::size_t>(link)]);
    return TRUE;
}

void deleteState(gpointer data) {
    delete static_cast<Hypertext*>(data);
}

}  // namespace

GtkWidget* hypertextViewNew(std::string_view markup) {
    auto* state = new Hypertext();
    parseInto(*state, markup);
    state->area = gtk_drawing_area_new();
    gtk_widget_add_events(state->area, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                           GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(state->area, "draw", G_CALLBACK(onDraw), state);
    g_signal_connect(state->area, "size-allocate", G_CALLBACK(onSizeAllocate), state);
    g_signal_connect(state->area, "motion-notify-event", G_CALLBACK(onMotion), state);
    g_signal_connect(state->area, "leave-notify-event", G_CALLBACK(onLeave), state);
    g_signal_connect(state->area, "button-press-event", G_CALLBACK(onPress), state);
    g_signal_connect(state->area, "button-release-event", G_CALLBACK(onRelease), state);

    GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame), GTK_SHADOW_IN);
    // A text that scrolls shows its scroll bar, not only while the pointer moves over it.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(frame), FALSE);
    gtk_container_add(GTK_CONTAINER(frame), state->area);
    g_object_set_data_full(G_OBJECT(frame), kStateKey, state, deleteState);
    gtk_widget_show(state->area);
    return frame;
}

void hypertextViewSetMarkup(GtkWidget* view, std::string_view markup) {
    Hypertext* state = stateOf(view);
    if (state == nullptr) return;
    parseInto(*state, markup);
    relayout(*state, gtk_widget_get_allocated_width(state->area));
    // Each text is shown from its first line.
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view));
    gtk_adjustment_set_value(vertical, 0);
    gtk_widget_queue_draw(state->area);
}

std::string hypertextViewMarkup(GtkWidget* view) {
    const Hypertext* state = stateOf(view);
    return state ? state->markup : "";
}

std::string hypertextViewPlainText(GtkWidget* view) {
    const Hypertext* state = stateOf(view);
    return state ? state->text : "";
}

std::string hypertextViewLinkAt(GtkWidget* view, int x, int y) {
    Hypertext* state = stateOf(view);
    if (state == nullptr) return {};
    const int link = linkAt(*state, x, y);
    return link < 0 ? std::string() : state->addresses[static_cast<std::size_t>(link)];
}

std::optional<HypertextStyle> hypertextViewStyleAt(GtkWidget* view, std::size_t byteOffset) {
    Hypertext* state = stateOf(view);
    if (state == nullptr || state->layout == nullptr || byteOffset >= state->text.size())
        return std::nullopt;
    HypertextStyle style{kBodyColour, false, false};
    PangoAttrIterator* it =
        pango_attr_list_get_iterator(pango_layout_get_attributes(state->layout));
    do {
        gint start = 0;
        gint end = 0;
        pango_attr_iterator_range(it, &start, &end);
        if (byteOffset < static_cast<std::size_t>(start) ||
            byteOffset >= static_cast<std::size_t>(end))
            continue;
        if (auto* colour = reinterpret_cast<PangoAttrColor*>(
                pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND))) {
            style.colour = {static_cast<std::uint8_t>(colour->color.red / 257),
                            static_cast<std::uint8_t>(colour->color.green / 257),
                            static_cast<std::uint8_t>(colour->color.blue / 257)};
        }
        if (auto* weight =
                reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT))) {
            style.bold = weight->value >= PANGO_WEIGHT_BOLD;
        }
        if (auto* underline = reinterpret_cast<PangoAttrInt*>(
                pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE))) {
            style.underlined = underline->value != PANGO_UNDERLINE_NONE;
        }
        break;
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    return style;
}

std::optional<platform::Rect> hypertextViewCharacterRect(GtkWidget* view, std::size_t byteOffset) {
    Hypertext* state = stateOf(view);
    if (state == nullptr || state->layout == nullptr || byteOffset >= state->text.size())
        return std::nullopt;
    PangoRectangle position;
    pango_layout_index_to_pos(state->layout, static_cast<int>(byteOffset), &position);
    return platform::Rect{kMargin + PANGO_PIXELS(position.x), kMargin + PANGO_PIXELS(position.y),
                          PANGO_PIXELS(position.width), PANGO_PIXELS(position.height)};
}

void hypertextViewHover(GtkWidget* view, int x, int y) {
    Hypertext* state = stateOf(view);
    if (state != nullptr) setHover(*state, linkAt(*state, x, y));
}

}  // namespace km::gtk
