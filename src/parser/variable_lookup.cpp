/*
 * Words the errors for a variable that has no binding or one of the wrong kind. Both are located
 * at the variable's node and quote its text in backquotes.
 */
#include "parser/variable_lookup.hpp"

#include <string>

namespace zavuro {

QORError undefined_variable_error(const ParseNode& variable) {
  return make_located_error(variable, "undefined variable `" + std::string(variable.text()) + "`");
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
