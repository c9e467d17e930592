#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/UiTasks.h"

namespace km::fake {

// Tasks for the user-interface thread wait here until the test runs them, as a message loop
// would: what the input thread posted is not on the windows before runPosted().
class FakeUiTasks final : public platform::UiTasks {
  public:
    void post(std::function<void()> task) override {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Runs what is waiting, and what those tasks post, in order.
    void runPosted() {
        while (auto task = take()) task();
    }
    std::size_t waiting() const {
        const std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    std::function<void()> take() {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return nullptr;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        return task;
    }

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace km::fake
