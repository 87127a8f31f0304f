#pragma once

// A quick search for a large set of trees that can be satisfied together,
// valued by the satisfied SELECTs per priority tier, highest first: the
// trees are satisfied one by one in decision order, then the set is improved
// by local moves (a tree that fits comes in; a rival goes out for one or two
// others to come in) and shaken, when no move helps, by forcing in a tree
// that does not fit, its rivals out. The branch and bound starts from what it
// finds; alone it proves nothing. Bounds kept by choosing are kept by
// refusing a tree whose units would break one, so that the network can be
// built without any choice and the set makes its own.

#include <cstdint>
#include <vector>

#include "audit/part_shape.hpp"
#include "audit/unit_assignment.hpp"

namespace zavuro::audit {

struct SatisfiedSet {
  std::vector<bool> satisfied;  // per node
  ItemChoice used;              // per atom: how many of its items the set's units use
};

// `tier_of_node`: per node, the priority tier of its requirement (0 the
// highest), numbered among the part's own tiers, every one of which some
// requirement of the part has. Stops once `assignment.work()` reaches `work_limit`. Returns the
// best set found.
SatisfiedSet search_satisfied_set(UnitAssignment& assignment, const PartShape& shape,
                                  const std::vector<std::size_t>& tier_of_node,
                                  std::size_t tier_count, std::uint64_t work_limit);

}  // namespace zavuro::audit
