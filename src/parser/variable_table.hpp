#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "parser/model.hpp"
#include "parser/text.hpp"
#include "parser/value_cost.hpp"

namespace zavuro {

// A variable's value with what it costs to copy it and how deeply queries
// nest in it.
struct VariableBinding {
  VarValue value;
  ValueCost cost;
  std::size_t nesting_depth = 0;
};

// The variables of one document, keyed by the whole token ("$" included).
// Only the statement builder binds and forgets; everything else only looks
// names up. Open-addressed, with the bindings in their slots: a document binds
// a name every few bytes, and a node per binding would cost more than the
// binding. A pointer from find() holds until the next bind or forget.
class VariableTable {
 public:
  const VariableBinding* find(std::string_view name) const;
  void bind(std::string_view name, VariableBinding binding);
  void forget(std::string_view name);

 private:
  struct Slot {
    Text name;
    VariableBinding binding;
    bool used = false;
  };

  // The slot holding `name`, or the free slot where it would go; the table
  // is never full.
  std::size_t slot_of(std::string_view name) const;
  void grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace zavuro
