#pragma once

#include <windows.h>

#include <ostream>
#include <vector>

#include "platform/Types.h"

namespace km::win32test {

// One key message as a window received it.
struct KeyMessage {
    bool down = false;
    UINT virtualKey = 0;
    UINT scanCode = 0;
    bool extended = false;
    friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};

void PrintTo(const KeyMessage& key, std::ostream* out);

// A top-level window of the test's that notes the key messages it receives (WM_KEYDOWN,
// WM_KEYUP and their WM_SYS forms), in order.
class KeyWindow {
  public:
    KeyWindow(const wchar_t* title, bool visible);
    ~KeyWindow();
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    HWND hwnd() const { return handle_; }
    NativeHandle native() const { return {reinterpret_cast<std::uintptr_t>(handle_)}; }

    const std::vector<KeyMessage>& keys() const { return keys_; }
    bool received(const KeyMessage& key) const;
    std::vector<KeyMessage> keysOf(UINT virtualKey) const;
    void clear() { keys_.clear(); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void record(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    std::vector<KeyMessage> keys_;
};

}  // namespace km::win32test
