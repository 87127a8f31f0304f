/*
 * Keeps a network flow within the caps of the chosen bounds while the flow changes. sync replays
 * the network's journal into counts per atom and per bound, and hold_full turns those counts into
 * arc capacities, so that new paths cannot push a full bound over. open lifts these capacities for
 * a while, resume_holding puts them back, and bring_within moves units off bounds that went over.
 * The journal position in synced_ ties it together, so undoing and forgetting changes must go
 * through undo_to and commit.
 */
#include "audit/chosen_bound_keeping.hpp"

#include <algorithm>

namespace zavuro::audit {

ChosenBoundKeeping::ChosenBoundKeeping(const PartShape& shape, const PartBounds& bounds, bool share,
                                       bool active, const ItemSide& side, FlowNetwork& network,
                                       FlowNetwork::Vertex source, FlowNetwork::Vertex sink)
    : shape_(shape),
      bounds_(bounds),
      share_(share),
      active_(active),
      network_(network),
      source_(source),
      sink_(sink),
      atom_arcs_(side.atom_arcs),
      item_arcs_(side.item_arcs) {
  // Maps an arc back to its atom, with -1 for arcs that belong to none. Arcs added to the network
  // later lie past the end of this table, and count_use treats them the same way.
  arc_atom_.assign(network_.arc_count(), -1);
  for (std::size_t a = 0; a < bounds.atoms.size(); ++a) {
    const ChoiceAtom& atom = bounds.atoms[a];
    if (atom.gate) {
      // A gate stands for its first item and is watched on each arc of that item, while another
      // atom has a single arc of its own. SIZE_MAX marks a place without an arc.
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
}

void ChosenBoundKeeping::undo_to(std::size_t mark) {
  // What the use took from the changes undone goes back first.
  for (; active_ && synced_ > mark; --synced_) {
    // Entries are read newest first and before the network drops them, since their flow could not
    // be looked up afterwards.
    const auto [arc, flow] = network_.flow_change(synced_ - 1);
    count_use(arc, -flow);
  }
  network_.undo_to(mark);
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
}

void ChosenBoundKeeping::commit() {
  // Entries not yet counted must be read before the journal is forgotten, or the counts would miss
  // them for good.
  sync();
  synced_ = 0;
  network_.forget_journal();
}

void ChosenBoundKeeping::resume_holding() {
  holding_ = true;
  hold_full();
}

// Gives a half-open range of positions in item_arcs_. When sharing, an item has one per tree: with
// item_tree_begin 0, 2, 5, item 1 covers 2 to 4. Otherwise it has just its own index.
std::pair<std::size_t, std::size_t> ChosenBoundKeeping::copies(LocalIndex item) const {
  return share_ ? std::pair(shape_.item_tree_begin[item], shape_.item_tree_begin[item + 1])
                : std::pair<std::size_t, std::size_t>(item, item + 1);
}

void ChosenBoundKeeping::count_use(FlowNetwork::ArcId arc, std::int64_t flow) {
  const std::int32_t a = arc < arc_atom_.size() ? arc_atom_[arc] : -1;
  ++work_;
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
    // Only a step between unused and used matters: going from 0 to 1 units gives 1, from 1 to 2
    // gives 0, and from 1 back to 0 gives -1.
    change = (units > 0 ? 1 : 0) - (before ? 1 : 0);
    if (change == 0) {
      return;
    }
  }
  used_[static_cast<std::size_t>(a)] =
      static_cast<std::uint32_t>(used_[static_cast<std::size_t>(a)] + change);
  // The touched lists may hold the same index several times; hold_full copes with that through
  // full_ and the round stamps.
  touched_atoms_.push_back(static_cast<std::size_t>(a));
  for (const std::size_t c : atom.bounds) {
    held_[c] = static_cast<std::size_t>(static_cast<std::int64_t>(held_[c]) + change);
    touched_.push_back(c);
  }
  work_ += atom.bounds.size();
}

void ChosenBoundKeeping::sync() {
  if (!active_) {
    return;
  }
  for (const std::size_t end = network_.journal_mark(); synced_ < end; ++synced_) {
    const auto [arc, flow] = network_.flow_change(synced_);
    count_use(arc, flow);
  }
}

ItemChoice ChosenBoundKeeping::used() {
  sync();
  work_ += used_.size();
  return used_;
}

// Sets the capacity of one atom from the current counts. If one of its bounds is full, the atom
// keeps what it uses but cannot take more.
void ChosenBoundKeeping::hold(std::size_t a) {
  const ChoiceAtom& atom = bounds_.atoms[a];
  const bool full = std::any_of(atom.bounds.begin(), atom.bounds.end(),
                                [&](std::size_t c) { return held_[c] >= bounds_.chosen[c].cap; });
  work_ += atom.bounds.size();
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
    work_ += last - first;
  } else if (atom_arcs_[a] != SIZE_MAX) {
    // An atom of 4 items with 2 in use gets capacity 2 while a bound of it is full, and 4
    // otherwise.
    const std::int64_t room = full ? used_[a] : static_cast<std::int64_t>(atom.items.size());
    if (network_.upper(atom_arcs_[a]) != room) {
      network_.set_upper(atom_arcs_[a], room);
    }
  }
}

void ChosenBoundKeeping::hold_full() {
  if (!active_) {
    return;
  }
  sync();
  // While opened, the counts are still brought up to date but the capacities stay as they are; the
  // touched lists wait for resume_holding.
  if (!holding_) {
    return;
  }
  if (hold_all_) {
    hold_all_ = false;
    touched_.clear();
    touched_atoms_.clear();
    // The first pass has no earlier state to compare with, so it sets each bound's flag and each
    // atom's capacity from scratch.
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
    // When the round number wraps to 0, old stamps could match a new round and atoms would be
    // skipped, so the stamps are cleared and numbering restarts at 1.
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
    ++work_;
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
  // open raised these capacities without changing any count, so the touched lists alone would miss
  // them.
  for (const std::size_t a : opened_) {
    hold_once(a);
  }
  touched_.clear();
  touched_atoms_.clear();
  opened_.clear();
}

// Lifts the capacities so that paths may go through full bounds, which can then exceed their caps.
// It goes by full_, the state the capacities were last set for, and notes the atoms in opened_ for
// the next hold_full.
void ChosenBoundKeeping::open() {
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
        work_ += last - first;
      } else if (atom_arcs_[a] != SIZE_MAX) {
        network_.set_upper(atom_arcs_[a], static_cast<std::int64_t>(atom.items.size()));
      }
    }
  }
  work_ += full_.size();
}

bool ChosenBoundKeeping::bring_within() {
  // Each round takes a unit off an atom of a bound over its cap (the first
  // for which this works) and finds its node another item, the full bounds
  // held: the excess falls by one and no bound goes over, so this ends.
  while (true) {
    sync();
    std::size_t over = 0;
    while (over < held_.size() && held_[over] <= bounds_.chosen[over].cap) {
      ++over;
    }
    work_ += held_.size();
    if (over == held_.size()) {
      return true;
    }
    bool moved = false;
    for (const std::size_t a : bound_atoms_[over]) {
      if (used_[a] == 0) {
        continue;
      }
      const std::size_t before = network_.journal_mark();
      if (move_off(a)) {
        moved = true;
        break;
      }
      // A failed attempt may have cancelled units already, so flow and counts both go back before
      // the next atom is tried.
      undo_to(before);
    }
    if (!moved) {
      // Moves that worked in earlier rounds stay in place, so a caller that wants the former flow
      // back must undo to its own mark.
      return false;
    }
  }
}

bool ChosenBoundKeeping::move_off(std::size_t a) {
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
  // The cancelled units changed the counts, so the capacities are renewed before a new path is
  // sought, and again after each push, which may have filled another bound.
  hold_full();
  for (const FlowNetwork::ArcId arc : lost) {
    if (!network_.push_unit(arc, source_)) {
      return false;
    }
    hold_full();
  }
  return true;
}

bool ChosenBoundKeeping::within() {
  // Without active keeping the counts are not maintained, so there is nothing to compare with the
  // caps.
  if (!active_) {
    return true;
  }
  sync();
  work_ += held_.size();
  for (std::size_t c = 0; c < held_.size(); ++c) {
    if (held_[c] > bounds_.chosen[c].cap) {
      return false;
    }
  }
  return true;
}

}  // namespace zavuro::audit
