#include "tests/win32/KeyWindow.h"

#include <algorithm>
#include <cstdint>

namespace km::win32test {

void PrintTo(const KeyMessage& key, std::ostream* out) {
    *out << (key.down ? "down " : "up ") << key.virtualKey << " scan " << key.scanCode
         << (key.extended ? " extended" : "");
}

KeyWindow::KeyWindow(const wchar_t* title, bool visible) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &KeyWindow::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KeymapperTestKeyWindow";
    RegisterClassExW(&windowClass);
    handle_ = CreateWindowExW(0, windowClass.lpszClassName, title,
                              WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 100, 100, 320, 240,
                              nullptr, nullptr, windowClass.hInstance, this);
}

KeyWindow::~KeyWindow() {
    DestroyWindow(handle_);
}

bool KeyWindow::received(const KeyMessage& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

std::vector<KeyMessage> KeyWindow::keysOf(UINT virtualKey) const {
    std::vector<KeyMessage> found;
    for (const KeyMessage& key : keys_)
        if (key.virtualKey == virtualKey) found.push_back(key);
    return found;
}

LRESULT CALLBACK KeyWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) self->record(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void KeyWindow::record(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN &&
        message != WM_SYSKEYUP)
        return;
    const auto bits = static_cast<std::uintptr_t>(lParam);
    keys_.push_back({message == WM_KEYDOWN || message == WM_SYSKEYDOWN, static_cast<UINT>(wParam),
                     static_cast<UINT>((bits >> 16) & 0xFF), ((bits >> 24) & 1) != 0});
}

}  // namespace km::win32test
