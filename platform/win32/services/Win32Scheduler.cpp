#include "platform/win32/services/Win32Scheduler.h"

#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KeymapperSchedulerWindow";
constexpr UINT kRunDueMessage = WM_APP + 40;

}  // namespace

Win32Scheduler::Win32Scheduler() {
    registerWindowClass(
        {.name = kWindowClass, .procedure = windowProcedure<Win32Scheduler>, .cursor = nullptr});
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (window_ != nullptr && timer_.get() != nullptr && stop_ != nullptr)
        worker_ = std::thread([this] { waitForDeadlines(); });
}

Win32Scheduler::~Win32Scheduler() {
    if (worker_.joinable()) {
        SetEvent(stop_);
        worker_.join();
    }
    if (window_ != nullptr) DestroyWindow(window_);
    if (stop_ != nullptr) CloseHandle(stop_);
}

platform::MonotonicTime Win32Scheduler::now() const {
    return performanceNow();
}

platform::TimerId Win32Scheduler::callAt(platform::MonotonicTime when, std::function<void()> task) {
    // A task added later than another at the same moment runs after it, so only an earlier
    // moment makes a new earliest task.
    const auto earliest = tasks_.nextDue();
    const platform::TimerId id = tasks_.add(when, std::move(task));
    if (!earliest || when < *earliest) armTimer();
    return id;
}

void Win32Scheduler::cancel(platform::TimerId id) {
    tasks_.cancel(id);
}

Win32Scheduler* Win32Scheduler::attachTo(HWND window, const CREATESTRUCTW& create) {
    auto* self = static_cast<Win32Scheduler*>(create.lpCreateParams);
    self->window_ = window;
    return self;
}

LRESULT Win32Scheduler::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunDueMessage) {
        runDueTasks();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Runs what is due as of entry, earliest first. A task may schedule, cancel or open a nested
// message loop (which comes back here), so nothing is held across the call but a copy.
void Win32Scheduler::runDueTasks() {
    duePostPending_ = false;
    const platform::MonotonicTime horizon = now();
    while (auto due = tasks_.takeDue(horizon)) due->task();
    armTimer();
}

void Win32Scheduler::armTimer() {
    if (tasks_.empty() || timer_.get() == nullptr) return;
    const platform::MonotonicTime wait = *tasks_.nextDue() - now();
    if (wait.count() <= 0) {
        if (!duePostPending_) duePostPending_ = PostMessageW(window_, kRunDueMessage, 0, 0) != 0;
        return;
    }
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -((wait.count() + 99) / 100);  // relative, in 100 ns steps, rounded up
    SetWaitableTimer(timer_.get(), &dueTime, 0, nullptr, nullptr, FALSE);
}

void Win32Scheduler::waitForDeadlines() {
    const HANDLE handles[] = {stop_, timer_.get()};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        PostMessageW(window_, kRunDueMessage, 0, 0);
}

}  // namespace km::win32
