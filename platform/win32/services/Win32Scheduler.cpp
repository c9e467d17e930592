#include "platform/win32/services/Win32Scheduler.h"

#include <mmsystem.h>

#include "platform/win32/window/Win32WindowClass.h"

namespace km::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KeymapperSchedulerWindow";
constexpr UINT kRunDueMessage = WM_APP + 40;
// From Windows 10 1803 on; MinGW's headers do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// Older systems lack the high-resolution flag; there the whole system's timer is raised to 1 ms
// for our lifetime, which ordinary waitable timers then follow.
HANDLE createPreciseTimer(bool& raisedTimerResolution) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (timer != nullptr) return timer;
    raisedTimerResolution = timeBeginPeriod(1) == TIMERR_NOERROR;
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

}  // namespace

Win32Scheduler::Win32Scheduler() {
    QueryPerformanceFrequency(&frequency_);
    registerWindowClass(
        {.name = kWindowClass, .procedure = windowProcedure<Win32Scheduler>, .cursor = nullptr});
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    timer_ = createPreciseTimer(raisedTimerResolution_);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (window_ != nullptr && timer_ != nullptr && stop_ != nullptr)
        worker_ = std::thread([this] { waitForDeadlines(); });
}

Win32Scheduler::~Win32Scheduler() {
    if (worker_.joinable()) {
        SetEvent(stop_);
        worker_.join();
    }
    if (window_ != nullptr) DestroyWindow(window_);
    if (timer_ != nullptr) CloseHandle(timer_);
    if (stop_ != nullptr) CloseHandle(stop_);
    if (raisedTimerResolution_) timeEndPeriod(1);
}

platform::MonotonicTime Win32Scheduler::now() const {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so that the product cannot overflow.
    const long long seconds = counter.QuadPart / frequency_.QuadPart;
    const long long rest = counter.QuadPart % frequency_.QuadPart;
    return platform::MonotonicTime(seconds * 1'000'000'000LL +
                                   rest * 1'000'000'000LL / frequency_.QuadPart);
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
    if (tasks_.empty() || timer_ == nullptr) return;
    const platform::MonotonicTime wait = *tasks_.nextDue() - now();
    if (wait.count() <= 0) {
        if (!duePostPending_) duePostPending_ = PostMessageW(window_, kRunDueMessage, 0, 0) != 0;
        return;
    }
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -((wait.count() + 99) / 100);  // relative, in 100 ns steps, rounded up
    SetWaitableTimer(timer_, &dueTime, 0, nullptr, nullptr, FALSE);
}

void Win32Scheduler::waitForDeadlines() {
    const HANDLE handles[] = {stop_, timer_};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        PostMessageW(window_, kRunDueMessage, 0, 0);
}

}  // namespace km::win32
