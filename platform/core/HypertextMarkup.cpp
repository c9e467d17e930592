#include "platform/core/HypertextMarkup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace km::platform {
namespace {

// Bounds that keep a scan for a tag's or entity's end short, so that text full of stray '<'
// and '&' stays linear, and that keep pathological nesting from growing without limit.
constexpr std::size_t kMaxTagLength = 512;
constexpr std::size_t kMaxEntityLength = 12;
constexpr std::size_t kMaxOpenElements = 100;

char lowered(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) return false;
    }
    return true;
}

int hexDigitValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    const char l = lowered(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An entity at the start of `text` (which begins with '&'): its decoded text and its length,
// or nothing when it is not one we know.
std::optional<std::pair<std::string, std::size_t>> decodeEntity(std::string_view text) {
    const std::size_t semicolon = text.substr(0, kMaxEntityLength).find(';');
    if (semicolon == std::string_view::npos || semicolon < 2) return std::nullopt;
    const std::string_view body = text.substr(1, semicolon - 1);
    std::string decoded;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && lowered(body[1]) == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return std::nullopt;
        std::uint32_t cp = 0;
        for (char c : digits) {
            const int v = hex ? hexDigitValue(c) : (isAsciiDigit(c) ? c - '0' : -1);
            if (v < 0) return std::nullopt;
            cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(v);  // at most 9 digits
        }
        appendUtf8(decoded, cp);
    } else {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNamed{{
            {"amp", "&"},
            {"lt", "<"},
            {"gt", ">"},
            {"quot", "\""},
            {"apos", "'"},
            {"nbsp", "\xC2\xA0"},
        }};
        for (const auto& [name, value] : kNamed) {
            if (equalsIgnoringCase(body, name)) decoded = value;
        }
        if (decoded.empty()) return std::nullopt;
    }
    return std::pair{std::move(decoded), semicolon + 1};
}

std::string decodeEntities(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            if (auto entity = decodeEntity(text.substr(i))) {
                out += entity->first;
                i += entity->second;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

struct Attribute {
    std::string name;  // lower case
    std::string value;
};

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<Attribute> attributes;
    std::size_t length = 0;  // from '<' through '>'
};

// Reads one attribute at text[i] onwards; returns false when the tag cannot be completed.
bool readAttribute(std::string_view text, std::size_t& i, Tag& tag) {
    Attribute attribute;
    while (i < text.size() && !isBlank(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/') {
        attribute.name += lowered(text[i++]);
    }
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
        ++i;
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i >= text.size()) return false;
        const std::size_t start = i;
        if (text[i] == '"' || text[i] == '\'') {
            const std::size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos) return false;
            attribute.value = decodeEntities(text.substr(start + 1, close - start - 1));
            i = close + 1;
        } else {
            while (i < text.size() && !isBlank(text[i]) && text[i] != '>') ++i;
            attribute.value = decodeEntities(text.substr(start, i - start));
        }
    }
    if (!attribute.name.empty()) tag.attributes.push_back(std::move(attribute));
    return true;
}

// A tag at the start of `text` (which begins with '<'), or nothing when the '<' is plain text.
std::optional<Tag> readTag(std::string_view text) {
    text = text.substr(0, kMaxTagLength);
    if (text.find('>') == std::string_view::npos) return std::nullopt;
    Tag tag;
    std::size_t i = 1;
    if (i < text.size() && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    if (i >= text.size() || !isAsciiLetter(text[i])) return std::nullopt;
    while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]))) {
        tag.name += lowered(text[i++]);
    }
    while (i < text.size()) {
        const char c = text[i];
        if (c == '>') {
            tag.length = i + 1;
            return tag;
        }
        if (isBlank(c) || c == '/') {
            ++i;
        } else if (!readAttribute(text, i, tag)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const Attribute* findAttribute(const Tag& tag, std::string_view name) {
    for (const Attribute& a : tag.attributes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

struct Style {
    bool bold = false;
    std::optional<Rgb> colour;
    std::string link;
    friend bool operator==(const Style&, const Style&) = default;
};

enum class ElementKind { Bold, Font, Anchor };

// What an open element contributes to the style of the text inside it.
struct OpenElement {
    ElementKind kind;
    std::optional<Rgb> colour;        // Font
    std::optional<std::string> href;  // Anchor
    Style inside;
};

class Parser {
  public:
    explicit Parser(std::string_view markup) : text_(markup) {
        lastCommentEnd_ = text_.rfind("-->");
    }

    std::vector<MarkupLine> run() && {
        std::size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == '\r') {
                i += (i + 1 < text_.size() && text_[i + 1] == '\n') ? 2u : 1u;
                breakLine();
            } else if (c == '\n') {
                ++i;
                breakLine();
            } else if (c == '<') {
                i += consumeMarkup(i);
            } else if (c == '&') {
                i += consumeEntity(i);
            } else {
                const std::size_t end = text_.find_first_of("\r\n<&", i);
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                appendText(text_.substr(i, stop - i));
                i = stop;
            }
        }
        lines_.push_back(std::move(current_));
        return std::move(lines_);
    }

  private:
    const Style& style() const { return open_.empty() ? base_ : open_.back().inside; }

    void appendText(std::string_view piece) {
        if (piece.empty()) return;
        const Style& s = style();
        if (!current_.runs.empty()) {
            TextRun& last = current_.runs.back();
            if (last.bold == s.bold && last.colour == s.colour && last.link == s.link) {
                last.text += piece;
                return;
            }
        }
        current_.runs.push_back(TextRun{std::string(piece), s.bold, s.colour, s.link});
    }

    void breakLine() {
        lines_.push_back(std::move(current_));
        current_ = MarkupLine{};
    }

    std::size_t consumeEntity(std::size_t i) {
        if (auto entity = decodeEntity(text_.substr(i))) {
            appendText(entity->first);
            return entity->second;
        }
        appendText("&");
        return 1;
    }

    // Comments and declarations (<!...>, <?...>) are skipped; returns how much was consumed.
    std::optional<std::size_t> skipDeclaration(std::size_t i) {
        const std::string_view rest = text_.substr(i);
        if (rest.size() < 2 || (rest[1] != '!' && rest[1] != '?')) return std::nullopt;
        if (rest.starts_with("<!--")) {
            if (lastCommentEnd_ == std::string_view::npos || lastCommentEnd_ < i + 4) {
                return std::nullopt;
            }
            return text_.find("-->", i + 4) + 3 - i;
        }
        const std::size_t close = rest.substr(0, kMaxTagLength).find('>');
        if (close == std::string_view::npos) return std::nullopt;
        return close + 1;
    }

    std::size_t consumeMarkup(std::size_t i) {
        if (auto skipped = skipDeclaration(i)) return *skipped;
        std::optional<Tag> tag = readTag(text_.substr(i));
        if (!tag) {
            appendText("<");
            return 1;
        }
        apply(*tag);
        return tag->length;
    }

    void apply(const Tag& tag) {
        if (tag.name == "br") {
            if (!tag.closing) breakLine();
            return;
        }
        std::optional<ElementKind> kind;
        if (tag.name == "b" || tag.name == "strong") kind = ElementKind::Bold;
        if (tag.name == "font") kind = ElementKind::Font;
        if (tag.name == "a") kind = ElementKind::Anchor;
        if (!kind) return;
        if (tag.closing) {
            close(*kind);
        } else {
            open(*kind, tag);
        }
    }

    void open(ElementKind kind, const Tag& tag) {
        if (open_.size() >= kMaxOpenElements) return;
        OpenElement element{kind, std::nullopt, std::nullopt, {}};
        if (kind == ElementKind::Font) {
            if (const Attribute* color = findAttribute(tag, "color")) {
                element.colour = parseColour(color->value);
            }
        }
        if (kind == ElementKind::Anchor) {
            if (const Attribute* href = findAttribute(tag, "href")) element.href = href->value;
        }
        element.inside = styleWithin(element, style());
        open_.push_back(std::move(element));
    }

    // Ends the innermost open element of this kind; the elements opened inside it stay open
    // and lose what they inherited from it.
    void close(ElementKind kind) {
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].kind != kind) continue;
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(k));
            for (std::size_t j = k; j < open_.size(); ++j) {
                open_[j].inside = styleWithin(open_[j], j == 0 ? base_ : open_[j - 1].inside);
            }
            return;
        }
    }

    static Style styleWithin(const OpenElement& element, Style outer) {
        switch (element.kind) {
            case ElementKind::Bold:
                outer.bold = true;
                break;
            case ElementKind::Font:
                if (element.colour) outer.colour = element.colour;
                break;
            case ElementKind::Anchor:
                if (element.href) outer.link = *element.href;
                break;
        }
        return outer;
    }

    std::string_view text_;
    std::size_t lastCommentEnd_ = std::string_view::npos;
    Style base_;
    std::vector<OpenElement> open_;
    MarkupLine current_;
    std::vector<MarkupLine> lines_;
};

}  // namespace

std::optional<Rgb> parseColour(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    const bool hash = !text.empty() && text.front() == '#';
    const std::string_view digits = hash ? text.substr(1) : text;
    const bool allHex = !digits.empty() && [&] {
        for (char c : digits) {
            if (hexDigitValue(c) < 0) return false;
        }
        return true;
    }();
    if (allHex && digits.size() == 6) {
        auto byteAt = [&](std::size_t k) {
            return static_cast<std::uint8_t>(hexDigitValue(digits[k]) * 16 +
                                             hexDigitValue(digits[k + 1]));
        };
        return Rgb{byteAt(0), byteAt(2), byteAt(4)};
    }
    if (allHex && hash && digits.size() == 3) {
        auto doubled = [&](std::size_t k) {
            return static_cast<std::uint8_t>(hexDigitValue(digits[k]) * 17);
        };
        return Rgb{doubled(0), doubled(1), doubled(2)};
    }
    static constexpr std::array<std::pair<std::string_view, Rgb>, 16> kNames{{
        {"black", {0, 0, 0}},
        {"silver", {192, 192, 192}},
        {"gray", {128, 128, 128}},
        {"white", {255, 255, 255}},
        {"maroon", {128, 0, 0}},
        {"red", {255, 0, 0}},
        {"purple", {128, 0, 128}},
        {"fuchsia", {255, 0, 255}},
        {"green", {0, 128, 0}},
        {"lime", {0, 255, 0}},
        {"olive", {128, 128, 0}},
        {"yellow", {255, 255, 0}},
        {"navy", {0, 0, 128}},
        {"blue", {0, 0, 255}},
        {"teal", {0, 128, 128}},
        {"aqua", {0, 255, 255}},
    }};
    for (const auto& [name, rgb] : kNames) {
        if (equalsIgnoringCase(text, name)) return rgb;
    }
    return std::nullopt;
}

std::vector<MarkupLine> parseHypertext(std::string_view markup) {
    return Parser(markup).run();
}

}  // namespace km::platform
