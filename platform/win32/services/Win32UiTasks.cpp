#include "platform/win32/services/Win32UiTasks.h"

#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KeymapperUiTasksWindow";
constexpr UINT kRunTasksMessage = WM_APP + 41;

}  // namespace

Win32UiTasks::Win32UiTasks() {
    registerWindowClass(
        {.name = kWindowClass, .procedure = windowProcedure<Win32UiTasks>, .cursor = nullptr});
    CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                    GetModuleHandleW(nullptr), this);
}

Win32UiTasks::~Win32UiTasks() {
    HWND window = nullptr;
    {
        const std::lock_guard lock(mutex_);
        window = window_;
        tasks_.clear();
    }
    if (window != nullptr) DestroyWindow(window);
}

// PostMessage may fail when the thread's message queue is full (10,000 messages); the tasks
// then wait for the next post, which tries again.
void Win32UiTasks::post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (window_ == nullptr) return;
    tasks_.push_back(std::move(task));
    if (!messagePosted_) messagePosted_ = PostMessageW(window_, kRunTasksMessage, 0, 0) != 0;
}

Win32UiTasks* Win32UiTasks::attachTo(HWND window, const CREATESTRUCTW& create) {
    auto* self = static_cast<Win32UiTasks*>(create.lpCreateParams);
    const std::lock_guard lock(self->mutex_);
    self->window_ = window;
    return self;
}

void Win32UiTasks::detach() {
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
    tasks_.clear();
}

LRESULT Win32UiTasks::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunTasksMessage) {
        runWaiting();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32UiTasks::runWaiting() {
    std::deque<std::function<void()>> tasks;
    {
        const std::lock_guard lock(mutex_);
        messagePosted_ = false;
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

}  // namespace km::win32
