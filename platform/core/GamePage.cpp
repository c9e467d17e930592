#include "platform/core/GamePage.h"

#include <functional>
#include <map>

namespace km::platform {
namespace {

constexpr std::string_view kOption = "--game-page";

std::map<std::string, std::string, std::less<>>& redirects() {
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}

}  // namespace

std::optional<std::string> gamePageOption(std::span<const std::string> arguments) {
    std::optional<std::string> page;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == kOption) {
            if (index + 1 < arguments.size()) page = arguments[++index];
        } else if (argument.starts_with(kOption) && argument[kOption.size()] == '=') {
            page = argument.substr(kOption.size() + 1);
        }
    }
    if (page && page->empty()) return std::nullopt;
    return page;
}

void redirectAddress(std::string from, std::string to) {
    redirects()[std::move(from)] = std::move(to);
}

std::string addressToLoad(std::string_view address) {
    const auto found = redirects().find(address);
    return found == redirects().end() ? std::string(address) : found->second;
}

}  // namespace km::platform
