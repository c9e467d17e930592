#pragma once

#include <string>

namespace km::shell {

// The help page as one text in the hypertext box's markup (a href, b, font color), its 34
// lines joined by CR LF.
std::string helpText();

}  // namespace km::shell
