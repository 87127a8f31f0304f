#pragma once

#include <cstdint>

#include "tree/packed_node.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro::format {

// Nodes the layout keeps whole: leaves, and the compound tokens whose children
// only split their text (a range of numbers, a query name, a course code with
// the blanks its author put inside it).
inline bool is_token_node(Rule rule, bool leaf) {
  switch (rule) {
    case Rule::quantity_many:
    case Rule::query_name:
    case Rule::class_argument:
      return true;
    default:
      return leaf;
  }
}

inline constexpr std::uint64_t kCompoundTokenRules =
    (std::uint64_t{1} << static_cast<unsigned>(Rule::quantity_many)) |
    (std::uint64_t{1} << static_cast<unsigned>(Rule::query_name)) |
    (std::uint64_t{1} << static_cast<unsigned>(Rule::class_argument));

// The same for a node stored packed: a leaf is a node whose subtree is itself.
inline bool is_token_node(std::uint32_t rule_and_extent) {
  return packed_extent(rule_and_extent) == 1 ||
         ((kCompoundTokenRules >> static_cast<unsigned>(packed_rule(rule_and_extent))) & 1) != 0;
}

inline bool is_token_node(const ParseNode& node) {
  return is_token_node(node.rule(), node.children().empty());
}

}  // namespace zavuro::format
