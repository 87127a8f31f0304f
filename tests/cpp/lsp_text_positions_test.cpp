#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_positions.hpp"

namespace {

using qor_lsp::PositionEncoding;
using qor_lsp::TextPositions;

nlohmann::json at(std::size_t line, std::size_t character) {
  return {{"line", line}, {"character", character}};
}

// "é" is 2 bytes and one UTF-16 unit, "😀" 4 bytes and two units (a
// surrogate pair), "€" 3 bytes and one unit.
const std::string kText = "a\xC3\xA9\xF0\x9F\x98\x80z\r\nx\rq\n\xE2\x82\xAC";

TEST(LspTextPositions, OffsetsAndPositionsAgreeInBothEncodings) {
  struct Case {
    std::size_t offset;
    nlohmann::json utf16;
    nlohmann::json utf8;
  };
  const std::vector<Case> cases = {
      {0, at(0, 0), at(0, 0)},  {1, at(0, 1), at(0, 1)},  {3, at(0, 2), at(0, 3)},
      {7, at(0, 4), at(0, 7)},  {8, at(0, 5), at(0, 8)},  {10, at(1, 0), at(1, 0)},
      {11, at(1, 1), at(1, 1)}, {12, at(2, 0), at(2, 0)}, {14, at(3, 0), at(3, 0)},
      {17, at(3, 1), at(3, 3)},
  };
  const TextPositions utf16(kText, PositionEncoding::Utf16);
  const TextPositions utf8(kText, PositionEncoding::Utf8);
  std::vector<std::size_t> offsets;
  std::vector<nlohmann::json> expected16;
  for (const Case& c : cases) {
    EXPECT_EQ(utf16.position(c.offset), c.utf16) << c.offset;
    EXPECT_EQ(utf8.position(c.offset), c.utf8) << c.offset;
    EXPECT_EQ(utf16.offset(c.utf16), c.offset) << c.offset;
    EXPECT_EQ(utf8.offset(c.utf8), c.offset) << c.offset;
    offsets.insert(offsets.begin(), c.offset);
    expected16.insert(expected16.begin(), c.utf16);
  }
  // Many at once, in any order, agree with one at a time.
  EXPECT_EQ(utf16.positions(offsets), expected16);
  EXPECT_EQ(utf16.line_count(), 4U);
}

TEST(LspTextPositions, PositionsInsideCharactersAndBeyondLinesAreClamped) {
  const TextPositions utf16(kText, PositionEncoding::Utf16);
  const TextPositions utf8(kText, PositionEncoding::Utf8);
  // The second unit of the surrogate pair, a byte inside "é": the
  // character's start.
  EXPECT_EQ(utf16.offset(at(0, 3)), 3U);
  EXPECT_EQ(utf8.offset(at(0, 2)), 1U);
  EXPECT_EQ(utf8.offset(at(0, 5)), 3U);
  // Past a line's end: that end, before "\r\n"; past the last line: the end.
  EXPECT_EQ(utf16.offset(at(0, 99)), 8U);
  EXPECT_EQ(utf16.offset(at(1, 99)), 11U);
  EXPECT_EQ(utf16.offset(at(9, 0)), kText.size());
  // Offsets inside a character, inside "\r\n", past the end.
  EXPECT_EQ(utf16.position(5), at(0, 2));
  EXPECT_EQ(utf16.position(9), at(0, 5));
  EXPECT_EQ(utf16.position(999), at(3, 1));
  EXPECT_EQ(utf16.positions({9, 5, 999}),
            (std::vector<nlohmann::json>{at(0, 5), at(0, 2), at(3, 1)}));
}

TEST(LspTextPositions, MalformedPositionsAreRefused) {
  const TextPositions positions("abc", PositionEncoding::Utf16);
  for (const nlohmann::json& bad :
       {nlohmann::json(nullptr), nlohmann::json::array(), nlohmann::json{{"line", 0}},
        nlohmann::json{{"line", -1}, {"character", 0}},
        nlohmann::json{{"line", 0}, {"character", 1.5}},
        nlohmann::json{{"line", "0"}, {"character", 0}}}) {
    EXPECT_FALSE(positions.offset(bad).has_value()) << bad.dump();
  }
  // Numbers held signed but not negative are positions too.
  EXPECT_EQ(positions.offset(nlohmann::json{{"line", 0}, {"character", std::int64_t{2}}}), 2U);
}

TEST(LspTextPositions, AnEmptyTextHasOneEmptyLine) {
  const TextPositions positions("", PositionEncoding::Utf16);
  EXPECT_EQ(positions.line_count(), 1U);
  EXPECT_EQ(positions.position(0), at(0, 0));
  EXPECT_EQ(positions.offset(at(0, 5)), 0U);
  EXPECT_EQ(positions.offset(at(3, 5)), 0U);
}

}  // namespace
