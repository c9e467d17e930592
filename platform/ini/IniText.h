#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte-level reading and editing of INI text as players' hand-edited settings files hold it.
//
// Lines end with CRLF, LF or CR. A line whose first non-blank character is ';' is a comment;
// one whose first non-blank character is '[' and that has a ']' is a section header; any other
// line with an '=' inside a section is an item. Names match with ASCII letters folded to one
// case, blanks (space, tab) around names and values do not count, and the first matching
// section, and within it the first matching key, is the one that counts. A value ends at a NUL
// byte, and one pair of matching double or single quotes around it is removed (an unmatched
// quote stays), as the system's own profile-string reader does.
//
// The text is GBK unless it starts with a UTF-8 byte-order mark. In GBK a lead byte
// (0x81-0xFE) and its trail byte (0x40-0xFE) are one character: the trail byte is compared
// exactly and is never taken for ']' or a letter to fold.
namespace km::platform::ini {

enum class Encoding { Gbk, Utf8 };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

Encoding encodingOf(std::string_view text);

// The value of `key` in `section` as a reader sees it; nullopt when the section or the key is
// missing.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// `text` with the item set to `value`, every other byte kept: an existing item gets only its
// value replaced, a missing key becomes a "key=value" line after the last item of the section,
// a missing section is appended with the item. New lines end as the text's first line does
// (CRLF in a text without line breaks). The value ends at a NUL, as a C string would, and
// loses CR and LF; a value that blanks at its ends or quotes around it would change is written
// in double quotes, so that findValue gives back what was given. Names lose CR, LF, NUL and
// the blanks around them. nullopt, and nothing written, when a name still could not be stored
// and found again: empty, a key with '=' or starting with ';' or '[', a section with ']'.
std::optional<std::string> setValue(std::string_view text, std::string_view section,
                                    std::string_view key, std::string_view value);

// What findValue gives back after setValue stored `value`.
std::string storedForm(std::string_view value);

}  // namespace km::platform::ini
