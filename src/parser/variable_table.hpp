#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parser/model.hpp"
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
// Only the statement builder binds and forgets; everything else only looks names up.
class VariableTable {
 public:
  const VariableBinding* find(std::string_view name) const;
  void bind(std::string_view name, VariableBinding binding);
  void forget(std::string_view name);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, VariableBinding, NameHash, std::equal_to<>> bindings_;
};

}  // namespace zavuro
