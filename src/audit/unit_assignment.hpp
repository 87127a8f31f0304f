#pragma once

// A part's nodes satisfied one at a time, under one item choice: a flow
// network built once (the item side of every flow on the part, each node
// then into the sink) in which a node in the satisfied set holds exactly the
// units it still needs, its lower less its satisfied groups, and nothing is
// held by the rest. Every change moves one unit along a shortest path, so the
// flow always holds a set exactly when the set can be satisfied together.
// Only the satisfied set is valued here; progress and the rest are the full
// flow's, once a set is chosen.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audit/chosen_bound_keeping.hpp"
#include "audit/flow_network.hpp"
#include "audit/item_bounds.hpp"
#include "audit/part_flow.hpp"
#include "audit/part_shape.hpp"

namespace zavuro::audit {

class UnitAssignment {
 public:
  UnitAssignment(const AuditInstance& instance, const PartShape& shape, const PartBounds& bounds,
                 const ItemChoice& choice, const UsableItems& usable, bool share);
  // What keeps its bounds holds on to its network.
  UnitAssignment(const UnitAssignment&) = delete;
  UnitAssignment& operator=(const UnitAssignment&) = delete;

  // Puts `node` (not in the set; a root, or a group taken on its own) into
  // the set with what it needs: its own units first, as many as there are,
  // then its groups in order, each satisfied the same way, until it has its
  // lower. Changes nothing and returns false when that falls short.
  bool satisfy(LocalIndex node);
  // The same keeping the bounds kept by choosing: satisfied
  // with every bound open, kept if that breaks none, else tried again with
  // the full ones held. Changes nothing, flow included, when it fails.
  bool satisfy_within_bounds(LocalIndex root);
  // Takes the tree `node`, or a group not yet counted in its parent, and
  // everything under it out of the set.
  void release(LocalIndex node);

  // What the set holds of a tree or group: (node, own units) in pre-order.
  using Held = std::vector<std::pair<LocalIndex, std::uint32_t>>;
  Held held(LocalIndex node) const;
  // Puts back what `held` returned; false when it no longer fits (the flow
  // is left partly changed: roll back to a checkpoint). Without bounds kept
  // by choosing it always fits into the set it was taken from.
  bool restore(const Held& held);

  bool in_set(LocalIndex node) const { return in_set_[node]; }
  const std::vector<LocalIndex>& groups(LocalIndex node) const { return groups_[node]; }

  // Every change since a checkpoint can be undone, flow included, until the
  // changes are committed.
  struct Checkpoint {
    std::size_t network;
    std::size_t state;
  };
  Checkpoint checkpoint() const { return {network_.journal_mark(), journal_.size()}; }
  void rollback(Checkpoint checkpoint);
  void commit();

  // The choice the units make: per atom, how many of its items they use.
  ItemChoice used_choice() { return keeping_->used(); }
  // Whether they keep the bounds kept by choosing (the network keeps the
  // rest; under any choice but the unbounded one, the choice keeps them).
  bool within_chosen_bounds() { return keeping_->within(); }
  // The other trees (their roots, ascending) that could use, or with
  // `holding` do use, one of the items, LIMIT capacities or LIMIT atoms the
  // tree of `root` could use.
  std::vector<LocalIndex> neighbours(LocalIndex root, bool holding) const;
  // Arcs made and looked at, and nodes looked at, so far; `count_work` adds
  // what a caller looked at.
  std::uint64_t work() const { return network_.work() + keeping_->work() + extra_work_; }
  void count_work(std::uint64_t work) const { extra_work_ += work; }

 private:
  bool take(LocalIndex node);
  void give(LocalIndex node);
  std::int64_t still_needed(LocalIndex node) const;
  void add_resources(LocalIndex item, std::vector<std::uint32_t>& into) const;
  void note(LocalIndex node);  // before a change to the node's state

  const PartShape& shape_;
  const PartBounds& bounds_;
  bool share_;
  FlowNetwork network_;
  FlowNetwork::Vertex source_ = 0;
  FlowNetwork::Vertex sink_ = 0;
  std::vector<UnitArc> unit_arcs_;
  std::vector<FlowNetwork::ArcId> sink_arc_;     // per node
  std::vector<std::uint16_t> lower_;             // per node
  std::vector<std::vector<LocalIndex>> groups_;  // per node, in order
  std::vector<std::size_t> subtree_end_;         // per node: its subtree's end in decision order
  std::vector<std::vector<std::uint32_t>> node_arcs_;  // per node: its unit arcs
  std::vector<bool> in_set_;
  std::vector<std::uint32_t> own_;
  std::vector<std::uint32_t> satisfied_groups_;
  std::vector<std::pair<LocalIndex, std::size_t>> frames_;
  struct NodeState {
    LocalIndex node;
    bool in_set;
    std::uint32_t own;
    std::uint32_t satisfied_groups;
  };
  std::vector<NodeState> journal_;
  mutable std::uint64_t extra_work_ = 0;
  std::optional<ChosenBoundKeeping> keeping_;
};

}  // namespace zavuro::audit
