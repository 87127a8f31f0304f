#pragma once

#include <expected>
#include <string_view>

#include "parser/error.hpp"
#include "parser/variable_table.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// The binding of a `variable` node, or "undefined variable `$x`" over it.
QORError undefined_variable_error(const ParseNode& variable);
inline std::expected<const VariableBinding*, QORError> lookup_variable(
    const VariableTable& variables, const ParseNode& variable) {
  const VariableBinding* binding = variables.find(variable.text());
  if (binding == nullptr) [[unlikely]] {
    return std::unexpected(undefined_variable_error(variable));
  }
  return binding;
}

// "expected {what}, found {kind} (`$x`)" over the variable.
QORError wrong_kind_error(const ParseNode& variable, std::string_view what, const VarValue& found);

}  // namespace zavuro
