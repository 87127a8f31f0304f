#pragma once

// Bounds on how many of a set of items a part may use: its binding LIMITs
// (distinct items used anywhere in the part) and its nodes' caps (a node's own
// units). Bounds of one scope whose item sets are nested or disjoint become
// capacities in the flow network: a LIMIT's between the source and its items,
// a cap's between the items and its node. The others, and every LIMIT in
// shared mode (where a flow holds an item once per tree), are kept by choosing
// which items may be used at all (a LIMIT) or by the node (a cap): every
// maximal choice within the bounds, one after another.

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

struct PartBounds {
  std::vector<ItemBound> capacities;  // within a scope, outer before inner
  std::vector<ItemBound> chosen;
  std::vector<std::int32_t> item_limit;  // per item: the innermost LIMIT capacity holding it, or -1
  // Per node, per candidate: the innermost cap capacity holding it, or -1.
  std::vector<std::vector<std::int32_t>> candidate_cap;
  std::vector<std::vector<std::size_t>> node_capacities;  // per node: its cap capacities
  std::vector<bool> node_chosen;  // per node: whether a chosen cap bounds it
  // What a choice decides: (scope, item) pairs of the chosen bounds, LIMITs'
  // first, then by node, each by item.
  std::vector<std::pair<LocalIndex, LocalIndex>> choice_elements;
};

PartBounds arrange_bounds(const AuditInstance& instance, const AuditPart& part,
                          const PartShape& shape, bool share);

// Per choice element: whether it may be used.
using ItemChoice = std::vector<bool>;

// Calls `visit` with each maximal choice (taking an element before leaving it
// out, elements in the given order of their indices) until `visit` returns
// false. `charge` is told
// the work spent between choices (one unit per element looked at) and stops
// the enumeration by returning false, though never before the first choice.
// Returns false if it was stopped.
bool for_each_item_choice(const PartBounds& bounds, const std::vector<std::size_t>& order,
                          const std::function<bool(const ItemChoice&)>& visit,
                          const std::function<bool(std::uint64_t)>& charge);

}  // namespace zavuro::audit
