#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One text read and edited as findValue and setValue do it item by item, with the text scanned
// once: a load or a save of many items costs one pass, however long the file. `text` must outlive
// the document. text() gives exactly what the same setValue calls in the same order would give.
class Document {
  public:
    explicit Document(std::string_view text);

    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // false, and nothing changed, where setValue gives nullopt.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    std::string text() const;

  private:
    struct NameRef {
        std::uint64_t hash;
        std::size_t at;  // a header's or an item line's begin; an index into sections_
    };
    struct AddedItem {
        std::string key;
        std::string valueOnDisk;
    };
    struct Section {
        std::size_t headerBegin = 0;  // in the text; none for a section the document added
        std::size_t bodyBegin = 0;
        std::size_t bodyEnd = 0;
        bool added = false;
        std::string addedName;
        bool indexed = false;
        std::vector<NameRef> keys;        // of the body's item lines, by hash, then place
        std::size_t insertAt = 0;         // after the body's last item line, or the header
        std::vector<AddedItem> newItems;  // go at insertAt, in this order
    };
    struct Replacement {
        std::size_t valueEnd;
        std::string valueOnDisk;
    };
    struct Found {
        Section* section = nullptr;
        std::optional<std::size_t> lineBegin;  // an item line of the text
        AddedItem* added = nullptr;            // an item the document added
    };

    Found locate(const std::string& section, const std::string& key) const;
    void indexKeys(Section& section) const;

    std::string_view text_;
    Encoding encoding_;
    std::string_view lineBreak_;
    mutable std::vector<Section> sections_;        // the text's headers in order, then added ones
    std::vector<NameRef> sectionNames_;            // the text's headers, by hash, then place
    std::map<std::size_t, Replacement> replaced_;  // by the value's begin in the text
};

}  // namespace km::platform::ini
