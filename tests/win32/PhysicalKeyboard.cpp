#include "tests/win32/PhysicalKeyboard.h"

namespace km::win32test {
namespace {

// xdotool's sleep takes seconds.
std::wstring seconds(unsigned ms) {
    std::wstring fraction = std::to_wstring(ms % 1000);
    fraction.insert(0, 3 - fraction.size(), L'0');
    return std::to_wstring(ms / 1000) + L"." + fraction;
}

}  // namespace

PhysicalKeyboard::PhysicalKeyboard() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KM_XDOTOOL", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) xdotool_.assign(path, length);
}

bool PhysicalKeyboard::startTapping(HWND window, const std::vector<std::wstring>& keyNames,
                                    Pacing pacing) const {
    std::wstring commands;
    if (pacing.settleMs > 0) commands += L"sleep " + seconds(pacing.settleMs) + L" ";
    commands += L"key --delay " + std::to_wstring(pacing.keyDelayMs);
    for (const std::wstring& name : keyNames) commands += L" " + name;
    return start(window, commands);
}

bool PhysicalKeyboard::start(HWND window, const std::wstring& commands) const {
    if (xdotool_.empty()) return false;
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    const LONG x = (rect.left + rect.right) / 2;
    const LONG y = (rect.top + rect.bottom) / 2;
    std::wstring command = xdotool_ + L" mousemove " + std::to_wstring(x) + L" " +
                           std::to_wstring(y) + L" " + commands;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::wstring xKeyName(HotkeyValue key) {
    switch (key) {
        case VK_LSHIFT:
            return L"Shift_L";
        case VK_RSHIFT:
            return L"Shift_R";
        case VK_LCONTROL:
            return L"Control_L";
        case VK_RCONTROL:
            return L"Control_R";
        case VK_LMENU:
            return L"Alt_L";
        default:
            break;
    }
    if (key >= 'A' && key <= 'Z') return std::wstring(1, static_cast<wchar_t>(key - 'A' + 'a'));
    return std::wstring(1, static_cast<wchar_t>(key));
}

}  // namespace km::win32test
