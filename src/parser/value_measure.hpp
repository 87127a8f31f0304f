#pragma once

#include <cstddef>

#include "parser/model.hpp"
#include "parser/value_cost.hpp"

namespace zavuro {

// The bytes of the texts a selector holds itself: placements, tags,
// distributions and major codes. A nested query's selectors are not included,
// nor are department codes: those are catalog codes of at most four bytes,
// stored inside the selector like its numbers.
std::size_t own_text_bytes(const Selector& selector);

struct ValueMeasure {
  ValueCost cost;
  std::size_t nesting_depth = 0;  // how deeply queries nest in the value
};

// Measures a value that was not built here (an extern value). The walk uses
// its own stack rather than recursion, and stops early once its flat cost passes
// `size_bound` or the depth passes kMaxNestingDepth: a value that large is
// rejected whatever its exact size.
ValueMeasure measure_value(const VarValue& value, std::size_t size_bound);

}  // namespace zavuro
