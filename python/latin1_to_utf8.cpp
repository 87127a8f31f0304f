/*
 * Re-encodes Latin-1 as UTF-8 in one pass over a buffer sized for the worst case, copying eight
 * bytes at a time where all are ASCII.
 */
#include "latin1_to_utf8.hpp"

#include <cstdint>
#include <cstring>

namespace vazazade {

std::string utf8_from_latin1(std::string_view latin1) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::string utf8;
  // Every byte becomes at most two.
  utf8.resize_and_overwrite(2 * latin1.size(), [latin1](char* out, std::size_t) {
    char* next_out = out;
    const char* next = latin1.data();
    const char* const end = next + latin1.size();
    while (next != end) {
      // The last seven bytes or fewer go singly, so the eight-byte read stays within the text.
      if (end - next >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, next, sizeof word);
        if ((word & kHighBits) == 0) {
          std::memcpy(next_out, next, sizeof word);
          next_out += sizeof word;
          next += sizeof word;
          continue;
        }
      }
      // For example, 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      const auto byte = static_cast<unsigned char>(*next++);
      if (byte < 0x80) {
        *next_out++ = static_cast<char>(byte);
      } else {
        *next_out++ = static_cast<char>(0xC0 | (byte >> 6));
        *next_out++ = static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return static_cast<std::size_t>(next_out - out);
  });
  return utf8;
}

}  // namespace vazazade
