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
std::expected<std::uint16_t, NumberFormatFailure> parse_u16(std::string_view text);

// A `string` node's text without its quotes, each doubled quote made single.
std::string build_string_literal(const ParseNode& node);

// The same as a Text, made without a copy in between when no quote is doubled.
Text build_text_literal(const ParseNode& node);

}  // namespace zavuro
