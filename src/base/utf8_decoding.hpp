#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavuro {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedCharacter {
  char32_t code_point;
  std::size_t length;  // bytes consumed
};

// Decodes the UTF-8 sequence at the start of `bytes` (never empty). An invalid
// or truncated sequence, an overlong form or an encoded surrogate yields
// U+FFFD and consumes one byte.
DecodedCharacter decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace zavuro
