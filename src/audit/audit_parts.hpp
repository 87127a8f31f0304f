#pragma once

// Independent parts of an audit: top-level SELECTs that compete for an item
// (exclusive mode) or are tied by a LIMIT that can bind are solved together;
// different parts never affect each other's value.

#include <cstddef>
#include <vector>

#include "audit/audit.hpp"

namespace zavuro::audit {

struct AuditPart {
  // SELECT requirements in the order the search decides them: priority
  // descending, then document order.
  std::vector<std::size_t> requirements;
  std::vector<NodeId> nodes;        // every node of their trees, ascending
  std::vector<std::size_t> limits;  // LIMITs that can bind here, ascending
};

// A LIMIT binds when more items than its cap are candidates of some node.
std::vector<bool> binding_limits(const AuditInstance& instance);

std::vector<AuditPart> split_into_parts(const AuditInstance& instance, bool share,
                                        const std::vector<bool>& binding);

}  // namespace zavuro::audit
