#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "tree/node_record.hpp"
#include "tree/node_store.hpp"
#include "tree/packed_node.hpp"
#include "tree/rule.hpp"

namespace zavuro {

class ParseTree;

// A read-only handle on one node of a ParseTree. Cheap to copy; valid as long
// as the tree (and the input it views) lives.
class ParseNode {
 public:
  class ChildIterator;
  class ChildRange;

  ParseNode(const ParseTree* tree, std::uint32_t index);

  Rule rule() const;
  std::size_t start() const;
  std::size_t end() const;
  std::string_view text() const;
  ChildRange children() const;
  std::size_t child_count() const;
  const ParseTree& tree() const { return *tree_; }
  std::uint32_t index() const { return index_; }

 private:
  const ParseTree* tree_;
  const PackedNode* node_;
  std::uint32_t index_;
};

class ParseNode::ChildIterator {
 public:
  using value_type = ParseNode;
  using difference_type = std::ptrdiff_t;

  ChildIterator() = default;
  ChildIterator(const ParseTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  ParseNode operator*() const { return ParseNode(tree_, index_); }
  ChildIterator& operator++();
  ChildIterator operator++(int) {
    ChildIterator previous = *this;
    ++*this;
    return previous;
  }
  bool operator==(const ChildIterator& other) const { return index_ == other.index_; }

 private:
  const ParseTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

class ParseNode::ChildRange {
 public:
  ChildRange(const ParseTree* tree, std::uint32_t first, std::uint32_t last)
      : tree_(tree), first_(first), last_(last) {}
  ChildIterator begin() const { return ChildIterator(tree_, first_); }
  ChildIterator end() const { return ChildIterator(tree_, last_); }
  bool empty() const { return first_ == last_; }

 private:
  const ParseTree* tree_;
  std::uint32_t first_;
  std::uint32_t last_;
};

// The result of a successful parse: the input it views and its nodes.
class ParseTree {
 public:
  ParseTree(std::string_view input, NodeStore&& nodes) : input_(input), nodes_(std::move(nodes)) {}
  // A tree made by hand, from its nodes in pre-order.
  ParseTree(std::string_view input, const std::vector<NodeRecord>& records);

  // Trees hand out pointers to themselves in ParseNode; they do not move
  // after nodes have been handed out, so copying is not offered.
  ParseTree(const ParseTree&) = delete;
  ParseTree& operator=(const ParseTree&) = delete;
  ParseTree(ParseTree&&) = default;
  ParseTree& operator=(ParseTree&&) = default;

  std::string_view input() const { return input_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(nodes_.size()); }
  NodeRecord record(std::uint32_t index) const { return nodes_.record(index); }
  const NodeStore& nodes() const { return nodes_; }
  // The storage, for a builder to reuse.
  NodeStore take_nodes() && { return std::move(nodes_); }

  // The top-level nodes, in input order.
  ParseNode::ChildRange top_level() const { return ParseNode::ChildRange(this, 0, size()); }

 private:
  std::string_view input_;
  NodeStore nodes_;
};

inline ParseNode::ParseNode(const ParseTree* tree, std::uint32_t index)
    : tree_(tree), node_(&tree->nodes().node(index)), index_(index) {}
inline Rule ParseNode::rule() const {
  return packed_rule(node_->rule_and_extent);
}
inline std::size_t ParseNode::start() const {
  return node_->start;
}
inline std::size_t ParseNode::end() const {
  return node_->end;
}
inline std::string_view ParseNode::text() const {
  return tree_->input().substr(node_->start, node_->end - node_->start);
}
inline ParseNode::ChildRange ParseNode::children() const {
  return ChildRange(tree_, index_ + 1, tree_->nodes().subtree_end(*node_, index_));
}
inline std::size_t ParseNode::child_count() const {
  std::size_t count = 0;
  for ([[maybe_unused]] ParseNode child : children()) {
    ++count;
  }
  return count;
}
inline ParseNode::ChildIterator& ParseNode::ChildIterator::operator++() {
  index_ = tree_->nodes().subtree_end(index_);
  return *this;
}

}  // namespace zavuro
