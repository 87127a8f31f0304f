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
  unit_arcs_ = std::move(side.unit_arcs);
  atom_arcs_ = std::move(side.atom_arcs);
  item_arcs_ = std::move(side.item_arcs);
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
      groups_[shape.parent[v]].push_back(v);
    }
  }
  // A tree's nodes are consecutive and in pre-order.
  for (LocalIndex v = static_cast<LocalIndex>(n); v-- > 0;) {
    if (shape.parent[v] != kNoLocal) {
      subtree_end_[shape.parent[v]] = std::max(subtree_end_[shape.parent[v]], subtree_end_[v]);
    }
  }
  in_set_.assign(n, false);
  own_.assign(n, 0);
  satisfied_groups_.assign(n, 0);
  keeps_bounds_ = !bounds.chosen.empty() && choice == unbounded_choice(bounds);
  arc_atom_.assign(network_.arc_count(), -1);
  for (std::size_t a = 0; a < bounds.atoms.size(); ++a) {
    const ChoiceAtom& atom = bounds.atoms[a];
    if (atom.gate) {
      const auto [first, last] = copies(atom.items.front());
      for (std::size_t k = first; k < last; ++k) {
        if (item_arcs_[k] != SIZE_MAX) {
          arc_atom_[item_arcs_[k]] = static_cast<std::int32_t>(a);
        }
      }
    } else if (atom_arcs_[a] != SIZE_MAX) {
      arc_atom_[atom_arcs_[a]] = static_cast<std::int32_t>(a);
    }
  }
  used_.assign(bounds.atoms.size(), 0);
  held_.assign(bounds.chosen.size(), 0);
  item_units_.assign(shape.items.size(), 0);
  atom_round_.assign(bounds.atoms.size(), 0);
  full_.assign(bounds.chosen.size(), false);
  bound_atoms_.resize(bounds.chosen.size());
  for (std::size_t a = 0; a < bounds.atoms.size(); ++a) {
    for (const std::size_t c : bounds.atoms[a].bounds) {
      bound_atoms_[c].push_back(a);
    }
  }
  hold_full_bounds();
  commit();
  extra_work_ += network_.arc_count() + n;
}

void UnitAssignment::note(LocalIndex node) {
  journal_.push_back({node, in_set_[node], own_[node], satisfied_groups_[node]});
}

void UnitAssignment::rollback(Checkpoint checkpoint) {
  // What the bookkeeping of used items took from the changes undone goes
  // back first.
  for (; keeps_bounds_ && synced_ > checkpoint.network; --synced_) {
    const auto [arc, flow] = network_.flow_change(synced_ - 1);
    count_use(arc, -flow);
  }
  network_.undo_to(checkpoint.network);
  // The capacities are back as they were held then, and so is what they
  // were held for.
  if (holding_ && !hold_all_) {
    for (const std::size_t c : touched_) {
      full_[c] = held_[c] >= bounds_.chosen[c].cap;
    }
    touched_.clear();
    touched_atoms_.clear();
    opened_.clear();
  }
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
  sync();
  synced_ = 0;
  network_.forget_journal();
  journal_.clear();
}

bool UnitAssignment::take(LocalIndex node) {
  if (!network_.add_unit(sink_arc_[node], source_)) {
    return false;
  }
  note(node);
  ++own_[node];
  hold_full_bounds();
  return true;
}

void UnitAssignment::give(LocalIndex node) {
  network_.remove_unit(sink_arc_[node], source_);
  note(node);
  --own_[node];
  hold_full_bounds();
}

std::int64_t UnitAssignment::still_needed(LocalIndex node) const {
  return std::int64_t{lower_[node]} - own_[node] - satisfied_groups_[node];
}

bool UnitAssignment::satisfy(LocalIndex node) {
  if (in_set_[node]) {
    throw InternalFault("audit: a node satisfied twice");
  }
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
    const LocalIndex v = frames_.back().first;
    const std::size_t next = frames_.back().second;
    if (still_needed(v) <= 0) {
      frames_.pop_back();
      if (frames_.empty()) {
        return true;
      }
      note(frames_.back().first);
      ++satisfied_groups_[frames_.back().first];
      continue;
    }
    if (next < groups_[v].size()) {
      ++frames_.back().second;
      enter(groups_[v][next]);
      continue;
    }
    frames_.pop_back();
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
  for (const auto& [v, own] : held) {
    note(v);
    in_set_[v] = true;
    satisfied_groups_[v] = 0;
  }
  for (const auto& [v, own] : held) {
    const LocalIndex parent = shape_.parent[v];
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

std::pair<std::size_t, std::size_t> UnitAssignment::copies(LocalIndex item) const {
  return share_ ? std::pair(shape_.item_tree_begin[item], shape_.item_tree_begin[item + 1])
                : std::pair<std::size_t, std::size_t>(item, item + 1);
}

void UnitAssignment::count_use(FlowNetwork::ArcId arc, std::int64_t flow) {
  const std::int32_t a = arc < arc_atom_.size() ? arc_atom_[arc] : -1;
  ++extra_work_;
  if (a < 0 || flow == 0) {
    return;
  }
  const ChoiceAtom& atom = bounds_.atoms[static_cast<std::size_t>(a)];
  std::int64_t change = flow;
  if (atom.gate) {
    // A gate's item counts once, however many trees use it.
    std::uint32_t& units = item_units_[atom.items.front()];
    const bool before = units > 0;
    units = static_cast<std::uint32_t>(units + flow);
    change = (units > 0 ? 1 : 0) - (before ? 1 : 0);
    if (change == 0) {
      return;
    }
  }
  used_[static_cast<std::size_t>(a)] =
      static_cast<std::uint32_t>(used_[static_cast<std::size_t>(a)] + change);
  touched_atoms_.push_back(static_cast<std::size_t>(a));
  for (const std::size_t c : atom.bounds) {
    held_[c] = static_cast<std::size_t>(static_cast<std::int64_t>(held_[c]) + change);
    touched_.push_back(c);
  }
  extra_work_ += atom.bounds.size();
}

void UnitAssignment::sync() {
  if (!keeps_bounds_) {
    return;
  }
  for (const std::size_t end = network_.journal_mark(); synced_ < end; ++synced_) {
    const auto [arc, flow] = network_.flow_change(synced_);
    count_use(arc, flow);
  }
}

ItemChoice UnitAssignment::used_choice() {
  sync();
  extra_work_ += used_.size();
  return used_;
}

void UnitAssignment::hold(std::size_t a) {
  const ChoiceAtom& atom = bounds_.atoms[a];
  const bool full = std::any_of(atom.bounds.begin(), atom.bounds.end(),
                                [&](std::size_t c) { return held_[c] >= bounds_.chosen[c].cap; });
  extra_work_ += atom.bounds.size();
  if (atom.gate) {
    const std::int64_t open = used_[a] > 0 || !full ? 1 : 0;
    const auto [first, last] = copies(atom.items.front());
    for (std::size_t k = first; k < last; ++k) {
      if (item_arcs_[k] != SIZE_MAX) {
        if (network_.upper(item_arcs_[k]) != open) {
          network_.set_upper(item_arcs_[k], open);
        }
        // An item no tree uses yet takes room in its bounds: paths use the
        // items already in use where they can.
        network_.set_costly(item_arcs_[k], used_[a] == 0);
      }
    }
    extra_work_ += last - first;
  } else if (atom_arcs_[a] != SIZE_MAX) {
    const std::int64_t room = full ? used_[a] : static_cast<std::int64_t>(atom.items.size());
    if (network_.upper(atom_arcs_[a]) != room) {
      network_.set_upper(atom_arcs_[a], room);
    }
  }
}

void UnitAssignment::hold_full_bounds() {
  if (!keeps_bounds_) {
    return;
  }
  sync();
  if (!holding_) {
    return;
  }
  if (hold_all_) {
    hold_all_ = false;
    touched_.clear();
    touched_atoms_.clear();
    for (std::size_t c = 0; c < held_.size(); ++c) {
      full_[c] = held_[c] >= bounds_.chosen[c].cap;
    }
    for (std::size_t a = 0; a < bounds_.atoms.size(); ++a) {
      hold(a);
    }
    return;
  }
  // Every atom of a bound that became full or stopped being, and the atoms
  // whose own use changed; the others keep their capacity.
  if (++hold_round_ == 0) {
    std::fill(atom_round_.begin(), atom_round_.end(), 0);
    hold_round_ = 1;
  }
  const auto hold_once = [&](std::size_t a) {
    if (atom_round_[a] != hold_round_) {
      atom_round_[a] = hold_round_;
      hold(a);
    }
  };
  for (const std::size_t c : touched_) {
    const bool full = held_[c] >= bounds_.chosen[c].cap;
    ++extra_work_;
    if (full != full_[c]) {
      full_[c] = full;
      for (const std::size_t a : bound_atoms_[c]) {
        hold_once(a);
      }
    }
  }
  for (const std::size_t a : touched_atoms_) {
    hold_once(a);
  }
  for (const std::size_t a : opened_) {
    hold_once(a);
  }
  touched_.clear();
  touched_atoms_.clear();
  opened_.clear();
}

void UnitAssignment::open_bounds() {
  // Only the atoms of full bounds are held back.
  holding_ = false;
  if (++hold_round_ == 0) {
    std::fill(atom_round_.begin(), atom_round_.end(), 0);
    hold_round_ = 1;
  }
  for (std::size_t c = 0; c < full_.size(); ++c) {
    if (!full_[c]) {
      continue;
    }
    for (const std::size_t a : bound_atoms_[c]) {
      if (atom_round_[a] == hold_round_) {
        continue;
      }
      atom_round_[a] = hold_round_;
      opened_.push_back(a);
      const ChoiceAtom& atom = bounds_.atoms[a];
      if (atom.gate) {
        const auto [first, last] = copies(atom.items.front());
        for (std::size_t k = first; k < last; ++k) {
          if (item_arcs_[k] != SIZE_MAX && network_.upper(item_arcs_[k]) != 1) {
            network_.set_upper(item_arcs_[k], 1);
          }
        }
        extra_work_ += last - first;
      } else if (atom_arcs_[a] != SIZE_MAX) {
        network_.set_upper(atom_arcs_[a], static_cast<std::int64_t>(atom.items.size()));
      }
    }
  }
  extra_work_ += full_.size();
}

bool UnitAssignment::satisfy_within_bounds(LocalIndex root) {
  if (!keeps_bounds_) {
    return satisfy(root);
  }
  // First with every bound open, so that units may move between the atoms
  // of a full bound; then, if that breaks one, with the full ones held.
  const Checkpoint before = checkpoint();
  open_bounds();
  const bool fits = satisfy(root);
  holding_ = true;
  hold_full_bounds();
  if (fits && (within_chosen_bounds() || bring_within_bounds())) {
    return true;
  }
  rollback(before);
  if (satisfy(root) && within_chosen_bounds()) {
    return true;
  }
  rollback(before);
  return false;
}

bool UnitAssignment::bring_within_bounds() {
  // Each round takes a unit off an atom of a bound over its cap (the first
  // for which this works) and finds its node another item, the full bounds
  // held: the excess falls by one and no bound goes over, so this ends.
  while (true) {
    sync();
    std::size_t over = 0;
    while (over < held_.size() && held_[over] <= bounds_.chosen[over].cap) {
      ++over;
    }
    extra_work_ += held_.size();
    if (over == held_.size()) {
      return true;
    }
    bool moved = false;
    for (const std::size_t a : bound_atoms_[over]) {
      if (used_[a] == 0) {
        continue;
      }
      const Checkpoint before = checkpoint();
      if (move_off(a)) {
        moved = true;
        break;
      }
      rollback(before);
    }
    if (!moved) {
      return false;
    }
  }
}

bool UnitAssignment::move_off(std::size_t a) {
  std::vector<FlowNetwork::ArcId> lost;
  if (bounds_.atoms[a].gate) {
    // An item no longer used anywhere: every unit of it goes.
    const auto [first, last] = copies(bounds_.atoms[a].items.front());
    for (std::size_t k = first; k < last; ++k) {
      if (item_arcs_[k] != SIZE_MAX && network_.flow(item_arcs_[k]) > 0) {
        lost.push_back(network_.cancel_unit(item_arcs_[k], source_, sink_));
      }
    }
  } else {
    lost.push_back(network_.cancel_unit(atom_arcs_[a], source_, sink_));
  }
  hold_full_bounds();
  for (const FlowNetwork::ArcId arc : lost) {
    if (!network_.push_unit(arc, source_)) {
      return false;
    }
    hold_full_bounds();
  }
  return true;
}

bool UnitAssignment::within_chosen_bounds() {
  if (!keeps_bounds_) {
    return true;
  }
  sync();
  extra_work_ += held_.size();
  for (std::size_t c = 0; c < held_.size(); ++c) {
    if (held_[c] > bounds_.chosen[c].cap) {
      return false;
    }
  }
  return true;
}

void UnitAssignment::add_resources(LocalIndex item, std::vector<std::uint32_t>& into) const {
  const auto items = static_cast<std::uint32_t>(shape_.items.size());
  const auto capacities = static_cast<std::uint32_t>(bounds_.capacities.size());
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
