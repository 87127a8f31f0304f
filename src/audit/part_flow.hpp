#pragma once

// One flow computation for a part: which items count where when some nodes
// are decided satisfied, some unsatisfied and the rest left open, maximising
// progress, then group progress, then extra.
//
// The network: source -> (LIMIT capacities) -> item -> (cap capacities) ->
// node -> a collector. A root sends up to its lower (less the groups counted
// in it) into progress and the rest, up to its upper, into extra. A group
// decided satisfied takes exactly the units it still needs, lower minus its
// groups counted satisfied, into a held collector, and counts one unit in its
// parent; one decided unsatisfied takes at most lower - 1 minus those, into
// group progress when its tree's root is not decided satisfied (otherwise
// nothing, as its units would be worth nothing). An open group is relaxed:
// it counts one unit in its parent and takes none, so that what the flow
// reaches bounds every way of deciding it. In shared mode each tree has its
// own copy of an item.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audit/item_bounds.hpp"
#include "audit/part_shape.hpp"

namespace zavuro::audit {

enum class Decision : std::uint8_t { Open, Satisfied, Unsatisfied };

struct PartFlow {
  std::vector<std::pair<LocalIndex, LocalIndex>> units;  // (node, item): an own unit
  // What the relaxed figures reach: at least those of every evaluation that
  // keeps the decisions made.
  std::size_t progress = 0;
  std::size_t group_progress = 0;
  std::size_t extra = 0;
};

// `decisions`: per node of the part. Nullopt when the decisions cannot hold
// together. `work` grows by the arcs made and looked at.
std::optional<PartFlow> solve_part_flow(const AuditInstance& instance, const PartShape& shape,
                                        const PartBounds& bounds,
                                        const std::vector<Decision>& decisions,
                                        const ItemChoice& choice, bool share,
                                        std::uint64_t& work);

}  // namespace zavuro::audit
