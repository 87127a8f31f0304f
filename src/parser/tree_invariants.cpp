/*
 * Builds the messages for broken tree shapes and throws them. The inline checks in the header call
 * in here only after they have failed.
 */
#include "parser/tree_invariants.hpp"

#include <optional>
#include <string>

#include "base/internal_fault.hpp"

namespace zavuro {

void fail_unreachable(std::string_view detail) {
  throw InternalFault("internal error: entered unreachable code: " + std::string(detail));
}

void fail_unreachable(std::string_view detail, Rule rule) {
  // Nothing is put between the two parts, so `detail` has to end with its own separator.
  fail_unreachable(std::string(detail) + std::string(rule_name(rule)));
}

void fail_wrong_rule(const ParseNode& node, Rule expected) {
  throw InternalFault("expected a " + std::string(rule_name(expected)) + " node, got " +
                      std::string(rule_name(node.rule())));
}

void fail_missing_child(const ParseNode& parent) {
  throw InternalFault("a " + std::string(rule_name(parent.rule())) +
                      " node is missing a required child");
}

}  // namespace zavuro
