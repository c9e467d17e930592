#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/TextCodec.h"

namespace km::platform {

// Settings files on a FileSystem, in GBK through a TextCodec. A file that starts with a UTF-8
// byte-order mark is taken as UTF-8 throughout and stays UTF-8 when written; one that starts
// with a UTF-16 mark is read as UTF-16 in that byte order and stays so, with its mark, when
// written.
class IniFileStore final : public IniStore {
  public:
    IniFileStore(FileSystem& files, const TextCodec& codec) : files_(files), codec_(codec) {}

    std::vector<std::optional<std::string>> readItems(std::string_view path,
                                                      std::span<const IniKey> keys) const override;
    Status writeItems(std::string_view path, std::span<const IniItem> items) override;

  private:
    // The text in the file's own encoding, from the UTF-8 the program holds.
    std::string toFileText(std::string_view utf8, bool fileIsUtf8) const;

    FileSystem& files_;
    const TextCodec& codec_;
};

}  // namespace km::platform
