#include "parser/utf8_validation.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace {

using zavuro::first_invalid_utf8;
using zavuro::with_invalid_bytes_replaced;

TEST(Utf8Validation, FirstInvalidOffsetIsTheStartOfTheBadSequence) {
  struct Case {
    std::string_view text;
    std::optional<std::size_t> offset;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", std::nullopt},
      {"\xED\x9F\xBF\xEE\x80\x80", std::nullopt},  // just below and above the surrogates
      {"ab\x80", 2},                               // a stray continuation byte
      {"\xC0\x80", 0},                             // overlong NUL
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},      // overlong three-byte form
      {"x\xED\xA0\x80", 1},     // a surrogate
      {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"ok \xE2\x82", 3},  // truncated at the end
      {"\xE2\x82z", 0},    // cut short by an ASCII byte
      {"\xC3\xA9\xFF\xC3\xA9", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_invalid_utf8(c.text), c.offset) << c.text;
  }
}

TEST(Utf8Validation, ReplacementMarksEachBadByteAndKeepsTheRest) {
  EXPECT_EQ(with_invalid_bytes_replaced("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(with_invalid_bytes_replaced("a\xFF"
                                        "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(with_invalid_bytes_replaced("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
