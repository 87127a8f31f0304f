/*
 * Converts the text of tokens into values: digits into a 16-bit number, quoted literals into plain
 * text. A bad number comes back as a failure value, while a node of the wrong shape throws
 * InternalFault.
 */
#include "parser/token_conversions.hpp"

#include "base/internal_fault.hpp"

namespace zavuro {

std::expected<std::uint16_t, NumberFormatFailure> parse_u16_in_full(std::string_view text) {
  if (text.empty()) {
    return std::unexpected(NumberFormatFailure::Empty);
  }
  // Without this a lone "+" would lose its sign below, skip the loop and come out as 0.
  if (text == "+" || text == "-") {
    return std::unexpected(NumberFormatFailure::InvalidDigit);
  }
  if (text.front() == '+') {
    text.remove_prefix(1);
  }
  constexpr std::uint32_t kLargest = 65535;
  std::uint32_t value = 0;
  for (char character : text) {
    if (character < '0' || character > '9') {
      return std::unexpected(NumberFormatFailure::InvalidDigit);
    }
    // value <= 65535 here, so the next step cannot overflow 32 bits.
    value = value * 10 + static_cast<std::uint32_t>(character - '0');
    // Checked after each digit: "65536" goes from 6553 to 65536 and stops here, however many
    // digits follow.
    if (value > kLargest) {
      return std::unexpected(NumberFormatFailure::TooLarge);
    }
  }
  return static_cast<std::uint16_t>(value);
}

std::string build_string_literal(const ParseNode& node) {
  std::string_view literal = node.text();
  if (node.rule() != Rule::string || literal.size() < 2) {
    throw InternalFault("build_string_literal needs a quoted string node");
  }
  std::string_view inner = literal.substr(1, literal.size() - 2);
  std::string text;
  text.reserve(inner.size());
  // Copies up to and including each quote; a quote right after it doubles it
  // and is dropped.
  for (std::size_t quote = inner.find('"'); quote != std::string_view::npos;
       quote = inner.find('"')) {
    // For a""b the quote is at 1: a" is appended, the second quote is skipped, and b is left for
    // the append after the loop.
    text.append(inner.substr(0, quote + 1));
    std::size_t rest = quote + 1;
    if (rest < inner.size() && inner[rest] == '"') {
      ++rest;
    }
    inner.remove_prefix(rest);
  }
  text.append(inner);
  return text;
}

Text build_text_literal(const ParseNode& node) {
  const std::string_view literal = node.text();
  if (node.rule() == Rule::string && literal.size() >= 2) {
    const std::string_view inner = literal.substr(1, literal.size() - 2);
    if (inner.find('"') == std::string_view::npos) {
      return Text(inner);
    }
  }
  // Also takes the nodes that failed the test above, for which build_string_literal throws.
  return Text(build_string_literal(node));
}

}  // namespace zavuro
