#pragma once

#include <cstdint>
#include <string_view>

namespace zavuro::format {

// Characters in a UTF-8 text: the bytes that do not continue a sequence.
inline std::uint32_t character_count(std::string_view text) {
  std::uint32_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

}  // namespace zavuro::format
