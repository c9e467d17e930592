#pragma once

#include <string>
#include <string_view>

#include "platform/WindowTable.h"

namespace km::platform {

// The page a browser pane shows when its page could not be loaded: what could not be opened,
// why, and how to try again, set in `shown` (the part of the pane that is not hidden, relative to
// the pane's corner) so that a pane placed at a negative offset still shows it.
std::string failedPageHtml(std::string_view address, std::string_view reason, const Rect& shown);

// Text as HTML shows it literally, in an element or in a quoted attribute.
std::string escapeHtml(std::string_view text);

}  // namespace km::platform
