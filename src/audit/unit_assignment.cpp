/*
 * Keeps a chosen set of tree nodes supplied by moving single units through one flow network.
 * satisfy claims units with take, gives them back through release, and counts a finished group in
 * its parent; held and restore carry a tree's holdings out and back in. Node state is journalled
 * by note in parallel with the network's own journal, so a checkpoint pairs two lengths and
 * rollback rewinds both. commit ends that possibility for whatever came before it. The
 * chosen-bound keeping is refreshed after each unit moved.
 */
#include "audit/unit_assignment.hpp"

#include <algorithm>

#include "base/internal_fault.hpp"

namespace zavuro::audit {

UnitAssignment::UnitAssignment(const AuditInstance& instance, const PartShape& shape,
                               const PartBounds& bounds, const ItemChoice& choice,
                               const UsableItems& usable, bool share)
    : shape_(shape), bounds_(bounds), share_(share) {
  const std::size_t n = shape.nodes.size();
  source_ = network_.add_vertex();
  sink_ = network_.add_vertex();
  const FlowNetwork::Vertex sink = sink_;
  ItemSide side = add_item_side(shape, bounds, choice, usable, share, std::vector<bool>(n, true),
                                source_, network_);
  unit_arcs_ = side.unit_arcs;
  node_arcs_.resize(n);
  for (std::uint32_t k = 0; k < unit_arcs_.size(); ++k) {
    node_arcs_[unit_arcs_[k].node].push_back(k);
  }
  groups_.resize(n);
  subtree_end_.resize(n);
  for (LocalIndex v = 0; v < n; ++v) {
    sink_arc_.push_back(network_.add_arc(side.node_vertex[v], sink, 0, 0));
    lower_.push_back(instance.nodes[shape.nodes[v]].lower);
    subtree_end_[v] = v + 1;
    if (shape.parent[v] != kNoLocal) {
      // Because v ascends, groups_ lists children in ascending order, which is the order satisfy
      // tries them in.
      groups_[shape.parent[v]].push_back(v);
    }
  }
  // A tree's nodes are consecutive and in pre-order.
  for (LocalIndex v = static_cast<LocalIndex>(n); v-- > 0;) {
    // Going backwards makes a node's end final before its parent reads it. With 1 and 3 under 0,
    // and 2 under 1: node 3 gives 4 to node 0, node 2 gives 3 to node 1, and node 1's 3 leaves
    // node 0 at 4.
    if (shape.parent[v] != kNoLocal) {
      subtree_end_[shape.parent[v]] = std::max(subtree_end_[shape.parent[v]], subtree_end_[v]);
    }
  }
  in_set_.assign(n, false);
  own_.assign(n, 0);
  satisfied_groups_.assign(n, 0);
  keeping_.emplace(shape, bounds, share,
                   !bounds.chosen.empty() && choice == unbounded_choice(bounds), side, network_,
                   source_, sink_);
  // Holding comes before the commit, so this starting state is the baseline that no later rollback
  // goes behind.
  keeping_->hold_full();
  commit();
  extra_work_ += network_.arc_count() + n;
}

void UnitAssignment::note(LocalIndex node) {
  // Stores the old values, so it must run before the change. A node may be noted many times:
  // rollback reads newest first, so the oldest entry since the checkpoint is written last and
  // wins.
  journal_.push_back({node, in_set_[node], own_[node], satisfied_groups_[node]});
}

void UnitAssignment::rollback(Checkpoint checkpoint) {
  keeping_->undo_to(checkpoint.network);
  while (journal_.size() > checkpoint.state) {
    const NodeState& state = journal_.back();
    in_set_[state.node] = state.in_set;
    own_[state.node] = state.own;
    satisfied_groups_[state.node] = state.satisfied_groups;
    journal_.pop_back();
    ++extra_work_;
  }
}

void UnitAssignment::commit() {
  keeping_->commit();
  journal_.clear();
}

bool UnitAssignment::take(LocalIndex node) {
  // On refusal neither the journal nor the node's count is touched; the loops in satisfy and
  // restore rely on the false to stop.
  if (!network_.add_unit(sink_arc_[node], source_)) {
    return false;
  }
  note(node);
  ++own_[node];
  keeping_->hold_full();
  return true;
}

void UnitAssignment::give(LocalIndex node) {
  network_.remove_unit(sink_arc_[node], source_);
  note(node);
  --own_[node];
  keeping_->hold_full();
}

std::int64_t UnitAssignment::still_needed(LocalIndex node) const {
  // Signed arithmetic lets a surplus come out negative instead of wrapping. A lower of 3 with 1
  // own unit and 2 satisfied groups gives 0, so nothing more is taken.
  return std::int64_t{lower_[node]} - own_[node] - satisfied_groups_[node];
}

bool UnitAssignment::satisfy(LocalIndex node) {
  if (in_set_[node]) {
    throw InternalFault("audit: a node satisfied twice");
  }
  // Expects own_ to be zero, as release leaves it. Own units are taken until the need is met or
  // the network refuses; what is then missing must come from the groups.
  const auto enter = [&](LocalIndex v) {
    note(v);
    in_set_[v] = true;
    satisfied_groups_[v] = 0;
    while (still_needed(v) > 0 && take(v)) {
    }
    frames_.emplace_back(v, 0);
  };
  frames_.clear();
  enter(node);
  while (!frames_.empty()) {
    // Each frame is a node and the index of its next group to try. Both are copied out because
    // enter pushes onto frames_ and may move its storage.
    const LocalIndex v = frames_.back().first;
    const std::size_t next = frames_.back().second;
    if (still_needed(v) <= 0) {
      frames_.pop_back();
      // An empty stack means the node asked for is itself finished. Its own parent, if it has one,
      // is not credited here.
      if (frames_.empty()) {
        return true;
      }
      note(frames_.back().first);
      ++satisfied_groups_[frames_.back().first];
      continue;
    }
    if (next < groups_[v].size()) {
      // Advanced before enter, after which the back of the stack is the group and no longer v.
      ++frames_.back().second;
      enter(groups_[v][next]);
      continue;
    }
    frames_.pop_back();
    // With its groups used up, the node hands back its units and those of its satisfied groups.
    // The parent frame then goes on to its next group; if no frame is left, the whole attempt has
    // failed.
    release(v);
  }
  return false;
}

void UnitAssignment::release(LocalIndex node) {
  for (LocalIndex v = node; v < subtree_end_[node]; ++v) {
    ++extra_work_;
    if (in_set_[v]) {
      while (own_[v] > 0) {
        give(v);
      }
      note(v);
      in_set_[v] = false;
      satisfied_groups_[v] = 0;
    }
  }
}

UnitAssignment::Held UnitAssignment::held(LocalIndex node) const {
  Held held;
  for (LocalIndex v = node; v < subtree_end_[node]; ++v) {
    if (in_set_[v]) {
      held.emplace_back(v, own_[v]);
    }
  }
  extra_work_ += subtree_end_[node] - node;
  return held;
}

bool UnitAssignment::restore(const Held& held) {
  // Marks everything and zeroes the counts first, so the second pass counts groups from a clean
  // start.
  for (const auto& [v, own] : held) {
    note(v);
    in_set_[v] = true;
    satisfied_groups_[v] = 0;
  }
  for (const auto& [v, own] : held) {
    const LocalIndex parent = shape_.parent[v];
    // The top node of a held group may have a parent outside held; if that parent is in the set,
    // it is credited too.
    if (parent != kNoLocal && in_set_[parent]) {
      note(parent);
      ++satisfied_groups_[parent];
    }
    while (own_[v] < own) {
      if (!take(v)) {
        return false;
      }
    }
  }
  return true;
}

bool UnitAssignment::satisfy_within_bounds(LocalIndex root) {
  if (!keeping_->active()) {
    return satisfy(root);
  }
  // First with every bound open, so that units may move between the atoms
  // of a full bound; then, if that breaks one, with the full ones held.
  const Checkpoint before = checkpoint();
  keeping_->open();
  const bool fits = satisfy(root);
  // Holding resumes whether or not the attempt fit, and before the bounds are tested.
  keeping_->resume_holding();
  if (fits && (keeping_->within() || keeping_->bring_within())) {
    return true;
  }
  rollback(before);
  // The rollback restored the flow as well, so this attempt starts from the same state as the
  // first. It gets no bring_within.
  if (satisfy(root) && keeping_->within()) {
    return true;
  }
  rollback(before);
  return false;
}

// Gives items, capacities, atoms and chosen bounds separate number ranges in one list. With 5
// items, 2 capacities and 3 atoms, item 4 is 4, capacity 1 is 6, atom 0 is 7 and chosen bound 0 is
// 10.
void UnitAssignment::add_resources(LocalIndex item, std::vector<std::uint32_t>& into) const {
  const auto items = static_cast<std::uint32_t>(shape_.items.size());
  const auto capacities = static_cast<std::uint32_t>(bounds_.capacities.size());
  // With sharing, using the same item does not by itself make two trees neighbours.
  if (!share_) {
    into.push_back(item);
  }
  for (std::int32_t b = bounds_.item_limit[item]; b >= 0; b = bounds_.capacities[b].enclosing) {
    into.push_back(items + static_cast<std::uint32_t>(b));
  }
  if (const std::int32_t atom = bounds_.item_atom[item]; atom >= 0) {
    const auto atoms = static_cast<std::uint32_t>(bounds_.atoms.size());
    into.push_back(items + capacities + static_cast<std::uint32_t>(atom));
    for (const std::size_t c : bounds_.atoms[static_cast<std::size_t>(atom)].bounds) {
      into.push_back(items + capacities + atoms + static_cast<std::uint32_t>(c));
    }
  }
}

std::vector<LocalIndex> UnitAssignment::neighbours(LocalIndex root, bool holding) const {
  std::vector<std::uint32_t> wanted;
  for (LocalIndex v = root; v < subtree_end_[root]; ++v) {
    for (const std::uint32_t k : node_arcs_[v]) {
      add_resources(unit_arcs_[k].item, wanted);
    }
    extra_work_ += node_arcs_[v].size();
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<LocalIndex> trees;
  std::vector<std::uint32_t> touched;
  for (const UnitArc& unit : unit_arcs_) {
    const LocalIndex tree = shape_.root[unit.node];
    // The last test only skips repeats that follow each other; the sort and unique at the end
    // remove the others.
    if (tree == root || (holding && network_.flow(unit.arc) == 0) ||
        (!trees.empty() && trees.back() == tree)) {
      continue;
    }
    touched.clear();
    add_resources(unit.item, touched);
    for (const std::uint32_t resource : touched) {
      if (std::binary_search(wanted.begin(), wanted.end(), resource)) {
        trees.push_back(tree);
        break;
      }
    }
  }
  extra_work_ += unit_arcs_.size() + wanted.size();
  std::sort(trees.begin(), trees.end());
  trees.erase(std::unique(trees.begin(), trees.end()), trees.end());
  return trees;
}

}  // namespace zavuro::audit
