#pragma once

#include <cstdint>

#include "tree/rule.hpp"

namespace zavuro {

// One node of the tree as readers see it. Nodes are kept in pre-order: a
// node's descendants follow it directly and end at `subtree_end`, so its first
// child (if any) is the next node and each child's next sibling starts at that
// child's `subtree_end`.
struct NodeRecord {
  Rule rule;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t subtree_end;
};

}  // namespace zavuro
