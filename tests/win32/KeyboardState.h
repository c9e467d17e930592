#pragma once

#include <windows.h>

#include <initializer_list>

namespace km::win32test {

// This thread's keyboard state with exactly these keys held, for as long as the object lives;
// the state before it comes back after.
class KeyboardState {
  public:
    explicit KeyboardState(std::initializer_list<int> held) {
        GetKeyboardState(saved_);
        BYTE state[256] = {};
        for (int key : held) state[key] = 0x80;
        SetKeyboardState(state);
    }
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;
    ~KeyboardState() { SetKeyboardState(saved_); }

  private:
    BYTE saved_[256] = {};
};

}  // namespace km::win32test
