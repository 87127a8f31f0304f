#pragma once

// How a part's binding LIMITs are kept. In exclusive mode, LIMITs whose item
// sets (restricted to the part's candidates) form a laminar family become
// capacities in the flow network. The others, and every LIMIT in shared mode
// (where a flow counts an item once per tree, not once), are kept by
// choosing which of their items may be used at all: every maximal choice
// within the caps, one after another.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"

namespace zavuro::audit {

struct LaminarLimit {
  std::size_t limit = 0;        // index into instance.limits
  std::int32_t enclosing = -1;  // index of the smallest enclosing LaminarLimit, or -1
  std::vector<ItemId> items;    // its part candidates, ascending
};

struct PartLimits {
  // Outer before inner: an enclosing LIMIT comes before those it encloses.
  std::vector<LaminarLimit> laminar;
  std::vector<std::size_t> chosen;  // LIMITs kept by choosing items
  std::vector<ItemId> part_items;   // the part's candidate items, ascending
};

PartLimits arrange_limits(const AuditInstance& instance, const AuditPart& part, bool share);

// Calls `visit` with each maximal set of the chosen LIMITs' items (as flags
// over all items: true = may be used; items of no chosen LIMIT are always
// true) in a fixed order, until `visit` returns false. Between maximal sets
// the enumeration may pass sets that are not; it asks `keep_going` at each of
// them. Returns false if it was stopped.
bool for_each_item_choice(const AuditInstance& instance, const PartLimits& limits,
                          const std::function<bool(const std::vector<bool>&)>& visit,
                          const std::function<bool()>& keep_going);

}  // namespace zavuro::audit
