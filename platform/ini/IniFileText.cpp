#include "platform/ini/IniFileText.h"

#include <cstddef>
#include <cstdint>

#include "platform/ini/IniText.h"

namespace km::platform::ini {
namespace {

void appendUtf8(std::string& out, std::uint32_t code) {
    auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::uint32_t unitAt(std::string_view bytes, std::size_t i, bool bigEndian) {
    std::uint32_t first = static_cast<unsigned char>(bytes[i]);
    std::uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8) | second : first | (second << 8);
}

std::size_t sequenceLength(unsigned lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// One character of UTF-8 text at `i`, surrogates allowed; a byte that starts no character
// counts as U+FFFD on its own.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& i) {
    auto byteAt = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t length = sequenceLength(byteAt(i));
    bool whole = length > 0 && i + length <= text.size();
    std::uint32_t code = length == 1 ? byteAt(i) : byteAt(i) & (0x7Fu >> length);
    for (std::size_t k = 1; whole && k < length; ++k) {
        whole = (byteAt(i + k) & 0xC0) == 0x80;
        code = (code << 6) | (byteAt(i + k) & 0x3Fu);
    }
    if (!whole || (length > 1 && code < smallest[length]) || code > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

}  // namespace

FileText decodeFile(std::string_view bytes) {
    const bool bigEndian = bytes.starts_with(kUtf16BeBom);
    if (!bigEndian && !bytes.starts_with(kUtf16LeBom))
        return {false, false, std::string(bytes), {}};
    FileText file{true, bigEndian, std::string(kUtf8Bom), {}};
    file.text.reserve(bytes.size() * 3 / 2);
    std::size_t end = bytes.size() - (bytes.size() % 2);
    if (end < bytes.size()) file.oddByte = bytes.substr(end);
    auto unitAtIndex = [&](std::size_t i) { return unitAt(bytes, i, bigEndian); };
    for (std::size_t i = kUtf16LeBom.size(); i < end; i += 2) {
        std::uint32_t unit = unitAtIndex(i);
        if (isHighSurrogate(unit) && i + 2 < end && isLowSurrogate(unitAtIndex(i + 2))) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAtIndex(i + 2) - 0xDC00);
            i += 2;
        }
        appendUtf8(file.text, unit);
    }
    return file;
}

std::string encodeFile(const FileText& file) {
    if (!file.utf16) return file.text;
    std::string_view text = file.text;
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    std::string bytes(file.bigEndian ? kUtf16BeBom : kUtf16LeBom);
    bytes.reserve(kUtf16LeBom.size() + text.size() * 2 + file.oddByte.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = nextCodePoint(text, i);
        if (code >= 0x10000) {
            appendUnit(bytes, 0xD800 + ((code - 0x10000) >> 10), file.bigEndian);
            appendUnit(bytes, 0xDC00 + ((code - 0x10000) & 0x3FF), file.bigEndian);
        } else {
            appendUnit(bytes, code, file.bigEndian);
        }
    }
    bytes += file.oddByte;
    return bytes;
}

}  // namespace km::platform::ini
