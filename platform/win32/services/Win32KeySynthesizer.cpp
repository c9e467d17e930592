#include "platform/win32/services/Win32KeySynthesizer.h"

#include <windows.h>

#include <vector>

namespace km::win32 {
namespace {

// Keys whose scan code carries the E0 prefix; without the flag an arrow arrives as a keypad key.
bool isExtendedKey(WORD virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_NUMLOCK:
        case VK_DIVIDE:
        case VK_RCONTROL:
        case VK_RMENU:
        case VK_APPS:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        default:
            return false;
    }
}

INPUT keyEvent(HotkeyValue key, bool release) {
    const auto virtualKey = static_cast<WORD>(key);
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (isExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0u) | (release ? KEYEVENTF_KEYUP : 0u);
    input.ki.dwExtraInfo = kOwnInputMark;
    return input;
}

}  // namespace

UINT insertWithSendInput(std::span<INPUT> events) {
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

UINT Win32KeySynthesizer::send(std::span<INPUT> events) const {
    return events.empty() ? 0 : insert_(events);
}

bool Win32KeySynthesizer::sendKeys(std::span<const HotkeyValue> keys) {
    std::vector<HotkeyValue> pressed;
    for (HotkeyValue key : keys)
        if (namesKey(key)) pressed.push_back(key);
    if (pressed.empty()) return true;

    std::vector<INPUT> inputs;
    for (HotkeyValue key : pressed) inputs.push_back(keyEvent(key, false));
    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
        inputs.push_back(keyEvent(*key, true));

    const UINT inserted = send(inputs);
    if (inserted == inputs.size()) return true;

    // The system stopped part-way: release every key whose press went in, last pressed first,
    // so that none is left held down.
    const std::size_t downsIn = inserted < pressed.size() ? inserted : pressed.size();
    const std::size_t upsIn = inserted > pressed.size() ? inserted - pressed.size() : 0;
    // The ups that went in are those of the last-pressed keys.
    std::vector<INPUT> missingUps;
    for (std::size_t i = downsIn; i-- > 0;)
        if (pressed.size() - 1 - i >= upsIn) missingUps.push_back(keyEvent(pressed[i], true));
    send(missingUps);
    return false;
}

}  // namespace km::win32
