#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zavuro {

// A hash of a variable name for open-addressed tables indexed by its low
// bits. Eight bytes at a time: names are short, and most fit one word.
inline std::size_t name_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  std::uint64_t tail = 0;
  for (; at < name.size(); ++at) {
    tail = tail << 8 | static_cast<unsigned char>(name[at]);
  }
  hash = (hash ^ tail) * kMultiplier;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace zavuro
