#pragma once

#include <string_view>

namespace km::gtk {

// Addresses that our own controls hand to the desktop: web pages (http, https) and mail links.
// Anything else a page or a text could smuggle in (file:, javascript:, program paths, options
// such as "--help") is refused. Case-insensitive scheme; no control characters or spaces.
bool isOpenableLink(std::string_view address);

// Opens an openable address with the desktop's default handler (xdg-open, without waiting for
// it); refuses other addresses. Returns whether it was handed over.
bool openExternalLink(std::string_view address);

}  // namespace km::gtk
