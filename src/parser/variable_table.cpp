#include "parser/variable_table.hpp"

#include <utility>

namespace zavuro {

const VariableBinding* VariableTable::find(std::string_view name) const {
  auto found = bindings_.find(name);
  return found == bindings_.end() ? nullptr : &found->second;
}

void VariableTable::bind(std::string_view name, VariableBinding binding) {
  auto found = bindings_.find(name);
  if (found != bindings_.end()) {
    found->second = std::move(binding);
    return;
  }
  bindings_.emplace(std::string(name), std::move(binding));
}

void VariableTable::forget(std::string_view name) {
  if (auto found = bindings_.find(name); found != bindings_.end()) {
    bindings_.erase(found);
  }
}

}  // namespace zavuro
