#pragma once

#include <cstddef>

#include "parser/model.hpp"

namespace zavuro {

struct ValueMeasure {
  std::size_t selector_count = 0;  // selectors held, those inside nested queries included
  std::size_t nesting_depth = 0;   // how deeply queries nest in the value
};

// Measures a value that was not built here (an extern value). The walk uses
// its own stack rather than recursion, and stops early once the count passes
// `count_bound` or the depth passes kMaxNestingDepth: a value that large is
// rejected whatever its exact size.
ValueMeasure measure_value(const VarValue& value, std::size_t count_bound);

}  // namespace zavuro
