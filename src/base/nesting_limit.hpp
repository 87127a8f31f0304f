#pragma once

#include <cstddef>

namespace zavuro {

// Nested queries and selector lists deeper than this stop the parse. No real
// document comes near it; it keeps every recursive step over the tree (and
// over the documents built from it) within a small, fixed stack.
inline constexpr std::size_t kMaxNestingDepth = 256;

}  // namespace zavuro
