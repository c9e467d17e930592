#pragma once

#include <string_view>

namespace km::win32 {

// Addresses that the program's own controls hand to the system: web pages (http, https) and
// mail links. Anything else (file:, javascript:, program paths) a page or a text could smuggle
// in is refused. Case-insensitive scheme; no control characters anywhere.
bool isOpenableLink(std::wstring_view address);

// Opens an openable address with its default handler (the system browser, the mail program);
// refuses other addresses. Returns whether it was handed over.
bool openExternalLink(std::wstring_view address);

}  // namespace km::win32
