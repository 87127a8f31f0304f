#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "tree/node_store.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// Collects a tree's nodes in pre-order while a parse opens and closes them. A
// node is opened at its start, before its children, and closed at its end,
// after them; a failed attempt drops every node opened since a count taken
// before it.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::size_t input_size) : nodes_(NodeStore::layout_for(input_size)) {}
  // With blocks and a limit for extents of one's choosing, for tests.
  explicit TreeBuilder(NodeStore::Layout layout) : nodes_(layout) {}
  // Over the storage of a finished tree, to build another in its blocks.
  explicit TreeBuilder(NodeStore&& nodes) : nodes_(std::move(nodes)) { nodes_.truncate(0); }

  std::size_t size() const { return nodes_.size(); }

  // A new node for `rule` starting at `start`; its index.
  std::uint32_t open(Rule rule, std::uint32_t start) { return nodes_.open(rule, start); }

  // A node for `rule` from `start` to `end` without children.
  void leaf(Rule rule, std::uint32_t start, std::uint32_t end) { nodes_.leaf(rule, start, end); }

  // Ends the node at `index` at `end`; its subtree is every node opened since.
  void close(std::uint32_t index, std::uint32_t end) {
    nodes_.close(index, end, static_cast<std::uint32_t>(nodes_.size()));
  }

  // The same for a node known to have been opened for `rule`, which spares
  // reading the rule back.
  void close(std::uint32_t index, Rule rule, std::uint32_t end) {
    nodes_.close(index, rule, end, static_cast<std::uint32_t>(nodes_.size()));
  }

  // Drops the nodes from `count` on.
  void truncate(std::size_t count) { nodes_.truncate(count); }

  ParseTree finish(std::string_view input) && {
    nodes_.seal();
    return ParseTree(input, std::move(nodes_));
  }

 private:
  NodeStore nodes_;
};

}  // namespace zavuro
