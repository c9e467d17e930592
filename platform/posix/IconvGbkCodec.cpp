#include "platform/posix/IconvGbkCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace km::platform {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One conversion between UTF-8 and GBK. CP936 is what Windows writes; some C libraries only
// know it as GBK.
class Converter {
  public:
    explicit Converter(bool toGbk) {
        for (const char* gbk : {"CP936", "GBK"}) {
            cd_ = toGbk ? iconv_open(gbk, "UTF-8") : iconv_open("UTF-8", gbk);
            if (valid()) return;
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

unsigned byteOf(char c) {
    return static_cast<unsigned char>(c);
}

// Bytes of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view s) {
    unsigned lead = byteOf(s[0]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byteOf(s[i]) & 0xC0) != 0x80) return 0;
    }
    unsigned second = length > 1 ? byteOf(s[1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;  // overlong, surrogate or beyond U+10FFFF
    }
    return length;
}

// Bytes to skip over a GBK sequence iconv refused: a whole lead and trail pair that maps to
// nothing, else the single stray byte.
std::size_t gbkSequenceLength(std::string_view s) {
    if (s.size() >= 2) {
        unsigned lead = byteOf(s[0]);
        unsigned trail = byteOf(s[1]);
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            return 2;
        }
    }
    return 1;
}

// Byte-wise stand-in when the C library has no GBK converter: ASCII is the same in both.
std::string asciiOnly(std::string_view input, std::string_view replacement) {
    std::string output;
    for (char c : input) {
        if (byteOf(c) < 0x80) {
            output.push_back(c);
        } else {
            output.append(replacement);
        }
    }
    return output;
}

// Converts `input`, putting `replacement` for each sequence iconv refuses; `skip` tells how
// many input bytes such a sequence spans.
std::string convert(bool toGbk, std::string_view input, std::string_view replacement,
                    std::size_t (*skip)(std::string_view)) {
    Converter converter(toGbk);
    if (!converter.valid()) return asciiOnly(input, replacement);

    std::string output;
    std::string buffer(input.size() * 2 + 16, '\0');
    while (!input.empty()) {
        // iconv's prototype predates const; it does not write through the input pointer.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        int error = errno;
        output.append(buffer.data(), buffer.size() - outLeft);
        input.remove_prefix(input.size() - inLeft);
        if (result != static_cast<std::size_t>(-1) || input.empty()) break;
        if (error == E2BIG) continue;
        output.append(replacement);
        if (error == EINVAL) break;  // cut off at the end
        std::size_t length = skip(input);
        input.remove_prefix(length == 0 ? 1 : length);
    }
    return output;
}

}  // namespace

std::string IconvGbkCodec::utf8ToGbk(std::string_view utf8) const {
    return convert(true, utf8, "?", utf8SequenceLength);
}

std::string IconvGbkCodec::gbkToUtf8(std::string_view gbk) const {
    return convert(false, gbk, kReplacementCharacter, gbkSequenceLength);
}

}  // namespace km::platform
