#include "platform/win32/services/Win32TextCodec.h"

#include <windows.h>

#include <limits>

#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

constexpr UINT kGbk = 936;
constexpr wchar_t kReplacement = 0xFFFD;

int clampedLength(std::size_t size) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(size < kMax ? size : kMax);
}

// The strict conversion: empty when any byte is not GBK.
std::wstring decodeStrict(std::string_view gbk) {
    const int inLength = clampedLength(gbk.size());
    const int outLength =
        MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inLength, nullptr, 0);
    if (outLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(outLength), L'\0');
    MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inLength, wide.data(), outLength);
    return wide;
}

// Character by character, so that each bad byte becomes U+FFFD: the system's own lenient mode
// substitutes a code-page-specific character instead.
std::wstring decodeLenient(std::string_view gbk) {
    std::wstring wide;
    std::size_t at = 0;
    while (at < gbk.size()) {
        const auto lead = static_cast<BYTE>(gbk[at]);
        if (IsDBCSLeadByteEx(kGbk, lead) && at + 1 < gbk.size()) {
            const std::wstring pair = decodeStrict(gbk.substr(at, 2));
            if (!pair.empty()) {
                wide += pair;
                at += 2;
                continue;
            }
        }
        const std::wstring single = decodeStrict(gbk.substr(at, 1));
        wide += single.empty() ? std::wstring(1, kReplacement) : single;
        ++at;
    }
    return wide;
}

// Code page 936 holds nothing beyond the basic plane; a surrogate pair becomes one mark instead
// of the two the system would write.
void markCharactersBeyondTheBasicPlane(std::wstring& wide) {
    std::size_t out = 0;
    for (std::size_t at = 0; at < wide.size(); ++at, ++out) {
        const bool pair =
            IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1]);
        wide[out] = pair ? L'?' : wide[at];
        if (pair) ++at;
    }
    wide.resize(out);
}

}  // namespace

std::string Win32TextCodec::utf8ToGbk(std::string_view utf8) const {
    std::wstring wide = toWide(utf8);
    if (wide.empty()) return {};
    markCharactersBeyondTheBasicPlane(wide);
    const int inLength = clampedLength(wide.size());
    // No best-fit mapping: a character GBK lacks becomes '?', never a look-alike.
    // A string: for double-byte code pages the system reads two bytes of it.
    const char defaultChar[] = "?";
    const int outLength = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), inLength,
                                              nullptr, 0, defaultChar, nullptr);
    if (outLength <= 0) return {};
    std::string gbk(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), inLength, gbk.data(), outLength,
                        defaultChar, nullptr);
    return gbk;
}

std::string Win32TextCodec::gbkToUtf8(std::string_view gbk) const {
    if (gbk.empty()) return {};
    std::wstring wide = decodeStrict(gbk);
    if (wide.empty()) wide = decodeLenient(gbk);
    return toUtf8(wide);
}

}  // namespace km::win32
