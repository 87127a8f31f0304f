/*
 * Builds the nesting limit error text from kMaxNestingDepth, so the wording follows the constant.
 */
#include <string>

#include "grammar/parser.hpp"
#include "parser/error.hpp"

namespace zavuro {

std::string nesting_limit_message() {
  return "nesting limit exceeded: queries and selector lists may be nested at most " +
         std::to_string(kMaxNestingDepth) + " levels deep";
}

}  // namespace zavuro
