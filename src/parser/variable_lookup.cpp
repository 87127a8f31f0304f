#include "parser/variable_lookup.hpp"

#include <string>

namespace zavuro {

std::expected<const VariableBinding*, QORError> lookup_variable(const VariableTable& variables,
                                                                const ParseNode& variable) {
  const VariableBinding* binding = variables.find(variable.text());
  if (binding == nullptr) {
    return std::unexpected(
        make_located_error(variable, "undefined variable `" + std::string(variable.text()) + "`"));
  }
  return binding;
}

QORError wrong_kind_error(const ParseNode& variable, std::string_view what, const VarValue& found) {
  std::string message = "expected ";
  message += what;
  message += ", found ";
  message += kind_name(found);
  message += " (`";
  message += variable.text();
  message += "`)";
  return make_located_error(variable, std::move(message));
}

}  // namespace zavuro
