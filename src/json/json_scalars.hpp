#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zavuro {

// The most bytes `write_json_string` writes for a text of `size` bytes.
constexpr std::size_t json_string_bound(std::size_t size) {
  return 6 * size + 2;
}

// Writes `text` as a quoted JSON string at `out` and returns the end. Escapes
// the quote, the backslash and every byte below 0x20; all other bytes,
// including those of multi-byte UTF-8 sequences, are copied as they are.
char* write_json_string(char* out, std::string_view text);

// Writes the code held in `bytes` (four bytes, the unused ones zero) as a
// quoted JSON string at `out` and returns the end; writes up to six bytes.
char* write_json_code(char* out, const char* bytes);

inline constexpr std::size_t kLongestUint16Digits = 5;

// Writes `number` in decimal at `out` and returns the end.
char* write_json_number(char* out, std::uint16_t number);

}  // namespace zavuro
