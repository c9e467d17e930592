// The key codes the settings files store against the keysyms X reports and XTest sends, checked
// against Xlib's own keysym names so that a wrong number in the table cannot pass.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/x11/KeysymTable.h"
#include "tests/gtk/KeysymNames.h"

namespace km::gtk {
namespace {

struct Named {
    HotkeyValue virtualKey;
    const char* keysymName;
};

using test::keysymNamed;

// Every key a game may use, both ways.
constexpr Named kBothWays[] = {
    {0x41, "a"},
    {0x4A, "j"},
    {0x5A, "z"},
    {0x30, "0"},
    {0x39, "9"},
    {0x70, "F1"},
    {0x79, "F10"},
    {0x7B, "F12"},
    {0x87, "F24"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x20, "space"},
    {0x0D, "Return"},
    {0x09, "Tab"},
    {0x1B, "Escape"},
    {0x08, "BackSpace"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x24, "Home"},
    {0x23, "End"},
    {0x21, "Prior"},
    {0x22, "Next"},
    {0x60, "KP_0"},
    {0x69, "KP_9"},
    {0x6A, "KP_Multiply"},
    {0x6B, "KP_Add"},
    {0x6D, "KP_Subtract"},
    {0x6E, "KP_Decimal"},
    {0x6F, "KP_Divide"},
    {0x90, "Num_Lock"},
    {0xA0, "Shift_L"},
    {0xA1, "Shift_R"},
    {0xA2, "Control_L"},
    {0xA3, "Control_R"},
    {0xA4, "Alt_L"},
    {0xA5, "Alt_R"},
    {0x5B, "Super_L"},
    {0x5C, "Super_R"},
    {0x5D, "Menu"},
    {0x14, "Caps_Lock"},
    {0x91, "Scroll_Lock"},
    {0x13, "Pause"},
    {0x2C, "Print"},
    {0xBA, "semicolon"},
    {0xBB, "equal"},
    {0xBC, "comma"},
    {0xBD, "minus"},
    {0xBE, "period"},
    {0xBF, "slash"},
    {0xC0, "grave"},
    {0xDB, "bracketleft"},
    {0xDC, "backslash"},
    {0xDD, "bracketright"},
    {0xDE, "apostrophe"},
    {0xE2, "less"},
};

TEST(KeysymTable, EveryGameKeyMapsToItsKeysymAndBack) {
    for (const Named& key : kBothWays) {
        const Keysym keysym = keysymNamed(key.keysymName);
        ASSERT_NE(keysym, kNoKeysym) << key.keysymName;
        EXPECT_EQ(keysymForVirtualKey(key.virtualKey), keysym) << key.keysymName;
        EXPECT_EQ(virtualKeyForKeysym(keysym), key.virtualKey) << key.keysymName;
    }
}

// What X reports for the same keys at another shift level, with NumLock off, or on layouts
// whose modifiers carry other names.
constexpr Named kToVirtualKeyOnly[] = {
    {0x41, "A"},
    {0x5A, "Z"},
    {0x31, "exclam"},
    {0x32, "at"},
    {0x30, "parenright"},
    {0x36, "asciicircum"},
    {0xBA, "colon"},
    {0xBB, "plus"},
    {0xBD, "underscore"},
    {0xBE, "greater"},
    {0xBF, "question"},
    {0xC0, "asciitilde"},
    {0xDB, "braceleft"},
    {0xDC, "bar"},
    {0xDD, "braceright"},
    {0xDE, "quotedbl"},
    {0x09, "ISO_Left_Tab"},
    {0x0D, "KP_Enter"},
    {0x24, "KP_Home"},
    {0x25, "KP_Left"},
    {0x28, "KP_Down"},
    {0x22, "KP_Next"},
    {0x2D, "KP_Insert"},
    {0x2E, "KP_Delete"},
    {0x0C, "KP_Begin"},
    {0xA4, "Meta_L"},
    {0xA5, "ISO_Level3_Shift"},
};

TEST(KeysymTable, ShiftedAndKeypadSymbolsNameTheKeyThatMadeThem) {
    for (const Named& key : kToVirtualKeyOnly) {
        const Keysym keysym = keysymNamed(key.keysymName);
        ASSERT_NE(keysym, kNoKeysym) << key.keysymName;
        EXPECT_EQ(virtualKeyForKeysym(keysym), key.virtualKey) << key.keysymName;
    }
}

TEST(KeysymTable, GenericModifiersAreSentAsTheirLeftKey) {
    EXPECT_EQ(keysymForVirtualKey(0x10), keysymNamed("Shift_L"));
    EXPECT_EQ(keysymForVirtualKey(0x11), keysymNamed("Control_L"));
    EXPECT_EQ(keysymForVirtualKey(0x12), keysymNamed("Alt_L"));
}

TEST(KeysymTable, EveryMappedCodeComesBackAsItselfExceptGenericModifiers) {
    int mapped = 0;
    for (HotkeyValue code = 1; code < 256; ++code) {
        const Keysym keysym = keysymForVirtualKey(code);
        if (keysym == kNoKeysym) continue;
        ++mapped;
        if (code >= 0x10 && code <= 0x12) continue;
        EXPECT_EQ(virtualKeyForKeysym(keysym), code) << "code " << code;
    }
    EXPECT_GE(mapped, static_cast<int>(std::size(kBothWays)));
}

TEST(KeysymTable, NoKeyAndUnknownCodesMapToNothing) {
    for (HotkeyValue code : {0, 0x01, 0x07, 0x0A, 0x88, 0xFF, 0x100, -1, 0x7FFFFFFF})
        EXPECT_EQ(keysymForVirtualKey(code), kNoKeysym) << code;
    for (const char* name : {"VoidSymbol", "eacute", "Hangul", "XF86AudioPlay"})
        EXPECT_EQ(virtualKeyForKeysym(keysymNamed(name)), 0) << name;
    EXPECT_EQ(virtualKeyForKeysym(kNoKeysym), 0);
}

}  // namespace
}  // namespace km::gtk
