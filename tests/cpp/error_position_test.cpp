/*
 * Checks the positions and source lines stored in a Diagnostic, before any layout is applied.
 * Offsets count bytes from 0, while lines and columns count from 1 and columns count characters.
 * Points leave the end and the continued line unset; stretches fill in the end, and the continued
 * line only when they reach a second line.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "base/internal_fault.hpp"
#include "parser/error.hpp"

namespace zavuro {
namespace {

// Returns a copy, because callers pass temporary errors that are gone after the call. The first
// link must be a located one, otherwise std::get throws.
Diagnostic diagnostic_of(const QORError& error) {
  return std::get<LocatedLink>(error.links().front()).diagnostic;
}

Diagnostic point_at(std::string_view input, std::size_t position) {
  return diagnostic_of(make_syntax_error(input, ParseFailure{position, {Rule::EOI}, {}}));
}

TEST(ErrorPosition, PointLineColumnAndDisplayedLine) {
  struct Case {
    std::string_view name;
    std::string_view input;
    std::size_t position;
    std::size_t line;
    std::size_t column;
    std::string_view shown;
  };
  // The break symbols are shown only when the point lies on the break itself, so offset 1 in
  // "A;\r\nB;" shows just "A;". A lone carriage return counts as a column but is left out of the
  // shown line: offset 3 in "a\rbc" is column 4 of "abc".
  const Case cases[] = {
      {"start of text", "SELECT 1", 0, 1, 1, "SELECT 1"},
      {"end without final break", "SELECT 1", 8, 1, 9, "SELECT 1"},
      {"end after final break", "SELECT 1;\n", 10, 2, 1, ""},
      {"second line", "A;\nSELECT 1", 5, 2, 3, "SELECT 1"},
      {"at a line feed", "SELECT 1\nFROM", 8, 1, 9, "SELECT 1\u240A"},
      {"at a carriage return", "SELECT 1\r\nFROM", 8, 1, 9, "SELECT 1\u240D\u240A"},
      {"after carriage return line feeds", "A;\r\nB;\r\nSELECT", 10, 3, 3, "SELECT"},
      {"line before a carriage return line feed", "A;\r\nB;", 1, 1, 2, "A;"},
      {"lone carriage return is a character", "a\rbc", 3, 1, 4, "abc"},
      {"columns count characters", "caf\u00e9 x", 6, 1, 6, "caf\u00e9 x"},
      {"empty text", "", 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    Diagnostic diagnostic = point_at(c.input, c.position);
    EXPECT_EQ(diagnostic.start, c.position) << c.name;
    EXPECT_FALSE(diagnostic.end.has_value()) << c.name;
    EXPECT_EQ(diagnostic.start_line, c.line) << c.name;
    EXPECT_EQ(diagnostic.start_column, c.column) << c.name;
    EXPECT_EQ(diagnostic.line, c.shown) << c.name;
    EXPECT_FALSE(diagnostic.continued_line.has_value()) << c.name;
  }
}

TEST(ErrorPosition, StretchEndsAndTouchedLines) {
  struct Case {
    std::string_view name;
    std::string_view input;
    std::size_t start;
    std::size_t end;
    std::size_t start_line, start_column, end_line, end_column;
    std::string_view line;
    std::optional<std::string_view> continued_line;
  };
  const Case cases[] = {
      {"one line", "SELECT 12 FROM", 7, 9, 1, 8, 1, 10, "SELECT 12 FROM", std::nullopt},
      {"whole text", "abc", 0, 3, 1, 1, 1, 4, "abc", std::nullopt},
      {"empty stretch at start", "abc", 0, 0, 1, 1, 1, 2, "abc", std::nullopt},
      {"empty text", "", 0, 0, 1, 1, 1, 2, "", std::nullopt},
      {"two lines", "ab\ncd\nef", 1, 4, 1, 2, 2, 2, "ab", "cd\u240A"},
      {"last line without break", "ab\ncd", 1, 5, 1, 2, 2, 3, "ab", "cd"},
      {"carriage return line feeds", "ab\r\ncd\r\nef", 1, 5, 1, 2, 2, 2, "ab", "cd\u240D\u240A"},
      {"end at start of a line moves back", "ab\ncd", 0, 3, 1, 1, 1, 4, "ab", "cd"},
      {"four lines", "ab\ncd\nef\ngh", 1, 10, 1, 2, 4, 2, "ab", "gh"},
      {"characters not bytes", "\u00e9\u00e9 x\u00e9", 5, 8, 1, 4, 1, 6, "\u00e9\u00e9 x\u00e9",
       std::nullopt},
  };
  for (const Case& c : cases) {
    Diagnostic d = diagnostic_of(make_located_error(c.input, c.start, c.end, "m"));
    EXPECT_EQ(d.start, c.start) << c.name;
    // An empty optional never equals a number, so this also checks that the end is set.
    EXPECT_EQ(d.end, c.end) << c.name;
    EXPECT_EQ(d.start_line, c.start_line) << c.name;
    EXPECT_EQ(d.start_column, c.start_column) << c.name;
    EXPECT_EQ(d.end_line, c.end_line) << c.name;
    EXPECT_EQ(d.end_column, c.end_column) << c.name;
    EXPECT_EQ(d.line, c.line) << c.name;
    EXPECT_EQ(d.continued_line, c.continued_line) << c.name;
  }
}

TEST(ErrorPosition, OffsetsOutsideTheInputAreInternalFaults) {
  // For a text of three bytes, offset 3 is the last valid one. The calls try an end past it, an
  // end before the start and a point past it, and each must throw instead of returning an error
  // value.
  EXPECT_THROW(make_located_error("abc", 2, 4, "m"), InternalFault);
  EXPECT_THROW(make_located_error("abc", 2, 1, "m"), InternalFault);
  EXPECT_THROW(make_syntax_error("abc", ParseFailure{4, {}, {}}), InternalFault);
}

}  // namespace
}  // namespace zavuro
