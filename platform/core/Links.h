#pragma once

#include <string_view>

namespace km::platform {

// Addresses that the program's own controls hand to the desktop: web pages (http, https) and
// mail links. Anything else (file:, javascript:, program paths, options) a page or a text could
// smuggle in is refused, and so is any blank or control character. The scheme is matched
// without regard to case and must be followed by something. UTF-8.
bool isOpenableLink(std::string_view address);

}  // namespace km::platform
