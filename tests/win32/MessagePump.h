#pragma once

#include <windows.h>

#include <functional>

#include "platform/win32/window/Win32WindowSystem.h"

namespace km::win32test {

// The window system that the tests build their windows with, made at its first use.
win32::Win32WindowSystem& windowSystem();

// Long enough for a loaded machine; the loops end as soon as their condition holds.
inline constexpr DWORD kDeadlineMs = 10000;

// Pumps this thread's messages (translated, as the program's own loop does) until `done` holds
// or the deadline passes, looking again at least every 10 ms for conditions that other threads
// make true; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kDeadlineMs);

// Runs the messages that are waiting, as the program's own loop runs them (win32::dispatchMessage:
// accelerators and the browser's keys first), and returns.
void pumpWaiting();

}  // namespace km::win32test
