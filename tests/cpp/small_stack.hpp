#pragma once

#include <cstddef>

// Address sanitizer builds give every frame redzones several times its size,
// so the small thread stacks of the depth tests grow with them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kSanitizerStackScale = 8;
#else
inline constexpr std::size_t kSanitizerStackScale = 1;
#endif

inline constexpr std::size_t small_stack_bytes(std::size_t bytes) {
  return bytes * kSanitizerStackScale;
}
