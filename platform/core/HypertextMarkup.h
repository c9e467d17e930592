#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowTable.h"

// The small HTML subset of the help text, parsed into styled runs, for the hypertext box of every
// backend.
namespace km::platform {

struct TextRun {
    std::string text;  // UTF-8, entities already decoded
    bool bold = false;
    std::optional<Rgb> colour;  // empty: the body colour
    std::string link;           // the href of the enclosing <a>, empty when not a link
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One line of the text as its CR LF pairs delimit it; an empty line has no runs.
struct MarkupLine {
    std::vector<TextRun> runs;
    friend bool operator==(const MarkupLine&, const MarkupLine&) = default;
};

// Line breaks are CR LF (a lone CR or LF, and <br>, count as one too). Tags: <a href>, <b>,
// <font color> with "#rrggbb", "#rgb" or a colour name; they nest, and a closing tag ends the
// innermost open element of its name. Entities: &amp; &lt; &gt; &quot; &apos; &nbsp; and
// numeric ones. Whitespace is kept as written. Unknown tags are dropped; anything that does not
// parse as a tag or entity is shown as text. Never fails, and runs in time linear in the input.
std::vector<MarkupLine> parseHypertext(std::string_view markup);

// "#rrggbb", "#rgb" or one of the sixteen HTML colour names, case-insensitive.
std::optional<Rgb> parseColour(std::string_view text);

}  // namespace km::platform
