#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tree/node_record.hpp"
#include "tree/packed_node.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// A tree's nodes in pre-order, in blocks of a fixed number of nodes, so that
// growing copies no node beyond the first block (which starts small for a
// small input and grows to full size while it is alone). An extent too large
// for its field (or one a hand-made tree gives that does not count forward) is
// kept aside in a table of the subtree ends of such nodes, sorted by `seal()`.
// Nodes are written into the current block, the one that holds the next index,
// without the table of blocks; only a node closed in an older block, and a
// truncation back across blocks, take the general way.
class NodeStore {
 public:
  // 4096 nodes, 48 KiB: small enough that the unused end of the last block is
  // no concern, large enough that the table of blocks stays tiny.
  static constexpr unsigned kBlockShift = 12;
  static constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kBlockShift;

  struct Layout {
    // The room the first block starts with, at most kBlockSize.
    std::uint32_t first_block_size;
    // Extents from this one on are kept aside; lowered only by tests.
    std::uint32_t extent_limit = kExtentKeptAside;
  };

  // A first block with room for the nodes an input of `input_size` bytes is
  // likely to have.
  static Layout layout_for(std::size_t input_size);

  explicit NodeStore(Layout layout)
      : first_block_size_(layout.first_block_size < kBlockSize ? layout.first_block_size
                                                               : kBlockSize),
        extent_limit_(layout.extent_limit < kExtentKeptAside ? layout.extent_limit
                                                             : kExtentKeptAside) {}

  std::size_t size() const { return size_; }

  std::uint32_t open(Rule rule, std::uint32_t start) {
    const std::size_t index = size_;
    if (index == current_limit_) [[unlikely]] {
      enter_block(index);
    }
    current_slot(index) = PackedNode{start, start, pack_rule_and_extent(rule, 1)};
    size_ = index + 1;
    return static_cast<std::uint32_t>(index);
  }

  // A node without children from `start` to `end`: open() and close() at once.
  void leaf(Rule rule, std::uint32_t start, std::uint32_t end) {
    const std::size_t index = size_;
    if (index >= leaf_limit_) [[unlikely]] {
      close(open(rule, start), end, static_cast<std::uint32_t>(index + 1));
      return;
    }
    current_slot(index) = PackedNode{start, end, pack_rule_and_extent(rule, 1)};
    size_ = index + 1;
  }

  // Ends the node at `index`, one still held, at `end`, its subtree at
  // `subtree_end`.
  void close(std::uint32_t index, std::uint32_t end, std::uint32_t subtree_end) {
    if (index >= close_base_) [[likely]] {
      PackedNode& node = current_slot(index);
      end_node(node, node.rule_and_extent, index, end, subtree_end, kExtentKeptAside);
    } else {
      PackedNode& node = slot(index);
      end_node(node, node.rule_and_extent, index, end, subtree_end, extent_limit_);
    }
  }

  // The same for a node known to have been opened for `rule`, which spares
  // reading its rule back.
  void close(std::uint32_t index, Rule rule, std::uint32_t end, std::uint32_t subtree_end) {
    const std::uint32_t rule_bits = pack_rule_and_extent(rule, 0);
    if (index >= close_base_) [[likely]] {
      end_node(current_slot(index), rule_bits, index, end, subtree_end, kExtentKeptAside);
    } else {
      end_node(slot(index), rule_bits, index, end, subtree_end, extent_limit_);
    }
  }

  // Drops the nodes from `count` on. Their blocks stay for the nodes that
  // replace them; ends kept aside for them go stale and are dropped by seal().
  void truncate(std::size_t count) {
    if (count > size_) [[unlikely]] {
      truncate_past_end();
    }
    size_ = count;
    if (count < current_base_) [[unlikely]] {
      enter_block(count);
    }
  }

  // Sorts the ends kept aside and frees blocks no node uses; after this the
  // store is read only.
  void seal();

  const PackedNode& node(std::uint32_t index) const { return slot(index); }
  // The subtree end of `node`, the node at `index`.
  std::uint32_t subtree_end(const PackedNode& node, std::uint32_t index) const {
    const std::uint32_t extent = packed_extent(node.rule_and_extent);
    if (extent == kExtentKeptAside) [[unlikely]] {
      return subtree_end_kept_aside(index);
    }
    return index + extent;
  }

  Rule rule(std::uint32_t index) const { return packed_rule(slot(index).rule_and_extent); }
  std::uint32_t subtree_end(std::uint32_t index) const { return subtree_end(slot(index), index); }
  NodeRecord record(std::uint32_t index) const {
    const PackedNode& node = slot(index);
    return NodeRecord{packed_rule(node.rule_and_extent), node.start, node.end,
                      subtree_end(node, index)};
  }

  // The number of ends kept aside (after seal()).
  std::size_t kept_aside_count() const { return kept_aside_.size(); }

 private:
  struct KeptAside {
    std::uint32_t index;
    std::uint32_t subtree_end;
  };

  // The node at `index` in the current block, addressed from where index 0
  // would lie if the block began the store: one addition, not two.
  PackedNode& current_slot(std::size_t index) {
    return *reinterpret_cast<PackedNode*>(current_origin_ + index * sizeof(PackedNode));
  }
  PackedNode& slot(std::uint32_t index) {
    return blocks_[index >> kBlockShift][index & (kBlockSize - 1)];
  }
  const PackedNode& slot(std::uint32_t index) const {
    return blocks_[index >> kBlockShift][index & (kBlockSize - 1)];
  }

  // Makes the block that holds (or is to hold) the node at `index` current,
  // growing the first block or adding one when the blocks end there.
  void enter_block(std::size_t index);
  void add_block();
  // Sets the node's end and extent, the extent kept aside from `extent_limit`
  // on. `rule_and_extent` holds the node's rule.
  void end_node(PackedNode& node, std::uint32_t rule_and_extent, std::uint32_t index,
                std::uint32_t end, std::uint32_t subtree_end, std::size_t extent_limit) {
    node.end = end;
    // A subtree end before the node wraps to a huge extent and is kept aside.
    const std::uint32_t extent = subtree_end - index;
    if (extent < extent_limit) [[likely]] {
      node.rule_and_extent = with_extent(rule_and_extent, extent);
    } else {
      keep_aside(node, index, subtree_end);
    }
  }
  [[noreturn]] static void truncate_past_end();
  void keep_aside(PackedNode& node, std::uint32_t index, std::uint32_t subtree_end);
  std::uint32_t subtree_end_kept_aside(std::uint32_t index) const;

  // The counts are size_t, not uint32_t like the nodes' fields, so that the
  // compiler need not reload them after every node it writes.
  std::size_t first_block_size_;
  std::size_t extent_limit_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // The block that open() writes into (see current_slot), and the indices it
  // holds: those from current_base_ to current_limit_.
  std::uintptr_t current_origin_ = 0;
  std::size_t current_base_ = 0;
  std::size_t current_limit_ = 0;
  // Where leaf() stops writing a node whole: current_limit_, or 0 when an
  // extent of 1 is kept aside too.
  std::size_t leaf_limit_ = 0;
  // From where close() finds a node in the current block and keeps only the
  // largest extents aside: current_base_, or past every index when a lower
  // limit for extents is set.
  std::size_t close_base_ = 0;
  std::vector<std::unique_ptr<PackedNode[]>> blocks_;
  std::vector<KeptAside> kept_aside_;
};

}  // namespace zavuro
