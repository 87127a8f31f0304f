#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tree/parse_tree.hpp"
#include "parser/error.hpp"

namespace zavuro {

// A decimal text to an unsigned 16-bit number: optional leading "+", digits,
// any number of leading zeros, value at most 65535.
std::expected<std::uint16_t, NumberFormatFailure> parse_u16(std::string_view text);

// A `string` node's text without its quotes, each doubled quote made single.
std::string build_string_literal(const ParseNode& node);

}  // namespace zavuro
