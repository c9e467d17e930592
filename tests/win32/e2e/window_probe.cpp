// Answers the end-to-end scripts' questions about a top-level window found by its exact caption,
// so that they can click a control by its place in the window's client area:
//   window_probe client <caption>          -> "<left> <top> <width> <height>" of the client area
//                                             on the screen, and "visible" or "hidden"
//   window_probe rect <caption>            -> "<left> <top> <width> <height>" of the whole window
//   window_probe at <caption> <x> <y>      -> the text of the visible control at that client point
//   window_probe foreground                -> the caption of the window that has the keyboard
// Captions and texts pass as UTF-8. Exit code 1 when no window has that caption.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, static_cast<int>(sizeof(buffer) / sizeof(buffer[0])));
    return buffer;
}

int printRect(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    std::printf("%ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top);
    return 0;
}

int printClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld %s\n", origin.x, origin.y, client.right, client.bottom,
                IsWindowVisible(window) ? "visible" : "hidden");
    return 0;
}

// The deepest visible control under the point, so that a button inside a group box is found.
int printControlAt(HWND window, int x, int y) {
    POINT point{x, y};
    HWND current = window;
    for (;;) {
        HWND child =
            ChildWindowFromPointEx(current, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (child == nullptr || child == current) break;
        MapWindowPoints(current, child, &point, 1);
        current = child;
    }
    std::printf("%s\n", toUtf8(windowText(current)).c_str());
    return current == window ? 1 : 0;
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args != nullptr && count == 2 && std::wcscmp(args[1], L"foreground") == 0) {
        HWND foreground = GetForegroundWindow();
        if (foreground == nullptr) return 1;
        std::printf("%s\n", toUtf8(windowText(foreground)).c_str());
        return 0;
    }
    if (args == nullptr || count < 3) {
        std::fprintf(stderr, "usage: window_probe client|rect|at <caption> [x y] | foreground\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, args[2]);
    if (window == nullptr) return 1;
    if (std::wcscmp(args[1], L"client") == 0) return printClient(window);
    if (std::wcscmp(args[1], L"rect") == 0) return printRect(window);
    if (std::wcscmp(args[1], L"at") == 0 && count == 5) {
        return printControlAt(window, _wtoi(args[3]), _wtoi(args[4]));
    }
    return 2;
}
