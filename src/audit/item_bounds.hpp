#pragma once

// Bounds on how many of a set of items a part may use: its binding LIMITs
// (distinct items used anywhere in the part) and its nodes' caps (a node's own
// units). Bounds of one scope whose item sets are nested or disjoint become
// capacities in the flow network: a LIMIT's between the source and its items,
// a cap's between the items and its node. The others are kept by choosing:
// their items fall into atoms, the items that every such bound of the scope
// treats alike, and a choice says how many of each atom may be used, within
// every bound. An atom is a capacity in the network too, so the flow still
// picks which of its items. In shared mode a flow holds an item once per
// tree, so a LIMIT cannot be a capacity there: every binding LIMIT is chosen,
// each of its items an atom of its own that is usable or not.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"
#include "audit/part_shape.hpp"

namespace zavuro::audit {

inline constexpr LocalIndex kPartWide = kNoLocal;

struct ItemBound {
  LocalIndex node = kPartWide;  // the node whose own units it bounds; kPartWide for a LIMIT
  std::size_t cap = 0;
  std::vector<LocalIndex> items;  // ascending
  std::int32_t enclosing = -1;    // a capacity: the smallest enclosing one of the same scope
};

struct ChoiceAtom {
  LocalIndex node = kPartWide;      // its scope, as its bounds'
  std::vector<LocalIndex> items;    // ascending
  std::int32_t within = -1;         // the innermost capacity of its scope holding its items, or -1
  bool gate = false;                // shared mode: one item, usable or not, no capacity
  std::vector<std::size_t> bounds;  // the chosen bounds holding it
};

struct PartBounds {
  std::vector<ItemBound> capacities;  // within a scope, outer before inner
  std::vector<ItemBound> chosen;
  std::vector<ChoiceAtom> atoms;         // LIMITs' first, then by node
  std::vector<std::int32_t> item_limit;  // per item: the innermost LIMIT capacity holding it, or -1
  std::vector<std::int32_t> item_atom;   // per item: its LIMIT atom, or -1
  // Per node, per candidate: kept out by a cap of 0; the innermost cap
  // capacity holding it, or -1; its cap atom, or -1.
  std::vector<std::vector<bool>> candidate_excluded;
  std::vector<std::vector<std::int32_t>> candidate_cap;
  std::vector<std::vector<std::int32_t>> candidate_atom;
  std::vector<std::vector<std::size_t>> node_capacities;  // per node: its cap capacities
  std::vector<std::vector<std::size_t>> node_atoms;       // per node: its cap atoms
};

PartBounds arrange_bounds(const AuditInstance& instance, const AuditPart& part,
                          const PartShape& shape, bool share);

// Per atom: how many of its items may be used.
using ItemChoice = std::vector<std::uint32_t>;

// The choice that keeps no chosen bound: every atom whole.
ItemChoice unbounded_choice(const PartBounds& bounds);

// Calls `visit` with each maximal choice until `visit` returns false: atoms
// in the given order of their indices, each with as many as the bounds leave
// first, then one fewer, down to none. `charge` is told the work spent
// between choices (one unit per atom looked at) and stops the enumeration by
// returning false, though never before the first choice. Returns false if it
// was stopped.
bool for_each_item_choice(const PartBounds& bounds, const std::vector<std::size_t>& order,
                          const std::function<bool(const ItemChoice&)>& visit,
                          const std::function<bool(std::uint64_t)>& charge);

}  // namespace zavuro::audit
