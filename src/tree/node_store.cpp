#include "tree/node_store.hpp"

#include <algorithm>
#include <limits>

#include "base/internal_fault.hpp"
#include "base/stable_sort.hpp"

namespace zavuro {
namespace {

// Above every node index.
constexpr std::size_t kEveryIndexBelow = std::numeric_limits<std::size_t>::max();

}  // namespace

NodeStore::Layout NodeStore::layout_for(std::size_t input_size) {
  // Realistic documents yield about one node per two bytes.
  const std::size_t likely_nodes = std::min<std::size_t>(input_size / 2 + 16, kBlockSize);
  return Layout{static_cast<std::uint32_t>(likely_nodes)};
}

void NodeStore::enter_block(std::size_t index) {
  if (index == capacity_) {
    add_block();
  }
  const std::size_t block = index >> kBlockShift;
  current_base_ = block << kBlockShift;
  current_origin_ =
      reinterpret_cast<std::uintptr_t>(blocks_[block].get()) - current_base_ * sizeof(PackedNode);
  current_limit_ = std::min<std::size_t>(current_base_ + kBlockSize, capacity_);
  leaf_limit_ = extent_limit_ > 1 ? current_limit_ : 0;
  close_base_ = extent_limit_ == kExtentKeptAside ? current_base_ : kEveryIndexBelow;
}

void NodeStore::add_block() {
  if (blocks_.size() == 1 && capacity_ < kBlockSize) {
    const std::size_t room = std::min<std::size_t>(capacity_ * 2, kBlockSize);
    auto grown = std::make_unique_for_overwrite<PackedNode[]>(room);
    // In pieces that memcpy moves with vector instructions; a single large
    // copy may be done as a string instruction, which valgrind counts byte
    // by byte.
    constexpr std::size_t kPiece = 64;
    for (std::size_t start = 0; start < size_; start += kPiece) {
      std::copy_n(blocks_[0].get() + start, std::min(kPiece, size_ - start), grown.get() + start);
    }
    blocks_[0] = std::move(grown);
    capacity_ = room;
    return;
  }
  // Every index, and the count of nodes too, stays a 32-bit number.
  if (capacity_ + kBlockSize > std::numeric_limits<std::uint32_t>::max()) {
    throw InternalFault("parse tree has more nodes than 32-bit indices can address");
  }
  const std::size_t room =
      blocks_.empty() ? std::max<std::size_t>(first_block_size_, 1) : kBlockSize;
  blocks_.push_back(std::make_unique_for_overwrite<PackedNode[]>(room));
  capacity_ += room;
}

void NodeStore::truncate_past_end() {
  throw InternalFault("parse tree truncated past its last node");
}

void NodeStore::keep_aside(PackedNode& node, std::uint32_t index, std::uint32_t subtree_end) {
  node.rule_and_extent = with_extent(node.rule_and_extent, kExtentKeptAside);
  kept_aside_.push_back(KeptAside{index, subtree_end});
}

void NodeStore::seal() {
  // A node closed more than once, or dropped and opened again, may have
  // several ends kept aside: the last one kept is its own.
  zavuro::stable_sort(kept_aside_.begin(), kept_aside_.end(),
                      [](const KeptAside& a, const KeptAside& b) { return a.index < b.index; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < kept_aside_.size(); ++i) {
    const KeptAside entry = kept_aside_[i];
    const bool last_of_its_node =
        i + 1 == kept_aside_.size() || kept_aside_[i + 1].index != entry.index;
    if (last_of_its_node && entry.index < size_ &&
        packed_extent(slot(entry.index).rule_and_extent) == kExtentKeptAside) {
      kept_aside_[kept++] = entry;
    }
  }
  kept_aside_.resize(kept);
  kept_aside_.shrink_to_fit();
  const std::size_t used_blocks = (size_ + kBlockSize - 1) >> kBlockShift;
  if (used_blocks < blocks_.size()) {
    blocks_.resize(used_blocks);
    blocks_.shrink_to_fit();
    capacity_ = used_blocks << kBlockShift;
  }
  // The current block may be gone; the next open() or truncate() finds its
  // block again.
  current_origin_ = 0;
  current_base_ = size_;
  current_limit_ = size_;
  leaf_limit_ = 0;
  close_base_ = kEveryIndexBelow;
}

std::uint32_t NodeStore::subtree_end_kept_aside(std::uint32_t index) const {
  const auto found = std::lower_bound(
      kept_aside_.begin(), kept_aside_.end(), index,
      [](const KeptAside& entry, std::uint32_t wanted) { return entry.index < wanted; });
  if (found == kept_aside_.end() || found->index != index) {
    throw InternalFault("parse tree node's subtree end is missing");
  }
  return found->subtree_end;
}

}  // namespace zavuro
