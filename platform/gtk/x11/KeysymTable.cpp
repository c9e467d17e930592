#include "platform/gtk/x11/KeysymTable.h"

#include <X11/keysym.h>

#include <array>

namespace km::gtk {
namespace {

struct KeyPair {
    HotkeyValue virtualKey;
    Keysym keysym;
};

// Keys whose code and keysym map one to one. Letters, digits and F1-F24 are ranges, below.
constexpr std::array kPairs{
    KeyPair{0x08, XK_BackSpace},   KeyPair{0x09, XK_Tab},          KeyPair{0x0C, XK_Clear},
    KeyPair{0x0D, XK_Return},      KeyPair{0x13, XK_Pause},        KeyPair{0x14, XK_Caps_Lock},
    KeyPair{0x1B, XK_Escape},      KeyPair{0x20, XK_space},        KeyPair{0x21, XK_Prior},
    KeyPair{0x22, XK_Next},        KeyPair{0x23, XK_End},          KeyPair{0x24, XK_Home},
    KeyPair{0x25, XK_Left},        KeyPair{0x26, XK_Up},           KeyPair{0x27, XK_Right},
    KeyPair{0x28, XK_Down},        KeyPair{0x29, XK_Select},       KeyPair{0x2B, XK_Execute},
    KeyPair{0x2C, XK_Print},       KeyPair{0x2D, XK_Insert},       KeyPair{0x2E, XK_Delete},
    KeyPair{0x2F, XK_Help},        KeyPair{0x5B, XK_Super_L},      KeyPair{0x5C, XK_Super_R},
    KeyPair{0x5D, XK_Menu},        KeyPair{0x60, XK_KP_0},         KeyPair{0x61, XK_KP_1},
    KeyPair{0x62, XK_KP_2},        KeyPair{0x63, XK_KP_3},         KeyPair{0x64, XK_KP_4},
    KeyPair{0x65, XK_KP_5},        KeyPair{0x66, XK_KP_6},         KeyPair{0x67, XK_KP_7},
    KeyPair{0x68, XK_KP_8},        KeyPair{0x69, XK_KP_9},         KeyPair{0x6A, XK_KP_Multiply},
    KeyPair{0x6B, XK_KP_Add},      KeyPair{0x6C, XK_KP_Separator}, KeyPair{0x6D, XK_KP_Subtract},
    KeyPair{0x6E, XK_KP_Decimal},  KeyPair{0x6F, XK_KP_Divide},    KeyPair{0x90, XK_Num_Lock},
    KeyPair{0x91, XK_Scroll_Lock}, KeyPair{0xA0, XK_Shift_L},      KeyPair{0xA1, XK_Shift_R},
    KeyPair{0xA2, XK_Control_L},   KeyPair{0xA3, XK_Control_R},    KeyPair{0xA4, XK_Alt_L},
    KeyPair{0xA5, XK_Alt_R},       KeyPair{0xBA, XK_semicolon},    KeyPair{0xBB, XK_equal},
    KeyPair{0xBC, XK_comma},       KeyPair{0xBD, XK_minus},        KeyPair{0xBE, XK_period},
    KeyPair{0xBF, XK_slash},       KeyPair{0xC0, XK_grave},        KeyPair{0xDB, XK_bracketleft},
    KeyPair{0xDC, XK_backslash},   KeyPair{0xDD, XK_bracketright}, KeyPair{0xDE, XK_apostrophe},
    KeyPair{0xE2, XK_less},
};

// Generic modifiers stand for their left key when they are sent.
constexpr std::array kGenericModifiers{
    KeyPair{0x10, XK_Shift_L},
    KeyPair{0x11, XK_Control_L},
    KeyPair{0x12, XK_Alt_L},
};

// Keysyms that other shift levels, NumLock off or other layouts' modifiers give the same keys.
constexpr std::array kAlsoFrom{
    KeyPair{0x09, XK_ISO_Left_Tab},
    KeyPair{0x0D, XK_KP_Enter},
    KeyPair{0x20, XK_KP_Space},
    KeyPair{0x09, XK_KP_Tab},
    KeyPair{0x24, XK_KP_Home},
    KeyPair{0x25, XK_KP_Left},
    KeyPair{0x26, XK_KP_Up},
    KeyPair{0x27, XK_KP_Right},
    KeyPair{0x28, XK_KP_Down},
    KeyPair{0x21, XK_KP_Prior},
    KeyPair{0x22, XK_KP_Next},
    KeyPair{0x23, XK_KP_End},
    KeyPair{0x0C, XK_KP_Begin},
    KeyPair{0x2D, XK_KP_Insert},
    KeyPair{0x2E, XK_KP_Delete},
    KeyPair{0x6B, XK_KP_Equal},
    KeyPair{0xA4, XK_Meta_L},
    KeyPair{0xA5, XK_Meta_R},
    KeyPair{0xA5, XK_ISO_Level3_Shift},
    KeyPair{0x5B, XK_Hyper_L},
    KeyPair{0x5C, XK_Hyper_R},
    KeyPair{0x2C, XK_Sys_Req},
    KeyPair{0x13, XK_Break},
    KeyPair{0xBA, XK_colon},
    KeyPair{0xBB, XK_plus},
    KeyPair{0xBD, XK_underscore},
    KeyPair{0xBE, XK_greater},
    KeyPair{0xBF, XK_question},
    KeyPair{0xC0, XK_asciitilde},
    KeyPair{0xDB, XK_braceleft},
    KeyPair{0xDC, XK_bar},
    KeyPair{0xDD, XK_braceright},
    KeyPair{0xDE, XK_quotedbl},
    KeyPair{0x31, XK_exclam},
    KeyPair{0x32, XK_at},
    KeyPair{0x33, XK_numbersign},
    KeyPair{0x34, XK_dollar},
    KeyPair{0x35, XK_percent},
    KeyPair{0x36, XK_asciicircum},
    KeyPair{0x37, XK_ampersand},
    KeyPair{0x38, XK_asterisk},
    KeyPair{0x39, XK_parenleft},
    KeyPair{0x30, XK_parenright},
};

constexpr HotkeyValue kFirstDigit = 0x30;
constexpr HotkeyValue kFirstLetter = 0x41;
constexpr HotkeyValue kFirstFunctionKey = 0x70;
constexpr int kFunctionKeys = 24;

}  // namespace

Keysym keysymForVirtualKey(HotkeyValue virtualKey) {
    if (virtualKey >= kFirstDigit && virtualKey < kFirstDigit + 10)
        return static_cast<Keysym>(XK_0 + (virtualKey - kFirstDigit));
    if (virtualKey >= kFirstLetter && virtualKey < kFirstLetter + 26)
        return static_cast<Keysym>(XK_a + (virtualKey - kFirstLetter));
    if (virtualKey >= kFirstFunctionKey && virtualKey < kFirstFunctionKey + kFunctionKeys)
        return static_cast<Keysym>(XK_F1 + (virtualKey - kFirstFunctionKey));
    for (const KeyPair& pair : kPairs)
        if (pair.virtualKey == virtualKey) return pair.keysym;
    for (const KeyPair& pair : kGenericModifiers)
        if (pair.virtualKey == virtualKey) return pair.keysym;
    return kNoKeysym;
}

HotkeyValue virtualKeyForKeysym(Keysym keysym) {
    if (keysym >= XK_0 && keysym <= XK_9)
        return kFirstDigit + static_cast<HotkeyValue>(keysym - XK_0);
    if (keysym >= XK_a && keysym <= XK_z)
        return kFirstLetter + static_cast<HotkeyValue>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return kFirstLetter + static_cast<HotkeyValue>(keysym - XK_A);
    if (keysym >= XK_F1 && keysym < XK_F1 + kFunctionKeys)
        return kFirstFunctionKey + static_cast<HotkeyValue>(keysym - XK_F1);
    for (const KeyPair& pair : kPairs)
        if (pair.keysym == keysym) return pair.virtualKey;
    for (const KeyPair& pair : kAlsoFrom)
        if (pair.keysym == keysym) return pair.virtualKey;
    return 0;
}

}  // namespace km::gtk
