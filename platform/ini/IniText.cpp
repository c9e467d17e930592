#include "platform/ini/IniText.h"

#include <algorithm>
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

// A hash that names equal to namesEqual share: ASCII letters folded, GBK pairs kept as they are.
std::uint64_t nameHash(std::string_view name, Encoding encoding) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    };
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = charLength(name, i, encoding);
        if (length == 2) {
            mix(name[i]);
            mix(name[i + 1]);
        } else {
            mix(foldAscii(name[i]));
        }
        i += length;
    }
    return hash;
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
    return Document(text).find(section, key);
}

std::optional<std::string> setValue(std::string_view text, std::string_view section,
                                    std::string_view key, std::string_view value) {
    Document document(text);
    if (!document.set(section, key, value)) return std::nullopt;
    return document.text();
}

Document::Document(std::string_view text)
    : text_(text), encoding_(encodingOf(text)), lineBreak_(lineBreakOf(text)) {
    for (std::size_t pos = bodyStart(text); pos < text.size();) {
        const Line line = lineAt(text, pos);
        const ParsedLine parsed = parseLine(text, line, encoding_);
        if (parsed.kind == LineKind::Section) {
            if (!sections_.empty()) sections_.back().bodyEnd = line.begin;
            Section section;
            section.headerBegin = line.begin;
            section.bodyBegin = line.next;
            section.bodyEnd = text.size();
            section.insertAt = line.next;
            sectionNames_.push_back({nameHash(parsed.name, encoding_), sections_.size()});
            sections_.push_back(std::move(section));
        }
        pos = line.next;
    }
    std::stable_sort(sectionNames_.begin(), sectionNames_.end(),
                     [](const NameRef& a, const NameRef& b) { return a.hash < b.hash; });
}

void Document::indexKeys(Section& section) const {
    section.indexed = true;
    for (std::size_t pos = section.bodyBegin; pos < section.bodyEnd;) {
        const Line line = lineAt(text_, pos);
        const ParsedLine parsed = parseLine(text_, line, encoding_);
        if (parsed.kind == LineKind::Item) {
            section.keys.push_back({nameHash(parsed.name, encoding_), line.begin});
            section.insertAt = line.next;
        }
        pos = line.next;
    }
    std::stable_sort(section.keys.begin(), section.keys.end(),
                     [](const NameRef& a, const NameRef& b) { return a.hash < b.hash; });
}

Document::Found Document::locate(const std::string& section, const std::string& key) const {
    Found found;
    const std::uint64_t sectionHash = nameHash(section, encoding_);
    auto named =
        std::lower_bound(sectionNames_.begin(), sectionNames_.end(), sectionHash,
                         [](const NameRef& ref, std::uint64_t hash) { return ref.hash < hash; });
    for (; named != sectionNames_.end() && named->hash == sectionHash; ++named) {
        Section& candidate = sections_[named->at];
        const ParsedLine header = parseLine(text_, lineAt(text_, candidate.headerBegin), encoding_);
        if (namesEqual(header.name, section, encoding_)) {
            found.section = &candidate;
            break;
        }
    }
    if (found.section == nullptr) {
        for (Section& candidate : sections_) {
            if (candidate.added && namesEqual(candidate.addedName, section, encoding_)) {
                found.section = &candidate;
                break;
            }
        }
    }
    if (found.section == nullptr) return found;
    Section& in = *found.section;
    if (!in.added) {
        if (!in.indexed) indexKeys(in);
        const std::uint64_t keyHash = nameHash(key, encoding_);
        auto item = std::lower_bound(
            in.keys.begin(), in.keys.end(), keyHash,
            [](const NameRef& ref, std::uint64_t hash) { return ref.hash < hash; });
        for (; item != in.keys.end() && item->hash == keyHash; ++item) {
            const ParsedLine parsed = parseLine(text_, lineAt(text_, item->at), encoding_);
            if (namesEqual(parsed.name, key, encoding_)) {
                found.lineBegin = item->at;
                return found;
            }
        }
    }
    for (AddedItem& added : in.newItems) {
        if (namesEqual(added.key, key, encoding_)) {
            found.added = &added;
            break;
        }
    }
    return found;
}

std::optional<std::string> Document::find(std::string_view section, std::string_view key) const {
    const Found found = locate(cleaned(section), cleaned(key));
    if (found.added != nullptr) return std::string(readableValue(found.added->valueOnDisk));
    if (!found.lineBegin) return std::nullopt;
    const ParsedLine item = parseLine(text_, lineAt(text_, *found.lineBegin), encoding_);
    if (const auto replaced = replaced_.find(item.valueBegin); replaced != replaced_.end())
        return std::string(readableValue(replaced->second.valueOnDisk));
    return std::string(
        readableValue(text_.substr(item.valueBegin, item.valueEnd - item.valueBegin)));
}

bool Document::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string sectionName = cleaned(section);
    const std::string keyName = cleaned(key);
    const std::string givenValue = valueAsWritten(value);
    if (!canStore(sectionName, keyName, givenValue, encoding_)) return false;
    std::string newValue = valueOnDisk(givenValue);

    const Found found = locate(sectionName, keyName);
    if (found.added != nullptr) {
        found.added->valueOnDisk = std::move(newValue);
    } else if (found.lineBegin) {
        const ParsedLine item = parseLine(text_, lineAt(text_, *found.lineBegin), encoding_);
        replaced_[item.valueBegin] = {item.valueEnd, std::move(newValue)};
    } else if (found.section != nullptr) {
        found.section->newItems.push_back({keyName, std::move(newValue)});
    } else {
        Section added;
        added.added = true;
        added.addedName = sectionName;
        added.indexed = true;
        added.newItems.push_back({keyName, std::move(newValue)});
        sections_.push_back(std::move(added));
    }
    return true;
}

std::string Document::text() const {
    // Each insertion goes where setValue would have put it: after the last item line of its
    // section, so the edits come out in the order of the text. A value that ends the text
    // without a line break is replaced before the items that follow its line.
    std::vector<const Section*> insertions;
    std::size_t extra = 0;
    for (const Section& section : sections_) {
        for (const AddedItem& item : section.newItems)
            extra += item.key.size() + item.valueOnDisk.size() + 2 * lineBreak_.size() + 3;
        if (!section.added && !section.newItems.empty()) insertions.push_back(&section);
        if (section.added) extra += section.addedName.size() + lineBreak_.size() + 3;
    }
    std::sort(insertions.begin(), insertions.end(),
              [](const Section* a, const Section* b) { return a->insertAt < b->insertAt; });
    for (const auto& [begin, replacement] : replaced_) extra += replacement.valueOnDisk.size();

    std::string out;
    out.reserve(text_.size() + extra);
    std::size_t cursor = 0;
    // A CR that ends a new line before an LF of the text makes one CRLF break with it, so the
    // next new line goes after that LF, as it would when written on its own.
    auto appendItems = [this, &out, &cursor](const Section& section) {
        for (const AddedItem& item : section.newItems) {
            out.append(item.key).append("=").append(item.valueOnDisk).append(lineBreak_);
            if (lineBreak_ == "\r" && cursor < text_.size() && text_[cursor] == '\n') {
                out.push_back('\n');
                ++cursor;
            }
        }
    };
    auto nextInsertion = insertions.begin();
    auto nextReplacement = replaced_.begin();
    for (;;) {
        const bool insertionFirst = nextInsertion != insertions.end() &&
                                    (nextReplacement == replaced_.end() ||
                                     (*nextInsertion)->insertAt < nextReplacement->first);
        if (insertionFirst) {
            const Section& section = **nextInsertion++;
            out.append(text_.substr(cursor, section.insertAt - cursor));
            cursor = section.insertAt;
            // The section's last line ends the text without a line break.
            if (!endsWithBreak(out)) out.append(lineBreak_);
            appendItems(section);
        } else if (nextReplacement != replaced_.end()) {
            const auto& [begin, replacement] = *nextReplacement++;
            out.append(text_.substr(cursor, begin - cursor));
            out.append(replacement.valueOnDisk);
            cursor = replacement.valueEnd;
        } else {
            break;
        }
    }
    out.append(text_.substr(cursor));
    cursor = text_.size();
    for (const Section& section : sections_) {
        if (!section.added) continue;
        if (out.size() > bodyStart(out) && !endsWithBreak(out)) out.append(lineBreak_);
        out.append("[").append(section.addedName).append("]").append(lineBreak_);
        appendItems(section);
    }
    return out;
}

}  // namespace km::platform::ini
