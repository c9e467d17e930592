#pragma once

#include <string>
#include <string_view>

namespace km::win32 {

// The program speaks UTF-8; the wide Windows APIs speak UTF-16. Malformed input never fails:
// each bad sequence becomes U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// What an error code (GetLastError) means, in Chinese: the program's own words for the errors
// files meet, else the system's Chinese text, else the code itself; never another language.
std::string systemErrorText(unsigned long errorCode);

}  // namespace km::win32
