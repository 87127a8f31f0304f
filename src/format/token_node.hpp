#pragma once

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

inline bool is_token_node(const ParseNode& node) {
  return is_token_node(node.rule(), node.children().empty());
}

}  // namespace zavuro::format
