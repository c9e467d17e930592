#include "platform/win32/services/InputThreadScheduler.h"

#include <algorithm>

#include "platform/core/WakeAhead.h"

namespace km::win32 {
namespace {

constexpr platform::WakeAhead kWakeAhead = platform::kWaitableTimerWakeAhead;

}  // namespace

platform::MonotonicTime InputThreadScheduler::now() const {
    return performanceNow();
}

platform::TimerId InputThreadScheduler::callAt(platform::MonotonicTime when,
                                               std::function<void()> task) {
    const auto earliest = tasks_.nextDue();
    const platform::TimerId id = tasks_.add(when, std::move(task));
    if (!earliest || when < *earliest) arm();
    return id;
}

void InputThreadScheduler::cancel(platform::TimerId id) {
    tasks_.cancel(id);
}

// Runs what is due, earliest first; a task may schedule or cancel others. The last stretch
// before a task is waited out here, looking at the thread's sent messages meanwhile so that a
// press (the hook's call) still gets its answer at once.
void InputThreadScheduler::runDueTasks() {
    for (;;) {
        const auto next = tasks_.nextDue();
        if (!next || !kWakeAhead.isNear(*next, now())) break;
        MSG message;
        while (now() < *next)
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const platform::MonotonicTime horizon = now();
        while (auto due = tasks_.takeDue(horizon)) due->task();
    }
    arm();
}

// A moment already past signals the timer at once, so the loop wakes and runs it.
void InputThreadScheduler::arm() {
    if (timer_.get() == nullptr) return;
    const auto next = tasks_.nextDue();
    if (!next) {
        CancelWaitableTimer(timer_.get());
        return;
    }
    const long long wait = std::max<long long>(0, (kWakeAhead.wakeFor(*next) - now()).count());
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -((wait + 99) / 100);  // relative, in 100 ns steps, rounded up
    if (dueTime.QuadPart == 0) dueTime.QuadPart = -1;
    SetWaitableTimer(timer_.get(), &dueTime, 0, nullptr, nullptr, FALSE);
}

}  // namespace km::win32
