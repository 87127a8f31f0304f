#pragma once

#include <cstddef>

namespace zavuro {

// What a value costs the expansion budget where it is copied. Pretty JSON
// indents every line of a selector by its depth, so in a requirement each
// selector weighs the number of queries around it; the value keeps, besides
// its selectors and text bytes, the sum of the queries around each selector
// inside the value, so that a copy under `e` more queries weighs
// e × selectors + depth_sum + text_bytes.
struct ValueCost {
  std::size_t selectors = 0;   // nested ones included
  std::size_t text_bytes = 0;  // the bytes of the selectors' own texts, or of a string value
  std::size_t depth_sum = 0;   // over the selectors, the queries around each inside the value

  // A copy into a variable's value: one per selector and per byte. Only the
  // copies of that value in requirements are output, and they pay by depth.
  std::size_t flat() const { return selectors + text_bytes; }

  // A copy into a requirement under `enclosing_queries` queries.
  std::size_t at_depth(std::size_t enclosing_queries) const {
    return enclosing_queries * selectors + depth_sum + text_bytes;
  }

  // One selector under `enclosing_queries` queries of the value.
  void add_selector(std::size_t enclosing_queries, std::size_t own_text_bytes) {
    ++selectors;
    text_bytes += own_text_bytes;
    depth_sum += enclosing_queries;
  }

  // A copy of `copied` under `enclosing_queries` queries of the value.
  void add_copy(const ValueCost& copied, std::size_t enclosing_queries) {
    selectors += copied.selectors;
    text_bytes += copied.text_bytes;
    depth_sum += copied.depth_sum + enclosing_queries * copied.selectors;
  }
};

}  // namespace zavuro
