/*
 * Splits the limits and caps of one part into capacities, whose sets nest or are disjoint within a
 * scope, and chosen bounds, which need a decision about which items to use. A scope is either the
 * whole part or a single node. arrange_bounds sorts the bounds scope by scope and then groups the
 * items of the chosen ones into atoms, whose members are interchangeable as far as these bounds
 * go. for_each_item_choice takes that result and enumerates how many items each atom may give.
 */
#include "audit/item_bounds.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

enum class SetRelation { Disjoint, Inside, Contains, Crossing };

// Both lists must be in ascending order for the intersection. Equal sets count as Inside, because
// that test comes before Contains, so duplicates nest instead of crossing.
SetRelation relation(const std::vector<LocalIndex>& a, const std::vector<LocalIndex>& b) {
  std::vector<LocalIndex> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  if (common.empty()) {
    return SetRelation::Disjoint;
  }
  if (common.size() == a.size()) {
    return SetRelation::Inside;
  }
  if (common.size() == b.size()) {
    return SetRelation::Contains;
  }
  return SetRelation::Crossing;
}

// Bounds of one scope: a laminar family becomes capacities, the rest chosen.
void arrange_scope(std::vector<ItemBound> bounds, PartBounds& arranged) {
  // Larger sets first, so that a set comes after every set enclosing it.
  zavuro::stable_sort(bounds.begin(), bounds.end(),
                      [](const auto& a, const auto& b) { return a.items.size() > b.items.size(); });
  // Capacities already present belong to other scopes and must not be compared with these bounds.
  const std::size_t first = arranged.capacities.size();
  for (ItemBound& bound : bounds) {
    std::int32_t enclosing = -1;
    bool laminar = true;
    // With {1,2,3,4}, {1,2} and {2,5} in this order, the second is inside the first and is
    // enclosed by it. The third shares only item 2 with the first, so it crosses and becomes a
    // chosen bound.
    for (std::size_t k = first; k < arranged.capacities.size() && laminar; ++k) {
      switch (relation(bound.items, arranged.capacities[k].items)) {
        case SetRelation::Inside:
          enclosing = static_cast<std::int32_t>(k);  // the last one is the smallest
          break;
        case SetRelation::Disjoint:
          break;
        case SetRelation::Contains:  // cannot happen: larger sets come first
        case SetRelation::Crossing:
          laminar = false;
          break;
      }
    }
    bound.enclosing = enclosing;
    if (laminar) {
      arranged.capacities.push_back(std::move(bound));
    } else {
      arranged.chosen.push_back(std::move(bound));
    }
  }
}

std::vector<LocalIndex> local_items(const PartShape& shape, const std::vector<ItemId>& items) {
  std::vector<LocalIndex> local;
  for (const ItemId item : items) {
    if (const LocalIndex i = shape.local_item(item); i != kNoLocal) {
      local.push_back(i);
    }
  }
  return local;
}

}  // namespace

PartBounds arrange_bounds(const AuditInstance& instance, const AuditPart& part,
                          const PartShape& shape, bool share) {
  PartBounds arranged;
  std::vector<ItemBound> limits;
  for (const std::size_t l : part.limits) {
    limits.push_back(
        {kPartWide, instance.limits[l].cap, local_items(shape, instance.limits[l].matching), -1});
  }
  // With share set, every limit is left to choice, even where the sets nest, and its items later
  // get an atom each.
  if (share) {
    for (ItemBound& limit : limits) {
      arranged.chosen.push_back(std::move(limit));
    }
  } else {
    arrange_scope(std::move(limits), arranged);
  }
  arranged.item_limit.assign(shape.items.size(), -1);
  for (std::size_t b = 0; b < arranged.capacities.size(); ++b) {
    for (const LocalIndex item : arranged.capacities[b].items) {
      // An enclosed set comes after its enclosing one, so the last write leaves the innermost
      // capacity. Sets {1,2,3} at 0 and {1,2} at 1 give item 1 the value 1 and item 3 the value 0.
      arranged.item_limit[item] = static_cast<std::int32_t>(b);
    }
  }

  arranged.candidate_cap.resize(shape.nodes.size());
  arranged.candidate_excluded.resize(shape.nodes.size());
  arranged.node_capacities.resize(shape.nodes.size());
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    const std::vector<LocalIndex>& candidates = shape.candidates[v];
    arranged.candidate_cap[v].assign(candidates.size(), -1);
    // A cap of 0 keeps its items out of the node: no bound, no choice.
    arranged.candidate_excluded[v].assign(candidates.size(), false);
    // The item must be among the candidates: lower_bound gives a place even for one that is
    // absent.
    const auto position = [&](LocalIndex item) {
      return static_cast<std::size_t>(std::lower_bound(candidates.begin(), candidates.end(), item) -
                                      candidates.begin());
    };
    const auto& rules = instance.nodes[shape.nodes[v]].caps;
    // Exclusions need a pass of their own, since a cap of 0 may come after another cap that shares
    // its items.
    for (const CapRule& cap : rules) {
      if (cap.cap == 0) {
        for (const LocalIndex item : local_items(shape, cap.matching)) {
          arranged.candidate_excluded[v][position(item)] = true;
        }
      }
    }
    std::vector<ItemBound> caps;
    for (const CapRule& cap : rules) {
      std::vector<LocalIndex> items;
      for (const LocalIndex item : local_items(shape, cap.matching)) {
        if (!arranged.candidate_excluded[v][position(item)]) {
          items.push_back(item);
        }
      }
      // A cap that its remaining items cannot exceed is dropped. A cap of 2 over 3 items, one of
      // them excluded, has 2 left and no longer binds; a cap of 0 has none left.
      if (items.size() > cap.cap) {
        caps.push_back({v, cap.cap, std::move(items), -1});
      }
    }
    const std::size_t first = arranged.capacities.size();
    arrange_scope(std::move(caps), arranged);
    for (std::size_t b = first; b < arranged.capacities.size(); ++b) {
      arranged.node_capacities[v].push_back(b);
      for (const LocalIndex item : arranged.capacities[b].items) {
        const auto at = std::lower_bound(candidates.begin(), candidates.end(), item);
        arranged.candidate_cap[v][static_cast<std::size_t>(at - candidates.begin())] =
            static_cast<std::int32_t>(b);
      }
    }
  }

  // Atoms: per scope, the items of its chosen bounds grouped by which of
  // them hold the item and by the innermost capacity over it.
  arranged.item_atom.assign(shape.items.size(), -1);
  arranged.candidate_atom.resize(shape.nodes.size());
  arranged.node_atoms.resize(shape.nodes.size());
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    arranged.candidate_atom[v].assign(shape.candidates[v].size(), -1);
  }
  std::vector<std::size_t> scope_order(arranged.chosen.size());
  std::iota(scope_order.begin(), scope_order.end(), std::size_t{0});
  const auto scope_rank = [&](std::size_t c) {
    const LocalIndex node = arranged.chosen[c].node;
    // The part-wide scope gets 0 and so comes first; node v gets v + 1.
    return node == kPartWide ? 0 : std::uint64_t{node} + 1;
  };
  zavuro::stable_sort(scope_order.begin(), scope_order.end(),
                      [&](std::size_t a, std::size_t b) { return scope_rank(a) < scope_rank(b); });
  for (std::size_t first = 0; first < scope_order.size();) {
    const LocalIndex node = arranged.chosen[scope_order[first]].node;
    std::size_t last = first;
    while (last < scope_order.size() && arranged.chosen[scope_order[last]].node == node) {
      ++last;
    }
    // (item, bound) pairs of this scope, by item.
    std::vector<std::pair<LocalIndex, std::size_t>> held;
    for (std::size_t k = first; k < last; ++k) {
      for (const LocalIndex item : arranged.chosen[scope_order[k]].items) {
        held.emplace_back(item, scope_order[k]);
      }
    }
    // Sorting brings an item's pairs together with its bounds in ascending order, so equal sets of
    // holders compare equal as map keys.
    std::sort(held.begin(), held.end());
    // For node scopes only, as kPartWide is no index into the candidates.
    const auto position = [&](LocalIndex item) {
      const auto& candidates = shape.candidates[node];
      return static_cast<std::size_t>(std::lower_bound(candidates.begin(), candidates.end(), item) -
                                      candidates.begin());
    };
    // If {1,2,3} is capacity 0 and {2,3,4} crosses it as a chosen bound, items 2 and 3 share an
    // atom within capacity 0, while item 4 gets its own with no capacity over it.
    std::map<std::pair<std::vector<std::size_t>, std::int32_t>, std::size_t> atom_of;
    for (std::size_t h = 0; h < held.size();) {
      const LocalIndex item = held[h].first;
      std::vector<std::size_t> holders;
      for (; h < held.size() && held[h].first == item; ++h) {
        holders.push_back(held[h].second);
      }
      const std::int32_t within = node == kPartWide ? arranged.item_limit[item]
                                                    : arranged.candidate_cap[node][position(item)];
      const bool gate = node == kPartWide && share;
      auto [slot, added] = atom_of.try_emplace({holders, within}, arranged.atoms.size());
      // A gate atom is made anew for each item even if the key exists, so it holds one item and
      // its count is 0 or 1.
      if (added || gate) {
        slot->second = arranged.atoms.size();
        arranged.atoms.push_back({node, {}, within, gate, holders});
        if (node != kPartWide) {
          arranged.node_atoms[node].push_back(slot->second);
        }
      }
      arranged.atoms[slot->second].items.push_back(item);
      const auto atom = static_cast<std::int32_t>(slot->second);
      if (node == kPartWide) {
        arranged.item_atom[item] = atom;
      } else {
        arranged.candidate_atom[node][position(item)] = atom;
      }
    }
    first = last;
  }
  return arranged;
}

// Gives each atom its full size and ignores the chosen bounds: atoms of 2 and 1 items yield {2,
// 1}.
ItemChoice unbounded_choice(const PartBounds& bounds) {
  ItemChoice whole;
  for (const ChoiceAtom& atom : bounds.atoms) {
    whole.push_back(static_cast<std::uint32_t>(atom.items.size()));
  }
  return whole;
}

// The order must name each atom once; counts are indexed by atom, not by place in the order.
// Returns true when the choices are exhausted and false when visit or charge stops the search.
// Without atoms, the empty choice is visited once and its result returned.
bool for_each_item_choice(const PartBounds& bounds, const std::vector<std::size_t>& order,
                          const std::function<bool(const ItemChoice&)>& visit,
                          const std::function<bool(std::uint64_t)>& charge) {
  const std::size_t atoms = bounds.atoms.size();
  ItemChoice count(atoms, 0);
  if (atoms == 0) {
    return visit(count);
  }
  std::vector<std::size_t> room;
  for (const ItemBound& bound : bounds.chosen) {
    room.push_back(bound.cap);
  }
  const auto most = [&](std::size_t a) {
    std::size_t fit = bounds.atoms[a].items.size();
    for (const std::size_t c : bounds.atoms[a].bounds) {
      fit = std::min(fit, room[c]);
    }
    return static_cast<std::uint32_t>(fit);
  };
  // The old count is given back to each bound before the new one is taken: room 3 with a count
  // going from 2 to 1 becomes 3 + 2 - 1 = 4.
  const auto set = [&](std::size_t a, std::uint32_t value) {
    for (const std::size_t c : bounds.atoms[a].bounds) {
      room[c] = room[c] + count[a] - value;
    }
    count[a] = value;
  };
  bool visited = false;
  std::uint64_t unpaid = 0;
  const auto pay = [&](std::uint64_t work) {
    unpaid += work;
    if (unpaid < 64) {
      return true;
    }
    // A refused charge is ignored until one choice has been visited, so a small budget still
    // yields a first choice.
    const bool more = charge(unpaid) || !visited;
    unpaid = 0;
    return more;
  };
  // Backtracking over the atoms in order, each from the most that fits down
  // to none; a choice counts only if no atom could take one more.
  std::vector<bool> started(atoms, false);
  std::size_t k = 0;
  while (true) {
    if (!pay(1 + (k < atoms ? bounds.atoms[order[k]].bounds.size() : 0))) {
      return false;
    }
    if (k == atoms) {
      bool maximal = true;
      std::size_t looked = 0;
      // An atom cannot grow if all its items are taken or one of its bounds has no room. Two
      // single-item atoms under a shared cap of 1 give the choices (1,0) and (0,1); (0,0) is
      // passed over because room is left.
      for (std::size_t a = 0; a < atoms && maximal; ++a, ++looked) {
        const ChoiceAtom& atom = bounds.atoms[a];
        maximal = count[a] == atom.items.size() ||
                  std::any_of(atom.bounds.begin(), atom.bounds.end(),
                              [&](std::size_t c) { return room[c] == 0; });
      }
      if (!pay(looked)) {
        return false;
      }
      if (maximal) {
        visited = true;
        if (!visit(count)) {
          return false;
        }
      }
      // Back to the last atom to try its next lower count; k is at least 1 here because the case
      // without atoms returned early.
      --k;
      continue;
    }
    const std::size_t a = order[k];
    if (!started[k]) {
      started[k] = true;
      set(a, most(a));
      ++k;
      continue;
    }
    if (count[a] > 0) {
      set(a, count[a] - 1);
      ++k;
      continue;
    }
    // The count is 0 by now, so the room is already restored. Clearing the flag makes this atom
    // start again from the most that fits once an earlier one has changed.
    started[k] = false;
    if (k == 0) {
      return true;
    }
    --k;
  }
}

}  // namespace zavuro::audit
