#include "platform/win32/services/Win32KeySynthesizer.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace km::win32 {
namespace {

// Keys whose scan code carries the E0 prefix on every layout: without the flag an arrow arrives
// as a keypad key. The layout's own mapping adds others (the media keys); this list stands where
// a mapping leaves the prefix out.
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
        case VK_SNAPSHOT:
            return true;
        default:
            return false;
    }
}

// Print Screen's own key is E0 37; Windows' mapping gives 54, the code the key sends with Alt
// held (SysRq), and Wine's gives 37 without the prefix. Pause is E1 1D 45, a prefix KEYBDINPUT
// cannot carry: the system reports a pressed Pause as 45 without the extended flag (45 with it is
// Num Lock), and so it is sent.
constexpr ScanCode kPrintScreen{0x37, true};
constexpr ScanCode kPause{0x45, false};
constexpr UINT kE0Prefix = 0xE0;

INPUT keyEvent(HotkeyValue key, bool release, const ScanCode& scanCode) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key);
    input.ki.wScan = scanCode.code;
    input.ki.dwFlags =
        (scanCode.extended ? KEYEVENTF_EXTENDEDKEY : 0u) | (release ? KEYEVENTF_KEYUP : 0u);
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

ScanCode scanCodeOf(HotkeyValue key, HKL layout) {
    const auto virtualKey = static_cast<WORD>(key);
    if (virtualKey == VK_SNAPSHOT) return kPrintScreen;
    if (virtualKey == VK_PAUSE) return kPause;
    const UINT mapped = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC_EX, layout);
    return {static_cast<WORD>(mapped & 0xFF),
            (mapped >> 8) == kE0Prefix || isExtendedKey(virtualKey)};
}

HKL foregroundLayout() {
    // No foreground window gives thread 0, which asks for this thread's own layout.
    return GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
}

Win32KeySynthesizer::Win32KeySynthesizer(InputInserter insert) : insert_(std::move(insert)) {
    addTable(foregroundLayout());
    std::vector<HKL> layouts(
        static_cast<std::size_t>(std::max(GetKeyboardLayoutList(0, nullptr), 0)));
    if (!layouts.empty()) {
        const int listed = GetKeyboardLayoutList(static_cast<int>(layouts.size()), layouts.data());
        layouts.resize(static_cast<std::size_t>(std::max(listed, 0)));
    }
    for (HKL layout : layouts) tableFor(layout);
    lastUsed_ = 0;
}

void Win32KeySynthesizer::addTable(HKL layout) {
    LayoutTable& table = tables_.emplace_back();
    table.layout = layout;
    for (std::size_t key = 1; key < table.scanCodes.size() - 1; ++key)
        table.scanCodes[key] = scanCodeOf(static_cast<HotkeyValue>(key), layout);
}

const Win32KeySynthesizer::ScanTable& Win32KeySynthesizer::tableFor(HKL layout) {
    if (lastUsed_ < tables_.size() && tables_[lastUsed_].layout == layout)
        return tables_[lastUsed_].scanCodes;
    for (std::size_t index = 0; index < tables_.size(); ++index) {
        if (tables_[index].layout == layout) {
            lastUsed_ = index;
            return tables_[index].scanCodes;
        }
    }
    // A layout loaded after the synthesiser was made: mapped here, once.
    addTable(layout);
    lastUsed_ = tables_.size() - 1;
    return tables_.back().scanCodes;
}

bool Win32KeySynthesizer::sendKeyDown(HotkeyValue key) {
    if (!namesKey(key)) return true;
    INPUT event = keyEvent(key, false, tableFor(foregroundLayout())[static_cast<std::size_t>(key)]);
    return send(std::span(&event, 1)) == 1;
}

bool Win32KeySynthesizer::sendKeys(std::span<const HotkeyValue> keys) {
    std::vector<HotkeyValue> pressed;
    for (HotkeyValue key : keys)
        if (namesKey(key)) pressed.push_back(key);
    if (pressed.empty()) return true;

    const ScanTable& scanCodes = tableFor(foregroundLayout());
    auto event = [&scanCodes](HotkeyValue key, bool release) {
        return keyEvent(key, release, scanCodes[static_cast<std::size_t>(key)]);
    };
    std::vector<INPUT> inputs;
    for (HotkeyValue key : pressed) inputs.push_back(event(key, false));
    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
        inputs.push_back(event(*key, true));

    const UINT inserted = send(inputs);
    if (inserted == inputs.size()) return true;

    // The system stopped part-way: release every key whose press went in, last pressed first,
    // so that none is left held down.
    const std::size_t downsIn = inserted < pressed.size() ? inserted : pressed.size();
    const std::size_t upsIn = inserted > pressed.size() ? inserted - pressed.size() : 0;
    // The ups that went in are those of the last-pressed keys.
    std::vector<INPUT> missingUps;
    for (std::size_t i = downsIn; i-- > 0;)
        if (pressed.size() - 1 - i >= upsIn) missingUps.push_back(event(pressed[i], true));
    send(missingUps);
    return false;
}

}  // namespace km::win32
