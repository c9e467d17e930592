#include "platform/core/Links.h"

#include <algorithm>
#include <array>

namespace km::platform {
namespace {

bool startsWithScheme(std::string_view address, std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), address.begin(), [](char lower, char c) {
        return lower == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    });
}

}  // namespace

bool isOpenableLink(std::string_view address) {
    const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
    if (!clean) return false;
    static constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "mailto:"};
    return std::any_of(kSchemes.begin(), kSchemes.end(), [address](std::string_view scheme) {
        return startsWithScheme(address, scheme);
    });
}

}  // namespace km::platform
