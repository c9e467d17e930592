#pragma once

#include <string>
#include <string_view>

namespace km::win32 {

// The program speaks UTF-8; the wide Windows APIs speak UTF-16. Malformed input never fails:
// each bad sequence becomes U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// The system's description of an error code (GetLastError), without the trailing line break.
std::string systemErrorText(unsigned long errorCode);

}  // namespace km::win32
