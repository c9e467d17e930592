#include "platform/ini/IniText.h"

#include <cstddef>
#include <initializer_list>

namespace km::platform::ini {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Builds text by appending; GCC 12 warns falsely (-Wrestrict) about chains of operator+.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

unsigned byteOf(char c) {
    return static_cast<unsigned char>(c);
}

// Bytes of the character that starts at `i`: a GBK lead byte takes its trail byte along.
std::size_t charLength(std::string_view s, std::size_t i, Encoding encoding) {
    if (encoding == Encoding::Gbk && i + 1 < s.size()) {
        unsigned lead = byteOf(s[i]);
        unsigned trail = byteOf(s[i + 1]);
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE) return 2;
    }
    return 1;
}

// The first occurrence of an ASCII character that stands on its own, not as a trail byte.
std::size_t findAscii(std::string_view s, char wanted, Encoding encoding) {
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i, encoding)) {
        if (s[i] == wanted) return i;
    }
    return npos;
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool namesEqual(std::string_view a, std::string_view b, Encoding encoding) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        std::size_t length = charLength(a, i, encoding);
        if (length == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    std::size_t first = 0;
    while (first < s.size() && isBlank(s[first])) ++first;
    std::size_t last = s.size();
    while (last > first && isBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

// Removes what could break a line or end a C string, then the blanks a reader would drop.
std::string cleaned(std::string_view s) {
    std::string kept;
    kept.reserve(s.size());
    for (char c : s) {
        if (c != '\r' && c != '\n' && c != '\0') kept.push_back(c);
    }
    return std::string(trimBlanks(kept));
}

// What a value written by a C-string call would hold: it ends at a NUL, and line breaks,
// which would end its line, are dropped.
std::string valueAsWritten(std::string_view value) {
    std::string kept;
    for (char c : value.substr(0, value.find('\0'))) {
        if (c != '\r' && c != '\n') kept.push_back(c);
    }
    return kept;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool isQuotedPair(std::string_view s) {
    return s.size() >= 2 && isQuote(s.front()) && s.back() == s.front();
}

// The value a reader sees in the bytes between '=' and the line end, blanks before them
// already skipped: it ends at a NUL, blanks at its end do not count, and one pair of matching
// quotes around it is removed, as the system's own profile-string reader does.
std::string_view readableValue(std::string_view raw) {
    std::string_view value = trimBlanks(raw.substr(0, raw.find('\0')));
    if (isQuotedPair(value)) value = value.substr(1, value.size() - 2);
    return value;
}

// The bytes to put after '=' so that readableValue gives back `value`: a value that blanks at
// its ends or a pair of quotes of its own would change is put in double quotes.
std::string valueOnDisk(std::string_view value) {
    bool changedByReader =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuotedPair(value));
    return changedByReader ? joined({"\"", value, "\""}) : std::string(value);
}

std::size_t bodyStart(std::string_view text) {
    return text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

// One line: its content is [begin, end), the next line starts at `next`.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    bool hasBreak() const { return next > end; }
};

Line lineAt(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (end == text.size()) return {begin, end, end};
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {begin, end, next};
}

enum class LineKind { Other, Section, Item };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::size_t valueBegin = 0;  // offsets in the whole text
    std::size_t valueEnd = 0;
};

ParsedLine parseLine(std::string_view text, const Line& line, Encoding encoding) {
    std::string_view content = text.substr(line.begin, line.end - line.begin);
    std::size_t first = content.find_first_not_of(" \t");
    if (first == npos || content[first] == ';') return {};
    if (content[first] == '[') {
        std::string_view inside = content.substr(first + 1);
        std::size_t close = findAscii(inside, ']', encoding);
        if (close != npos) return {LineKind::Section, trimBlanks(inside.substr(0, close)), 0, 0};
    }
    std::size_t equals = findAscii(content, '=', encoding);
    if (equals == npos) return {};
    std::size_t valueBegin = equals + 1;
    while (valueBegin < content.size() && isBlank(content[valueBegin])) ++valueBegin;
    std::size_t valueEnd = content.size();
    while (valueEnd > valueBegin && isBlank(content[valueEnd - 1])) --valueEnd;
    return {LineKind::Item, trimBlanks(content.substr(0, equals)), line.begin + valueBegin,
            line.begin + valueEnd};
}

// The line break the text already uses (its first one), CRLF for a text without any.
std::string_view lineBreakOf(std::string_view text) {
    std::size_t at = text.find_first_of("\r\n", bodyStart(text));
    if (at == npos) return "\r\n";
    if (text[at] == '\n') return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

struct Location {
    bool sectionFound = false;
    std::optional<ParsedLine> item;
    std::size_t insertAt = 0;       // after the section's last item line, or its header
    bool insertNeedsBreak = false;  // that line ends the text without a line break
};

Location locate(std::string_view text, std::string_view section, std::string_view key,
                Encoding encoding) {
    Location found;
    auto insertAfter = [&found](const Line& line) {
        found.insertAt = line.next;
        found.insertNeedsBreak = !line.hasBreak();
    };
    for (std::size_t pos = bodyStart(text); pos < text.size();) {
        Line line = lineAt(text, pos);
        ParsedLine parsed = parseLine(text, line, encoding);
        if (parsed.kind == LineKind::Section) {
            if (found.sectionFound) break;
            if (namesEqual(parsed.name, section, encoding)) {
                found.sectionFound = true;
                insertAfter(line);
            }
        } else if (parsed.kind == LineKind::Item && found.sectionFound) {
            if (namesEqual(parsed.name, key, encoding)) {
                found.item = parsed;
                break;
            }
            insertAfter(line);
        }
        pos = line.next;
    }
    return found;
}

// Whether the header and item lines written for these names read back as the same names.
bool canStore(std::string_view section, std::string_view key, std::string_view value,
              Encoding encoding) {
    if (section.empty() || key.empty() || key.front() == '[') return false;
    std::string header = joined({"[", section, "]"});
    ParsedLine parsedHeader = parseLine(header, lineAt(header, 0), encoding);
    if (parsedHeader.kind != LineKind::Section || parsedHeader.name != section) return false;
    std::string item = joined({key, "=", valueOnDisk(value)});
    ParsedLine parsedItem = parseLine(item, lineAt(item, 0), encoding);
    return parsedItem.kind == LineKind::Item && parsedItem.name == key &&
           readableValue(std::string_view(item).substr(
               parsedItem.valueBegin, parsedItem.valueEnd - parsedItem.valueBegin)) == value;
}

bool endsWithBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

Encoding encodingOf(std::string_view text) {
    return text.starts_with(kUtf8Bom) ? Encoding::Utf8 : Encoding::Gbk;
}

std::string storedForm(std::string_view value) {
    return valueAsWritten(value);
}

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    Location found = locate(text, cleaned(section), cleaned(key), encodingOf(text));
    if (!found.item) return std::nullopt;
    return std::string(readableValue(
        text.substr(found.item->valueBegin, found.item->valueEnd - found.item->valueBegin)));
}

std::optional<std::string> setValue(std::string_view text, std::string_view section,
                                    std::string_view key, std::string_view value) {
    Encoding encoding = encodingOf(text);
    std::string sectionName = cleaned(section);
    std::string keyName = cleaned(key);
    std::string givenValue = valueAsWritten(value);
    if (!canStore(sectionName, keyName, givenValue, encoding)) return std::nullopt;
    std::string newValue = valueOnDisk(givenValue);
    std::string_view lineBreak = lineBreakOf(text);

    Location found = locate(text, sectionName, keyName, encoding);
    std::string result;
    result.reserve(text.size() + sectionName.size() + keyName.size() + newValue.size() + 8);
    if (found.item) {
        result.append(text.substr(0, found.item->valueBegin));
        result.append(newValue);
        result.append(text.substr(found.item->valueEnd));
    } else if (found.sectionFound) {
        result.append(text.substr(0, found.insertAt));
        if (found.insertNeedsBreak) result.append(lineBreak);
        result.append(keyName).append("=").append(newValue).append(lineBreak);
        result.append(text.substr(found.insertAt));
    } else {
        result.append(text);
        if (text.size() > bodyStart(text) && !endsWithBreak(text)) result.append(lineBreak);
        result.append("[").append(sectionName).append("]").append(lineBreak);
        result.append(keyName).append("=").append(newValue).append(lineBreak);
    }
    return result;
}

}  // namespace km::platform::ini
