#pragma once

#include <cstddef>
#include <string>

#include "format/token_stream.hpp"

namespace zavuro::format {

// Lines longer than this break their selector lists, one selector per line.
inline constexpr std::size_t kLineWidth = 100;
inline constexpr std::size_t kIndentWidth = 4;

// The canonical text of a document's tokens and comments, its lines ended by
// `line_end`.
std::string lay_out(const TokenStream& stream, std::string_view line_end);

}  // namespace zavuro::format
