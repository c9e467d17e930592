#include "platform/win32/toolkit/Win32WindowClass.h"

namespace km::win32 {

ATOM registerWindowClass(const WindowClassSpec& spec) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = spec.style;
    windowClass.lpfnWndProc = spec.procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = spec.cursor != nullptr ? LoadCursorW(nullptr, spec.cursor) : nullptr;
    windowClass.hbrBackground =
        spec.backgroundColour >= 0 ? GetSysColorBrush(spec.backgroundColour) : nullptr;
    windowClass.lpszClassName = spec.name;
    if (const ATOM atom = RegisterClassExW(&windowClass); atom != 0) return atom;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    return static_cast<ATOM>(GetClassInfoExW(module, spec.name, &existing));
}

std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace km::win32
