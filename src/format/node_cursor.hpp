#pragma once

#include <cstdint>
#include <span>

#include "tree/node_store.hpp"
#include "tree/packed_node.hpp"

namespace zavuro::format {

// Reads the nodes of a store by index, keeping a pointer to the block of the
// last one read: walks that go forward through the store mostly stay in it.
class NodeCursor {
 public:
  explicit NodeCursor(const NodeStore& nodes) : nodes_(&nodes) {}

  std::uint32_t size() const { return static_cast<std::uint32_t>(nodes_->size()); }

  const PackedNode& operator[](std::uint32_t index) {
    const std::uint32_t block = index >> NodeStore::kBlockShift;
    if (block != block_) [[unlikely]] {
      block_ = block;
      block_start_ = &nodes_->node(index) - (index & kInBlock);
    }
    return block_start_[index & kInBlock];
  }

  // The nodes from `index` on that lie next to it in memory, at least one:
  // to the end of its block or of the store.
  std::span<const PackedNode> run(std::uint32_t index) {
    const PackedNode& first = (*this)[index];
    const std::uint32_t block_end = (index | kInBlock) + 1;
    return {&first, (block_end < size() ? block_end : size()) - index};
  }

  // The index past the subtree of `node`, the node at `index`.
  std::uint32_t subtree_end(const PackedNode& node, std::uint32_t index) const {
    return nodes_->subtree_end(node, index);
  }

 private:
  static constexpr std::uint32_t kInBlock = NodeStore::kBlockSize - 1;

  const NodeStore* nodes_;
  std::uint32_t block_ = ~std::uint32_t{0};
  const PackedNode* block_start_ = nullptr;
};

}  // namespace zavuro::format
