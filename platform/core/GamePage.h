#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace km::platform {

// The page given by "--game-page URL" or "--game-page=URL" among the arguments after the
// program's name (the last one counts); nullopt when the option is not there or lacks its page.
std::optional<std::string> gamePageOption(std::span<const std::string> arguments);

// Makes every browser pane load `to` wherever the program asks for `from`. Set once at start,
// before the first window; the user-interface thread reads it.
void redirectAddress(std::string from, std::string to);
// What a pane loads for `address`: the address it was redirected to, or the address itself.
std::string addressToLoad(std::string_view address);

}  // namespace km::platform
