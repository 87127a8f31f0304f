#pragma once

#include <optional>

#include "tree/parse_tree.hpp"

namespace zavuro {

// Walks a node's children one at a time, for builders that take them in a
// fixed order and must tell a missing child apart.
class ChildCursor {
 public:
  explicit ChildCursor(const ParseNode& node)
      : next_(node.children().begin()), end_(node.children().end()) {}

  std::optional<ParseNode> next() {
    if (next_ == end_) {
      return std::nullopt;
    }
    return *next_++;
  }

 private:
  ParseNode::ChildIterator next_;
  ParseNode::ChildIterator end_;
};

}  // namespace zavuro
