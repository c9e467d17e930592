#pragma once

#include <string>
#include <string_view>

// A settings file's bytes as the INI text rules see them, and back. GBK and UTF-8 files (the
// latter marked by their byte-order mark) are INI text as they are. A file that starts with
// a UTF-16 byte-order mark, little-endian as an editor's "Unicode" save writes it or big-endian
// as its "Unicode big endian" does, becomes UTF-8 text behind a UTF-8 mark; encoding that text
// again gives back the file's bytes exactly, in the same byte order, an unpaired surrogate (kept
// as its three-byte form) and an odd last byte included.
namespace km::platform::ini {

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

struct FileText {
    bool utf16 = false;
    bool bigEndian = false;  // of a UTF-16 file
    std::string text;        // INI text: GBK, or UTF-8 behind its mark
    std::string oddByte;     // a UTF-16 file's last byte when its length is odd
};

FileText decodeFile(std::string_view bytes);
std::string encodeFile(const FileText& file);

}  // namespace km::platform::ini
