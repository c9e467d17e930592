#pragma once

#include <string_view>

namespace km::gtk {

// platform::isOpenableLink, for the GTK controls.
bool isOpenableLink(std::string_view address);

// Opens an openable address with the desktop's default handler (xdg-open, without waiting for
// it); refuses other addresses. Returns whether it was handed over.
bool openExternalLink(std::string_view address);

}  // namespace km::gtk
