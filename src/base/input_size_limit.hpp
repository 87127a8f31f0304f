#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace zavuro {

// Node offsets are 32-bit, so the grammar cannot take an input of 4 GiB:
// this is the largest text the parser accepts.
inline constexpr std::size_t kLargestInputBytes = std::numeric_limits<std::uint32_t>::max() - 1;

}  // namespace zavuro
