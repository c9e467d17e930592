#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/HypertextMarkup.h"

namespace km::platform {

// Readable failure messages; found by argument lookup, so it sits beside TextRun's namespace.
void PrintTo(const TextRun& run, std::ostream* os) {
    *os << "{\"" << run.text << "\"" << (run.bold ? " bold" : "");
    if (run.colour) {
        *os << " rgb(" << int(run.colour->r) << "," << int(run.colour->g) << ","
            << int(run.colour->b) << ")";
    }
    if (!run.link.empty()) *os << " link " << run.link;
    *os << "}";
}

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};

TextRun plain(std::string text) {
    return TextRun{std::move(text), false, std::nullopt, ""};
}
TextRun bold(std::string text) {
    return TextRun{std::move(text), true, std::nullopt, ""};
}
TextRun coloured(std::string text, Rgb colour, bool isBold = false) {
    return TextRun{std::move(text), isBold, colour, ""};
}
TextRun linked(std::string text, std::string href) {
    return TextRun{std::move(text), false, std::nullopt, std::move(href)};
}

MarkupLine line(std::vector<TextRun> runs) {
    return MarkupLine{std::move(runs)};
}
const MarkupLine kEmptyLine{};

struct ParseCase {
    const char* name;
    std::string markup;
    std::vector<MarkupLine> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseHypertext : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseHypertext, GivesTheStyledRunsOfEachLine) {
    EXPECT_EQ(parseHypertext(GetParam().markup), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ParseHypertext,
    testing::Values(
        ParseCase{"only_text", "    plain text", {line({plain("    plain text")})}},
        ParseCase{"empty", "", {kEmptyLine}},
        ParseCase{"bold", "a<b>bold</b>c", {line({plain("a"), bold("bold"), plain("c")})}},
        ParseCase{"strong_is_bold", "<strong>s</strong>", {line({bold("s")})}},
        ParseCase{
            "font_hex", "<font color=\"#ff0000\">red</font>", {line({coloured("red", kRed)})}},
        ParseCase{
            "font_name_unquoted", "<font color=blue>x</font>", {line({coloured("x", kBlue)})}},
        ParseCase{"font_single_quotes_upper_case",
                  "<FONT COLOR='GREEN'>x</Font>",
                  {line({coloured("x", kGreen)})}},
        ParseCase{"font_unknown_colour_keeps_outer",
                  "<font color=red><font color=nonsense>x</font>y</font>",
                  {line({coloured("xy", kRed)})}},
        ParseCase{"link",
                  "see <a href=\"http://example.com/\">site</a>.",
                  {line({plain("see "), linked("site", "http://example.com/"), plain(".")})}},
        ParseCase{"link_without_href_is_text", "<a name=top>x</a>", {line({plain("x")})}},
        ParseCase{
            "unknown_tags_dropped", "<i>x</i><p>y<span class=c>z</span>", {line({plain("xyz")})}},
        ParseCase{"comment_and_doctype_skipped",
                  "<!DOCTYPE html>a<!-- <b>no</b> -->b",
                  {line({plain("ab")})}},
        ParseCase{"br_breaks_the_line",
                  "a<br>b<br/>c",
                  {line({plain("a")}), line({plain("b")}), line({plain("c")})}}));

INSTANTIATE_TEST_SUITE_P(
    Nesting, ParseHypertext,
    testing::Values(
        ParseCase{"colour_inside_bold",
                  "<b>a<font color=#ff0000>b</font>c</b>",
                  {line({bold("a"), coloured("b", kRed, true), bold("c")})}},
        ParseCase{"inner_colour_wins",
                  "<font color=red>a<font color=blue>b</font>c</font>",
                  {line({coloured("a", kRed), coloured("b", kBlue), coloured("c", kRed)})}},
        ParseCase{"bold_link",
                  "<a href=\"mailto:x@y.z\"><b>mail</b></a>",
                  {line({TextRun{"mail", true, std::nullopt, "mailto:x@y.z"}})}},
        ParseCase{"misnested_close_ends_only_its_element",
                  "<b><font color=red>x</b>y</font>z",
                  {line({coloured("x", kRed, true), coloured("y", kRed), plain("z")})}},
        ParseCase{"green_run_spans_two_lines",
                  "<font color=\"green\">first\r\nsecond</font>\r\nthird",
                  {line({coloured("first", kGreen)}), line({coloured("second", kGreen)}),
                   line({plain("third")})}},
        ParseCase{"help_line_four",
                  "<b>使用说明：</b><font color=\"#ff0000\">可随时按F1调出本窗口</font>",
                  {line({bold("使用说明："), coloured("可随时按F1调出本窗口", kRed)})}}));

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, ParseHypertext,
    testing::Values(ParseCase{"crlf", "a\r\nb", {line({plain("a")}), line({plain("b")})}},
                    ParseCase{"empty_lines_kept",
                              "a\r\n\r\nb",
                              {line({plain("a")}), kEmptyLine, line({plain("b")})}},
                    ParseCase{"trailing_break_gives_empty_last_line",
                              "a\r\n",
                              {line({plain("a")}), kEmptyLine}},
                    ParseCase{"lone_lf_and_cr",
                              "a\nb\rc",
                              {line({plain("a")}), line({plain("b")}), line({plain("c")})}},
                    ParseCase{"link_split_at_break",
                              "<a href=h>x\r\ny</a>",
                              {line({linked("x", "h")}), line({linked("y", "h")})}}));

INSTANTIATE_TEST_SUITE_P(
    Entities, ParseHypertext,
    testing::Values(ParseCase{"named", "&amp;&lt;&gt;&quot;&apos;", {line({plain("&<>\"'")})}},
                    ParseCase{"nbsp",
                              "a&nbsp;b",
                              {line({plain("a\xC2\xA0"
                                           "b")})}},
                    ParseCase{"numeric", "&#65;&#x4E2D;&#X41;", {line({plain("A中A")})}},
                    ParseCase{"invalid_code_point_replaced",
                              "&#0;&#xD800;&#x110000;",
                              {line({plain("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")})}},
                    ParseCase{"unknown_or_unterminated_shown",
                              "&copy; & &amp &#; &#xZ;",
                              {line({plain("&copy; & &amp &#; &#xZ;")})}},
                    ParseCase{"entity_in_href",
                              "<a href=\"http://h/?a=1&amp;b=2\">q</a>",
                              {line({linked("q", "http://h/?a=1&b=2")})}}));

INSTANTIATE_TEST_SUITE_P(
    Malformed, ParseHypertext,
    testing::Values(
        ParseCase{"unterminated_tag_is_text", "a<b", {line({plain("a<b")})}},
        ParseCase{"lone_angle_is_text", "1 < 2 > 0", {line({plain("1 < 2 > 0")})}},
        ParseCase{
            "unclosed_bold_runs_to_the_end", "<b>x\r\ny", {line({bold("x")}), line({bold("y")})}},
        ParseCase{"stray_close_ignored", "</b></font></a>x", {line({plain("x")})}},
        ParseCase{"unterminated_quote_is_text", "<a href=\"x>y", {line({plain("<a href=\"x>y")})}},
        ParseCase{"empty_tag_is_text", "<>x</>", {line({plain("<>x</>")})}},
        ParseCase{"unterminated_comment_is_text", "<!-- x", {line({plain("<!-- x")})}},
        ParseCase{"close_tag_with_attributes", "<b>x</b junk=1>y", {line({bold("x"), plain("y")})}},
        ParseCase{
            "embedded_nul", std::string("a\0b", 3), {line({plain(std::string("a\0b", 3))})}}));

TEST(ParseHypertextLarge, HugeJunkKeepsEveryCharacterAsText) {
    std::string junk;
    for (int i = 0; i < 200000; ++i) junk += "<a x=\"&";
    const auto lines = parseHypertext(junk);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text, junk);
}

TEST(ParseHypertextLarge, DeepNestingStaysBoldAndKeepsText) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<b><font color=red>";
    deep += "x";
    for (int i = 0; i < 100000; ++i) deep += "</font></b>";
    deep += "y";
    const auto lines = parseHypertext(deep);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].runs, (std::vector<TextRun>{coloured("x", kRed, true), plain("y")}));
}

TEST(ParseHypertextLarge, ManyLinesEachParsed) {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "<b>k</b>&amp;\r\n";
    const auto lines = parseHypertext(text);
    ASSERT_EQ(lines.size(), 50001u);
    EXPECT_EQ(lines[49999], line({bold("k"), plain("&")}));
    EXPECT_EQ(lines[50000], kEmptyLine);
}

struct ColourCase {
    const char* text;
    std::optional<Rgb> expected;
};

class ParseColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ParseColour, ReadsHexAndNames) {
    EXPECT_EQ(parseColour(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseColour,
    testing::Values(ColourCase{"#ff0000", kRed}, ColourCase{"#00FF00", Rgb{0, 255, 0}},
                    ColourCase{" #0000ff ", kBlue}, ColourCase{"#f80", Rgb{255, 136, 0}},
                    ColourCase{"123456", Rgb{0x12, 0x34, 0x56}}, ColourCase{"Red", kRed},
                    ColourCase{"green", kGreen}, ColourCase{"blue", kBlue},
                    ColourCase{"#12345", std::nullopt}, ColourCase{"#gg0000", std::nullopt},
                    ColourCase{"", std::nullopt}, ColourCase{"#", std::nullopt},
                    ColourCase{"redd", std::nullopt}, ColourCase{"f80", std::nullopt}));

}  // namespace
}  // namespace km::platform
