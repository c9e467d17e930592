#include <gtest/gtest.h>

#include <optional>

#include "platform/core/KeyCodes.h"
#include "platform/core/Shortcuts.h"

namespace km::keys {
namespace {

TEST(Shortcuts, TextsNameTheirKeys) {
    struct Case {
        const char* text;
        std::optional<Shortcut> key;
    };
    const Case cases[] = {
        {"F1", Shortcut{kF1}},
        {"F10", Shortcut{kF1 + 9}},
        {"F24", Shortcut{kF24}},
        {"Ctrl+U", Shortcut{'U', true}},
        {"Ctrl+d", Shortcut{'D', true}},
        {"Control+7", Shortcut{'7', true}},
        {"Ctrl+F12", Shortcut{kF1 + 11, true}},
        {"Shift+Alt+Del", Shortcut{kDelete, false, true, true}},
        {"Ctrl+Shift+PgDn", Shortcut{kPageDown, true, true}},
        {"Backspace", Shortcut{kBackspace}},
        {"", std::nullopt},
        {"F0", std::nullopt},
        {"F25", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Hyper+A", std::nullopt},
        {"退出", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseShortcut(c.text), c.key) << c.text;
}

}  // namespace
}  // namespace km::keys
