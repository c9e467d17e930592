#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/Scheduler.h"

namespace km::platform {

// The pending tasks of a scheduler, in the order the Scheduler contract runs them: by moment,
// then by the order they were added. Every scheduler keeps its tasks here and adds only its
// clock and its way of waking up (a virtual clock, a sleeping loop, a timer thread that posts to
// a message loop).
class TimedTaskQueue {
  public:
    struct DueTask {
        MonotonicTime when;
        TimerId id;
        std::function<void()> task;
    };

    // Identifiers count up from 1 and are never reused, so a stale one cancels nothing.
    TimerId add(MonotonicTime when, std::function<void()> task);
    // Whether the task was still pending.
    bool cancel(TimerId id);

    // The earliest task, taken out of the queue if it is due at `horizon` or before. The caller
    // runs it; it may add or cancel tasks meanwhile.
    std::optional<DueTask> takeDue(MonotonicTime horizon);
    std::optional<MonotonicTime> nextDue() const;

    bool empty() const { return tasks_.empty(); }
    std::size_t size() const { return tasks_.size(); }
    void clear();

  private:
    using Key = std::pair<MonotonicTime, TimerId>;

    std::map<Key, std::function<void()>> tasks_;
    std::unordered_map<TimerId, MonotonicTime> moments_;
    TimerId lastId_ = 0;
};

}  // namespace km::platform
