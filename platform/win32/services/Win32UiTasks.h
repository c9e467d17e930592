#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/UiTasks.h"

namespace km::win32 {

// Tasks for the user-interface thread (the one that makes this object), from any thread: they
// wait in a queue, and a message posted to a hidden message-only window of that thread, once per
// batch, has whichever message loop runs there (ours, a modal one, a message box's) run them.
class Win32UiTasks final : public platform::UiTasks {
  public:
    Win32UiTasks();
    ~Win32UiTasks() override;
    Win32UiTasks(const Win32UiTasks&) = delete;
    Win32UiTasks& operator=(const Win32UiTasks&) = delete;

    void post(std::function<void()> task) override;

    // For windowProcedure, behind the hidden window.
    static Win32UiTasks* attachTo(HWND window, const CREATESTRUCTW& create);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void detach();

  private:
    void runWaiting();

    std::mutex mutex_;
    HWND window_ = nullptr;  // under mutex_: the input thread posts to it
    std::deque<std::function<void()>> tasks_;
    bool messagePosted_ = false;
};

}  // namespace km::win32
