#pragma once

#include <windows.h>

#include <functional>

namespace km::win32test {

// Long enough for a loaded machine; the loops end as soon as their condition holds.
inline constexpr DWORD kDeadlineMs = 10000;

// Pumps this thread's messages (translated, as the program's own loop does) until `done` holds
// or the deadline passes, looking again at least every 10 ms for conditions that other threads
// make true; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kDeadlineMs);

}  // namespace km::win32test
