#pragma once

#include <string>

namespace km::classic {

inline constexpr char kHelpTitle[] = "帮助信息-Vantorel";

// The fifteen lines of the help message box, joined by CR LF.
std::string classicHelpText();

}  // namespace km::classic
