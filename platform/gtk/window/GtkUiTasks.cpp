#include "platform/gtk/window/GtkUiTasks.h"

#include <glib.h>

namespace km::gtk {
namespace {

gboolean runWaiting(gpointer data) {
    auto& queue = **static_cast<std::shared_ptr<GtkUiTasks::Queue>*>(data);
    std::deque<std::function<void()>> tasks;
    {
        const std::lock_guard lock(queue.mutex);
        queue.sourceQueued = false;
        if (queue.closed) return G_SOURCE_REMOVE;
        tasks.swap(queue.tasks);
    }
    for (auto& task : tasks) task();
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkUiTasks::GtkUiTasks() : queue_(std::make_shared<Queue>()) {}

GtkUiTasks::~GtkUiTasks() {
    const std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->tasks.clear();
}

// At the default priority, with the loop's other events, rather than after them as an idle
// source would: a plan must not wait behind a page's repaints.
void GtkUiTasks::post(std::function<void()> task) {
    const std::lock_guard lock(queue_->mutex);
    if (queue_->closed) return;
    queue_->tasks.push_back(std::move(task));
    if (queue_->sourceQueued) return;
    queue_->sourceQueued = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, runWaiting, new std::shared_ptr<Queue>(queue_),
                    [](gpointer data) { delete static_cast<std::shared_ptr<Queue>*>(data); });
}

}  // namespace km::gtk
