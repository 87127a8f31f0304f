/*
 * Tests the conversion of token text into values: unsigned 16-bit numbers and string literals.
 * Number cases compare either the value or the exact failure, since the reason reported depends on
 * which problem is met first. String cases wrap the text in a one-node tree, because
 * build_string_literal takes a node and reads the span that it marks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/internal_fault.hpp"
#include "parser/token_conversions.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {
namespace {

TEST(ParseU16, ValuesAndFailures) {
  struct Case {
    std::string_view text;
    std::expected<std::uint16_t, NumberFormatFailure> result;
  };
  using enum NumberFormatFailure;
  // The value is limited, not the length, so any number of leading zeros is accepted. In "65535x"
  // the value still fits when the x is met, which gives InvalidDigit; in "65536x" the 6 already
  // overflows, which gives TooLarge.
  const Case cases[] = {
      {"0", 0},
      {"000", 0},
      {"7", 7},
      {"65535", 65535},
      {"+7", 7},
      {"0000000000000000000012", 12},
      {"0000000000000000065535", 65535},
      {"65536", std::unexpected(TooLarge)},
      {"99999999999999999999", std::unexpected(TooLarge)},
      {"655350", std::unexpected(TooLarge)},
      {"", std::unexpected(Empty)},
      {"+", std::unexpected(InvalidDigit)},
      {"-", std::unexpected(InvalidDigit)},
      {"-7", std::unexpected(InvalidDigit)},
      {"-0", std::unexpected(InvalidDigit)},
      {"++7", std::unexpected(InvalidDigit)},
      {"1x", std::unexpected(InvalidDigit)},
      {" 1", std::unexpected(InvalidDigit)},
      // The character at which the value would overflow is not a digit.
      {"65535x", std::unexpected(InvalidDigit)},
      // The value overflows before the non-digit is reached.
      {"65536x", std::unexpected(TooLarge)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_u16(c.text), c.result) << '"' << c.text << '"';
  }
}

// Builds a tree with a single leaf over the whole input; its subtree end of 1 is the index just
// past node 0. Passing another rule lets a test present a node of the wrong kind.
std::string literal_text(std::string_view input, Rule rule = Rule::string) {
  ParseTree tree(input, {NodeRecord{rule, 0, static_cast<std::uint32_t>(input.size()), 1}});
  return build_string_literal(ParseNode(&tree, 0));
}

TEST(BuildStringLiteral, DropsQuotesAndCollapsesDoubledQuotes) {
  struct Case {
    std::string_view literal;
    std::string_view text;
  };
  // Pairs collapse from left to right. The three quotes inside "a"""b" become one for the first
  // pair plus the one left over, hence two.
  const Case cases[] = {
      {R"("")", ""},
      {R"("abc")", "abc"},
      {R"("x ""y"" z")", R"(x "y" z)"},
      {R"("""""")", R"("")"},
      {R"("""")", R"(")"},
      {R"("x""y")", R"(x"y)"},
      {R"("a\n")", R"(a\n)"},
      {"\"caf\u00e9\"", "caf\u00e9"},
      // Lone quotes, which the grammar never leaves inside a string, are kept.
      {R"("a"b")", R"(a"b)"},
      {R"("a"""b")", R"(a""b)"},
      {R"("a"")", R"(a")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(literal_text(c.literal), c.text) << c.literal;
  }
}

TEST(BuildStringLiteral, ReadsOnlyTheNodeSpan) {
  std::string_view input = R"(SELECT 1 FROM TAG("a""b") : "d";)";
  // Offsets 18 to 24, end excluded, cover the six characters of "a""b" with its outer quotes. The
  // later "d" must not leak into the result.
  ParseTree tree(input, {NodeRecord{Rule::string, 18, 24, 1}});
  EXPECT_EQ(build_string_literal(ParseNode(&tree, 0)), R"(a"b)");
}

TEST(BuildStringLiteral, OtherRulesAreInternalFaults) {
  EXPECT_THROW(literal_text(R"("x")", Rule::variable), InternalFault);
  // The rule is right here, but a single quote character cannot hold both an opening and a closing
  // quote.
  EXPECT_THROW(literal_text(R"(")", Rule::string), InternalFault);
}

}  // namespace
}  // namespace zavuro
