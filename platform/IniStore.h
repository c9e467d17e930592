#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace km::platform {

struct IniKey {
    std::string section;
    std::string key;
};

struct IniItem {
    std::string section;
    std::string key;
    std::string value;
};

// INI items in settings files, with the rules players' hand-edited files have always followed:
// section and key names match without regard to case, the first occurrence wins, blanks around
// names and values are ignored, ';' lines are comments, a value ends at a NUL and loses one
// pair of matching quotes around it, LF, CRLF and CR lines and the UTF-8, UTF-16LE and UTF-16BE
// byte-order marks are accepted. Names and values are UTF-8 here and GBK on disk unless a mark says
// otherwise.
class IniStore {
  public:
    virtual ~IniStore() = default;

    // The values of the keys, in their order, from one read of the file; nullopt for each one
    // whose file, section or key is missing.
    virtual std::vector<std::optional<std::string>> readItems(
        std::string_view path, std::span<const IniKey> keys) const = 0;

    // nullopt when the file, the section or the key is missing.
    std::optional<std::string> readItem(std::string_view path, std::string_view section,
                                        std::string_view key) const {
        const IniKey wanted{std::string(section), std::string(key)};
        return readItems(path, std::span(&wanted, 1)).front();
    }

    // Writes the items in order, from one read and in one write of the file, as item-by-item
    // writes would: an existing key gets its new
    // value in place, a missing key is appended to its section, a missing section is appended
    // to the file, a missing file is created. Every other byte of the file stays as it was; new
    // lines end as the file's lines do. Each value reads back as it was given (a value that
    // blanks or quotes at its ends would change is written in quotes).
    // The file is replaced in one atomic step; on failure it is left untouched.
    virtual Status writeItems(std::string_view path, std::span<const IniItem> items) = 0;
};

}  // namespace km::platform
