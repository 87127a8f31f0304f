#pragma once

#include <expected>
#include <string_view>

#include "tree/parse_tree.hpp"
#include "parser/error.hpp"
#include "parser/variable_table.hpp"

namespace zavuro {

// The binding of a `variable` node, or "undefined variable `$x`" over it.
std::expected<const VariableBinding*, QORError> lookup_variable(const VariableTable& variables,
                                                                const ParseNode& variable);

// "expected {what}, found {kind} (`$x`)" over the variable.
QORError wrong_kind_error(const ParseNode& variable, std::string_view what, const VarValue& found);

}  // namespace zavuro
