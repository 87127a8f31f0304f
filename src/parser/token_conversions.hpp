#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "parser/error.hpp"
#include "parser/text.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// A decimal text to an unsigned 16-bit number: optional leading "+", digits,
// any number of leading zeros, value at most 65535.
std::expected<std::uint16_t, NumberFormatFailure> parse_u16_in_full(std::string_view text);

// The same; one to four plain digits, the usual case, cannot overflow and are
// read here.
inline std::expected<std::uint16_t, NumberFormatFailure> parse_u16(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return parse_u16_in_full(text);
  }
  unsigned value = 0;
  for (char character : text) {
    if (character < '0' || character > '9') {
      return parse_u16_in_full(text);
    }
    value = value * 10 + static_cast<unsigned>(character - '0');
  }
  return static_cast<std::uint16_t>(value);
}

// A `string` node's text without its quotes, each doubled quote made single.
std::string build_string_literal(const ParseNode& node);

// The same as a Text, made without a copy in between when no quote is doubled.
Text build_text_literal(const ParseNode& node);

}  // namespace zavuro
