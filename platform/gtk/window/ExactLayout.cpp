#include "platform/gtk/window/ExactLayout.h"

#include <algorithm>
#include <vector>

namespace km::gtk {
namespace {

struct Child {
    GtkWidget* widget = nullptr;
    platform::Rect rect;
};

struct KmExactLayout {
    GtkContainer parent;
    std::vector<Child>* children;  // from the top of the stacking order down
};

struct KmExactLayoutClass {
    GtkContainerClass parentClass;
};

G_DEFINE_TYPE(KmExactLayout, km_exact_layout, GTK_TYPE_CONTAINER)

KmExactLayout* asLayout(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, km_exact_layout_get_type(), KmExactLayout);
}

Child* findChild(KmExactLayout* layout, GtkWidget* widget) {
    auto& children = *layout->children;
    auto found = std::find_if(children.begin(), children.end(),
                              [widget](const Child& child) { return child.widget == widget; });
    return found == children.end() ? nullptr : &*found;
}

// Child windows are raised from the bottom of the list up, so that the first child ends on top.
void restackChildren(KmExactLayout* layout) {
    auto& children = *layout->children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!gtk_widget_get_has_window(child->widget) || !gtk_widget_get_realized(child->widget))
            continue;
        gdk_window_raise(gtk_widget_get_window(child->widget));
    }
}

void allocateChild(const Child& child) {
    // GTK wants every allocation preceded by a size query, even one whose answer is ignored.
    GtkRequisition ignored;
    gtk_widget_get_preferred_size(child.widget, &ignored, nullptr);
    GtkAllocation allocation{child.rect.left, child.rect.top, std::max(child.rect.width, 1),
                             std::max(child.rect.height, 1)};
    gtk_widget_size_allocate(child.widget, &allocation);
}

void layoutRealize(GtkWidget* widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    gtk_widget_set_realized(widget, TRUE);

    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = allocation.x;
    attributes.y = allocation.y;
    attributes.width = allocation.width;
    attributes.height = allocation.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.visual = gtk_widget_get_visual(widget);
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
    const gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL;
    GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
    gtk_widget_set_window(widget, window);
    gtk_widget_register_window(widget, window);
}

void layoutMap(GtkWidget* widget) {
    GTK_WIDGET_CLASS(km_exact_layout_parent_class)->map(widget);
    restackChildren(asLayout(widget));
}

void layoutSizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
    gtk_widget_set_allocation(widget, allocation);
    if (gtk_widget_get_realized(widget)) {
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                               allocation->width, allocation->height);
    }
    KmExactLayout* layout = asLayout(widget);
    for (const Child& child : *layout->children) allocateChild(child);
    // Children realized since the last pass (a unit shown late) take their place in the stack.
    if (gtk_widget_get_realized(widget)) restackChildren(layout);
}

void layoutPreferredSize(GtkWidget*, gint* minimum, gint* natural) {
    // The layout is as large as its parent places it; it asks for nothing.
    *minimum = 0;
    *natural = 0;
}

gboolean layoutDraw(GtkWidget* widget, cairo_t* cairo) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_render_background(style, cairo, 0, 0, gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget));
    return GTK_WIDGET_CLASS(km_exact_layout_parent_class)->draw(widget, cairo);
}

void layoutAdd(GtkContainer* container, GtkWidget* widget) {
    exactLayoutPut(GTK_WIDGET(container), widget, {});
}

void layoutRemove(GtkContainer* container, GtkWidget* widget) {
    auto& children = *asLayout(container)->children;
    auto found = std::find_if(children.begin(), children.end(),
                              [widget](const Child& child) { return child.widget == widget; });
    if (found == children.end()) return;
    const bool wasVisible = gtk_widget_get_visible(widget);
    gtk_widget_unparent(widget);
    children.erase(found);
    if (wasVisible) gtk_widget_queue_resize(GTK_WIDGET(container));
}

void layoutForall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
    // Bottom first, so that drawing paints the top child last. A copy: the callback may remove.
    const std::vector<Child> children = *asLayout(container)->children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        callback(child->widget, data);
    }
}

GType layoutChildType(GtkContainer*) {
    return GTK_TYPE_WIDGET;
}

void layoutFinalize(GObject* object) {
    delete asLayout(object)->children;
    G_OBJECT_CLASS(km_exact_layout_parent_class)->finalize(object);
}

void km_exact_layout_class_init(KmExactLayoutClass* layoutClass) {
    G_OBJECT_CLASS(layoutClass)->finalize = layoutFinalize;
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(layoutClass);
    widgetClass->realize = layoutRealize;
    widgetClass->map = layoutMap;
    widgetClass->size_allocate = layoutSizeAllocate;
    widgetClass->get_preferred_width = layoutPreferredSize;
    widgetClass->get_preferred_height = layoutPreferredSize;
    widgetClass->draw = layoutDraw;
    GtkContainerClass* containerClass = GTK_CONTAINER_CLASS(layoutClass);
    containerClass->add = layoutAdd;
    containerClass->remove = layoutRemove;
    containerClass->forall = layoutForall;
    containerClass->child_type = layoutChildType;
    gtk_widget_class_set_css_name(widgetClass, "km-layout");
}

void km_exact_layout_init(KmExactLayout* layout) {
    layout->children = new std::vector<Child>();
    gtk_widget_set_has_window(GTK_WIDGET(layout), TRUE);
}

}  // namespace

GtkWidget* exactLayoutNew() {
    return GTK_WIDGET(g_object_new(km_exact_layout_get_type(), nullptr));
}

bool isExactLayout(GtkWidget* widget) {
    return widget != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(widget, km_exact_layout_get_type());
}

void exactLayoutPut(GtkWidget* layout, GtkWidget* child, const platform::Rect& rect) {
    if (!isExactLayout(layout) || gtk_widget_get_parent(child) != nullptr) return;
    KmExactLayout* self = asLayout(layout);
    self->children->push_back({child, rect});
    gtk_widget_set_parent(child, layout);
    if (gtk_widget_get_realized(layout)) restackChildren(self);
}

void exactLayoutMove(GtkWidget* layout, GtkWidget* child, const platform::Rect& rect) {
    if (!isExactLayout(layout)) return;
    Child* found = findChild(asLayout(layout), child);
    if (found == nullptr) return;
    found->rect = rect;
    if (gtk_widget_get_visible(child)) gtk_widget_queue_resize(layout);
}

void exactLayoutRestack(GtkWidget* layout, const std::vector<GtkWidget*>& topFirst) {
    if (!isExactLayout(layout)) return;
    KmExactLayout* self = asLayout(layout);
    std::vector<Child> ordered;
    for (GtkWidget* widget : topFirst) {
        if (const Child* child = findChild(self, widget)) ordered.push_back(*child);
    }
    for (const Child& child : *self->children) {
        if (std::find(topFirst.begin(), topFirst.end(), child.widget) == topFirst.end())
            ordered.push_back(child);
    }
    *self->children = std::move(ordered);
    if (gtk_widget_get_realized(layout)) restackChildren(self);
    gtk_widget_queue_draw(layout);
}

std::optional<platform::Rect> exactLayoutChildRect(GtkWidget* layout, GtkWidget* child) {
    if (!isExactLayout(layout)) return std::nullopt;
    const Child* found = findChild(asLayout(layout), child);
    if (found == nullptr) return std::nullopt;
    return found->rect;
}

}  // namespace km::gtk
