#include "platform/core/KeyCaps.h"

#include <string_view>

#include "platform/core/KeyCodes.h"

namespace km::keys {
namespace {

// A prefix and a number; spelled out because GCC 12 mistakes "#" + std::to_string(n) for an
// overlapping copy and fails the build.
std::string numbered(std::string_view prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

struct NamedKey {
    HotkeyValue key;
    std::string_view name;
};

constexpr NamedKey kKeyNames[] = {
    {kSpace, "Space"},
    {kEnter, "Enter"},
    {kTab, "Tab"},
    {kEscape, "Esc"},
    {kBackspace, "Back"},
    {kLeft, "Left"},
    {kUp, "Up"},
    {kRight, "Right"},
    {kDown, "Down"},
    {kInsert, "Ins"},
    {kDelete, "Del"},
    {kHome, "Home"},
    {kEnd, "End"},
    {kPageUp, "PgUp"},
    {kPageDown, "PgDn"},
    {kNumpadMultiply, "Num*"},
    {kNumpadAdd, "Num+"},
    {kNumpadSubtract, "Num-"},
    {kNumpadDecimal, "Num."},
    {kNumpadDivide, "Num/"},
    {kNumpadSeparator, "Num,"},
    {kClear, "Clear"},
    {kPause, "Pause"},
    {kCapsLock, "Caps"},
    {kNumLock, "NumLk"},
    {kScrollLock, "ScrLk"},
    {kPrintScreen, "PrtSc"},
    {kApps, "Apps"},
    {kShift, "Shift"},
    {kControl, "Ctrl"},
    {kAlt, "Alt"},
    {kLeftShift, "LShift"},
    {kRightShift, "RShift"},
    {kLeftControl, "LCtrl"},
    {kRightControl, "RCtrl"},
    {kLeftAlt, "LAlt"},
    {kRightAlt, "RAlt"},
    {kLeftWin, "Win"},
};

// Keys that carry no key of their own.
bool isPseudoKey(HotkeyValue key) {
    return key <= 0 || key == kImeProcessing || key == kInjectedCharacter || key >= kKeyCodeLimit;
}

}  // namespace

std::optional<std::string> keyCapName(HotkeyValue value) {
    if (value == 0) return std::string();
    if (value < 0 || value >= kKeyCodeLimit) return unnamedKeyCap(value);
    if ((value >= 'A' && value <= 'Z') || (value >= '0' && value <= '9'))
        return std::string(1, static_cast<char>(value));
    if (value >= kF1 && value <= kF24) return numbered("F", value - kF1 + 1);
    if (value >= kNumpad0 && value <= kNumpad0 + 9) return numbered("Num", value - kNumpad0);
    for (const NamedKey& named : kKeyNames) {
        if (named.key == value) return std::string(named.name);
    }
    return std::nullopt;
}

std::string unnamedKeyCap(HotkeyValue value) {
    return numbered("#", value);
}

bool isModifierKey(HotkeyValue key) {
    switch (key) {
        case kShift:
        case kControl:
        case kAlt:
        case kLeftShift:
        case kRightShift:
        case kLeftControl:
        case kRightControl:
        case kLeftAlt:
        case kRightAlt:
        case kLeftWin:
        case kRightWin:
            return true;
        default:
            return false;
    }
}

BoxPress hotkeyBoxPress(HotkeyValue key, bool altHeld) {
    if (key == kBackspace) return BoxPress::Clear;
    // F4 alone is still a key the box takes.
    if ((key == kF4 && altHeld) || isModifierKey(key) || isPseudoKey(key)) return BoxPress::PassOn;
    return BoxPress::Take;
}

}  // namespace km::keys
