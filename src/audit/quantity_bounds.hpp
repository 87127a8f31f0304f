#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "parser/model.hpp"

namespace zavuro::audit {

// A quantity's lower and upper: (n, n) for `n`, (a, b) for `a-b`.
inline std::pair<std::uint16_t, std::uint16_t> lower_and_upper(const Quantity& quantity) {
  if (const auto* single = std::get_if<Single>(&quantity.value)) {
    return {single->value, single->value};
  }
  const Many& many = std::get<Many>(quantity.value);
  return {many.from, many.to};
}

}  // namespace zavuro::audit
