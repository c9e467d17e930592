#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/UiTasks.h"

namespace km::gtk {

// Tasks for the GLib main loop of the user-interface thread, from any thread: one idle source
// at a time carries whatever is waiting. A source still queued when this object goes finds the
// queue closed and runs nothing.
class GtkUiTasks final : public platform::UiTasks {
  public:
    GtkUiTasks();
    ~GtkUiTasks() override;
    GtkUiTasks(const GtkUiTasks&) = delete;
    GtkUiTasks& operator=(const GtkUiTasks&) = delete;

    void post(std::function<void()> task) override;

    struct Queue {
        std::mutex mutex;
        std::deque<std::function<void()>> tasks;
        bool sourceQueued = false;
        bool closed = false;
    };

  private:
    std::shared_ptr<Queue> queue_;
};

}  // namespace km::gtk
