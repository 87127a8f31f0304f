#pragma once

// One flow computation for a part: which items count where when the given
// top-level SELECTs must be satisfied, maximising progress and then extra.
//
// The network: source -> (LIMIT capacities) -> item -> node -> parent node
// -> ... -> top-level node, which sends up to its lower into a progress
// collector and the rest into an extra collector. An arc node -> parent
// carries the node's count, between lower (when its requirement must be
// satisfied) and upper. In shared mode each tree has its own copy of an item.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"
#include "audit/limit_choices.hpp"

namespace zavuro::audit {

struct PartAssignment {
  std::vector<std::pair<NodeId, ItemId>> units;  // (node, own unit)
};

// `required[k]`: part.requirements[k] must be satisfied. `allowed`: per item,
// whether it may be used. Nullopt when the required SELECTs cannot all be
// satisfied together. `work` grows by the arcs looked at.
std::optional<PartAssignment> solve_part_flow(const AuditInstance& instance, const AuditPart& part,
                                              const PartLimits& limits,
                                              const std::vector<bool>& required,
                                              const std::vector<bool>& allowed, bool share,
                                              std::uint64_t& work);

}  // namespace zavuro::audit
