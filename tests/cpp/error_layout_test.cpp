/*
 * Compares complete error reports, character by character, with the expected rows. Each report
 * gives the position, the source line or lines behind a gutter of line numbers, an underline and
 * the message. Errors come from the factory functions with hand-counted byte offsets, so no query
 * is parsed here. Syntax and nesting errors mark a point, drawn as a caret with three dashes,
 * while located errors mark a stretch from a start offset up to, but not including, an end offset.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "grammar/parser.hpp"
#include "parser/error.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {
namespace {

// The lines of an expected text, joined by line feeds.
std::string lines(std::initializer_list<std::string_view> rows) {
  // The flag, rather than a test for empty text, decides on the separator, so that an empty first
  // row would still be followed by a line feed. No line feed follows the last row.
  std::string text;
  bool first = true;
  for (std::string_view row : rows) {
    if (!first) {
      text += '\n';
    }
    text += row;
    first = false;
  }
  return text;
}

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The underline is the third row from the end of a located layout.
std::string underline_row(std::string_view report) {
  // Walks back over three line breaks: before the message, before the empty gutter row and before
  // the underline. This needs a message of a single line, since a break inside it would shift the
  // count.
  std::size_t message_row = report.rfind('\n');
  // Searching from one position earlier is necessary because rfind also accepts a match at the
  // position it is given.
  std::size_t gutter_row = report.rfind('\n', message_row - 1);
  std::size_t row = report.rfind('\n', gutter_row - 1) + 1;
  return std::string(report.substr(row, gutter_row - row));
}

TEST(LocatedLayout, SyntaxErrorPointsAtTheFailure) {
  std::string_view input = R"(SELECT FROM CLASS(MATH 1234) : "x";)";
  // Offset 7 is the F of FROM, reported as column 8 because columns start at 1. The eight blanks
  // in the underline are one that belongs to the gutter and seven under the text before the F.
  QORError error = make_syntax_error(input, ParseFailure{7, {Rule::quantity}, {}});
  EXPECT_EQ(report_text(error), lines({
                                    " --> 1:8",
                                    "  |",
                                    R"(1 | SELECT FROM CLASS(MATH 1234) : "x";)",
                                    "  |" + blanks(8) + "^---",
                                    "  |",
                                    "  = expected quantity: (single: u16) or (multiple: u16-u16)",
                                }));
}

TEST(LocatedLayout, SemanticErrorUnderlinesTheNodeSpan) {
  std::string_view input = R"(SELECT 1 FROM CLASS(MATH 1234) : "x" : $p;)";
  // Guards the hand-counted offsets: if the input is edited, the test stops here and not with a
  // confusing layout difference.
  ASSERT_EQ(input.substr(39, 2), "$p");
  QORError error = make_located_error(input, 39, 41, "undefined variable `$p`");
  EXPECT_EQ(report_text(error), lines({
                                    " --> 1:40",
                                    "  |",
                                    std::string("1 | ") + std::string(input),
                                    "  | " + blanks(39) + "^^",
                                    "  |",
                                    "  = undefined variable `$p`",
                                }));
}

TEST(LocatedLayout, LocatedErrorFromANodeUsesItsSpan) {
  std::string_view input = R"(SELECT 1 FROM $s : "d" : $p;)";
  // The tree is built by hand with a single record, whose offsets 25 to 27 cover the two bytes of
  // $p. The node at index 0 must therefore give the same error as passing those offsets directly.
  ParseTree tree(input, {NodeRecord{Rule::variable, 25, 27, 1}});
  ParseNode node(&tree, 0);
  EXPECT_EQ(make_located_error(node, "undefined variable `$p`"),
            make_located_error(input, 25, 27, "undefined variable `$p`"));
}

TEST(LocatedLayout, StretchOverTwoLinesShowsBoth) {
  std::string_view input =
      "SELECT 1 FROM RANGE(MATH 1234,\n    MATH 2000, \"x\") : \"d\";\nSELECT 2";
  std::size_t end = input.find(')') + 1;
  QORError error =
      make_located_error(input, 14, end,
                         "RANGE function must take two <CLASS>, <CLASS> arguments of the form "
                         "`DEPARTMENT_ID CLASS_ID`");
  EXPECT_EQ(report_text(error),
            lines({
                " --> 1:15",
                "  |",
                "1 | SELECT 1 FROM RANGE(MATH 1234,",
                "2 |     MATH 2000, \"x\") : \"d\";\u240A",
                "  |" + blanks(15) + "^---^",
                "  |",
                "  = RANGE function must take two <CLASS>, <CLASS> arguments of the form "
                "`DEPARTMENT_ID CLASS_ID`",
            }));
}

TEST(LocatedLayout, StretchOverMoreLinesElidesTheMiddleAndSwapsColumns) {
  std::string_view input =
      "SELECT 1 FROM RANGE(MATH 1234,\n  MATH 2000,\n  \"x\"\n     ) : \"d\";\n";
  std::size_t end = input.find(')') + 1;
  QORError error = make_located_error(input, 14, end, "bad range");
  EXPECT_EQ(report_text(error), lines({
                                    " --> 1:15",
                                    "  |",
                                    "1 | SELECT 1 FROM RANGE(MATH 1234,",
                                    "  | ...",
                                    "4 |      ) : \"d\";\u240A",
                                    "  |      ^--------^",
                                    "  |",
                                    "  = bad range",
                                }));
}

TEST(LocatedLayout, TwoDigitLineNumbersWidenTheGutter) {
  std::string input = std::string(9, '\n') + "SELECT";
  QORError point = make_syntax_error(input, ParseFailure{9, {Rule::select}, {}});
  EXPECT_EQ(report_text(point), lines({
                                    "  --> 10:1",
                                    "   |",
                                    "10 | SELECT",
                                    "   | ^---",
                                    "   |",
                                    "   = expected select",
                                }));
}

TEST(LocatedLayout, LineNumbersAreRightAlignedWhenAStretchCrossesIntoLongerNumbers) {
  std::string input = std::string(8, '\n') + "SELECT 1 FROM\n$a\n$b;";
  std::size_t start = input.find("SELECT");
  QORError error = make_located_error(input, start, input.size(), "m");
  EXPECT_EQ(report_text(error), lines({
                                    "  --> 9:1",
                                    "   |",
                                    " 9 | SELECT 1 FROM",
                                    "   | ...",
                                    "11 | $b;",
                                    "   | ^-^",
                                    "   |",
                                    "   = m",
                                }));
}

// An offset equal to the length of the text is a valid point. Without a final break it falls just
// after the last character; after a final break it falls on a new, empty line, whose row still
// keeps the blank after the bar.
TEST(LocatedLayout, EndOfText) {
  EXPECT_EQ(
      report_text(make_syntax_error("SELECT 1", ParseFailure{8, {Rule::from}, {}})),
      lines({" --> 1:9", "  |", "1 | SELECT 1", "  |         ^---", "  |", "  = expected from"}));
  EXPECT_EQ(report_text(make_syntax_error("SELECT 1;\n", ParseFailure{10, {}, {}})),
            lines({" --> 2:1", "  |", "2 | ", "  | ^---", "  |", "  = unknown parsing error"}));
}

// Offset 8 is the carriage return itself. The break is drawn as visible symbols, so the caret
// stands under a character the reader can see.
TEST(LocatedLayout, ErrorAtALineBreakShowsTheBreak) {
  QORError error = make_syntax_error("SELECT 1\r\nFROM", ParseFailure{8, {Rule::from}, {}});
  EXPECT_EQ(report_text(error), lines({" --> 1:9", "  |", "1 | SELECT 1\u240D\u240A",
                                       "  |         ^---", "  |", "  = expected from"}));
}

TEST(LocatedLayout, UnderlineFill) {
  struct Case {
    std::string_view name;
    std::string_view input;
    std::size_t start;
    std::size_t end;
    std::string expected_row;
  };
  // A stretch of one character gets one caret, two get two carets, and longer ones get dashes
  // between the carets. Tabs before the stretch are repeated in the fill, so the caret lines up
  // whatever width a tab is shown with. Other characters become one blank each, however many bytes
  // they take: in "characters inside long runs" offset 30 needs only 27 blanks, because one
  // character takes two bytes and another three.
  const Case cases[] = {
      {"one character", "SELECT 1-22 FROM 333", 7, 8, "  |        ^"},
      {"two characters", "SELECT 1-22 FROM 333", 9, 11, "  |          ^^"},
      {"three characters", "SELECT 1-22 FROM 333", 17, 20, "  |                  ^-^"},
      {"characters not bytes", "caf\u00e9 x", 6, 7, "  |      ^"},
      {"tab stays a tab", "\tSELECT x", 8, 9, "  | \t       ^"},
      {"stripped carriage returns shorten the fill", "\r\r\rxy", 3, 5, "  |   ^^"},
      // Runs of eight plain bytes are filled a word at a time; the cases
      // below put tabs, multi-byte characters and the end of the fill inside
      // and across such runs.
      {"tab after a long run", "abcdefghijk\tlmnopqrstuv x", 24, 25,
       "  | " + blanks(11) + "\t" + blanks(12) + "^"},
      {"characters inside long runs", "abcdefgh\u00e9ijklmnop\u2603qrstuvwx y", 30, 31,
       "  | " + blanks(27) + "^"},
      {"fill ends inside a run", "abcdefghijklmnopqrstuvwxyz", 13, 14, "  | " + blanks(13) + "^"},
      {"tab as the last byte of a run", "abcdefg\tabcdefgh x", 17, 18,
       "  | " + blanks(7) + "\t" + blanks(9) + "^"},
  };
  for (const Case& c : cases) {
    std::string report = report_text(make_located_error(c.input, c.start, c.end, "m"));
    EXPECT_EQ(underline_row(report), c.expected_row) << c.name << "\n" << report;
  }
}

TEST(LocatedLayout, PointAfterCafeHasFiveFillCharacters) {
  // The x is at byte offset 6, but the accented letter takes two bytes, so only five characters
  // precede it. The sixth blank in the row belongs to the gutter.
  QORError error = make_syntax_error("caf\u00e9 x", ParseFailure{6, {Rule::variable}, {}});
  EXPECT_EQ(report_text(error), lines({" --> 1:6", "  |", "1 | caf\u00e9 x", "  |      ^---", "  |",
                                       "  = expected variable"}));
}

TEST(LocatedLayout, NestingLimitIsAPoint) {
  // The error is made directly, so the short input does not have to reach the limit. Offset 16 is
  // the third bracket. The expected message takes its number from the constant and so follows any
  // change to it.
  QORError error = make_nesting_limit_error("SELECT 1 FROM [[[", 16);
  std::string message =
      "nesting limit exceeded: queries and selector lists may be nested at most " +
      std::to_string(kMaxNestingDepth) + " levels deep";
  EXPECT_EQ(report_text(error), lines({" --> 1:17", "  |", "1 | SELECT 1 FROM [[[",
                                       "  |" + blanks(17) + "^---", "  |", "  = " + message}));
}

}  // namespace
}  // namespace zavuro
