#pragma once

#include <optional>
#include <string_view>

#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// These throw InternalFault: they guard tree shapes the grammar never
// produces, which are programming errors rather than faults of a document.

// "internal error: entered unreachable code: " followed by `detail`.
[[noreturn]] void fail_unreachable(std::string_view detail);
// Same, followed by the rule's identifier.
[[noreturn]] void fail_unreachable(std::string_view detail, Rule rule);

[[noreturn]] void fail_wrong_rule(const ParseNode& node, Rule expected);
[[noreturn]] void fail_missing_child(const ParseNode& parent);

inline void require_rule(const ParseNode& node, Rule expected) {
  if (node.rule() != expected) [[unlikely]] {
    fail_wrong_rule(node, expected);
  }
}
// A child the grammar always yields.
inline ParseNode require_child(const std::optional<ParseNode>& child, const ParseNode& parent) {
  if (!child) [[unlikely]] {
    fail_missing_child(parent);
  }
  return *child;
}

}  // namespace zavuro
