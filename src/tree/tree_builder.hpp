#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// Collects a tree's nodes in pre-order while a parse opens and closes them. A
// node is opened at its start, before its children, and closed at its end,
// after them; a failed attempt drops every node opened since a count taken
// before it.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::size_t input_size) {
    // Realistic documents yield one node per four to six bytes; reserving a
    // little more than that up front saves growing (and, while it grows,
    // holding two copies of) the tree.
    nodes_.reserve(input_size / 3);
  }

  std::size_t size() const { return nodes_.size(); }

  // A new node for `rule` starting at `start`; its index.
  std::uint32_t open(Rule rule, std::uint32_t start) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(NodeRecord{rule, start, start, index + 1});
    return index;
  }

  // Ends the node at `index` at `end`; its subtree is every node opened since.
  void close(std::uint32_t index, std::uint32_t end) {
    NodeRecord& node = nodes_[index];
    node.end = end;
    node.subtree_end = static_cast<std::uint32_t>(nodes_.size());
  }

  // Drops the nodes from `count` on.
  void truncate(std::size_t count) {
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(count), nodes_.end());
  }

  ParseTree finish(std::string_view input) && { return ParseTree(input, std::move(nodes_)); }

 private:
  std::vector<NodeRecord> nodes_;
};

}  // namespace zavuro
