#pragma once

#include <cstdint>
#include <string_view>

namespace zavuro::format {

// Characters in a UTF-8 text: the bytes that do not continue a sequence.
inline std::uint32_t character_count(std::string_view text) {
  auto count = static_cast<std::uint32_t>(text.size());
  for (const char byte : text) {
    count -= (static_cast<unsigned char>(byte) & 0xC0) == 0x80 ? 1 : 0;
  }
  return count;
}

}  // namespace zavuro::format
