#pragma once

#include <cstddef>

namespace zavuro {

// The byte length of the UTF-8 character that starts with `lead`, as the
// grammar's any-character steps over it. Stray continuation bytes and invalid
// lead bytes count as one byte so that every step moves forward.
inline std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xC0 && lead < 0xE0) {
    return 2;
  }
  return 1;
}

}  // namespace zavuro
