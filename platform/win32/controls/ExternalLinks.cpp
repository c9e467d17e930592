#include "platform/win32/controls/ExternalLinks.h"

#include <windows.h>
// shellapi.h needs the base types first.
#include <shellapi.h>

#include <array>
#include <string>

namespace km::win32 {
namespace {

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isOpenableLink(std::wstring_view address) {
    for (wchar_t c : address) {
        if (c < L' ' || c == 0x7F) return false;
    }
    static constexpr std::array<std::wstring_view, 3> kSchemes = {L"http://", L"https://",
                                                                  L"mailto:"};
    for (std::wstring_view scheme : kSchemes) {
        if (startsWithIgnoringCase(address, scheme) && address.size() > scheme.size()) return true;
    }
    return false;
}

bool openExternalLink(std::wstring_view address) {
    if (!isOpenableLink(address)) return false;
    const std::wstring target(address);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace km::win32
