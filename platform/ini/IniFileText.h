#pragma once

#include <string>
#include <string_view>

// A settings file's bytes as the INI text rules see them, and back. GBK and UTF-8 files (the
// latter marked by their byte-order mark) are INI text as they are. A file that starts with
// the UTF-16LE byte-order mark, as an editor's "Unicode" save writes it, becomes UTF-8 text
// behind a UTF-8 mark; encoding that text again gives back the file's bytes exactly, an
// unpaired surrogate (kept as its three-byte form) and an odd last byte included.
namespace km::platform::ini {

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

struct FileText {
    bool utf16 = false;
    std::string text;     // INI text: GBK, or UTF-8 behind its mark
    std::string oddByte;  // a UTF-16 file's last byte when its length is odd
};

FileText decodeFile(std::string_view bytes);
std::string encodeFile(const FileText& file);

}  // namespace km::platform::ini
