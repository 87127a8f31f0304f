#pragma once

// One flow computation for a part: which items count where when some nodes
// are decided satisfied, some unsatisfied and the rest left open, maximising
// progress, then group progress, then extra.
//
// The network: source -> (LIMIT capacities) -> item -> (cap capacities) ->
// node -> a collector. A root sends up to its lower (less the groups decided
// satisfied in it) into progress and the rest, up to its upper, into extra.
// A group decided satisfied takes exactly the units it still needs, lower
// less its groups decided satisfied, into a held collector, and counts one in
// its parent; one decided unsatisfied takes at most lower - 1 less those, into
// group progress when its tree's root is not decided satisfied (otherwise
// nothing: its units would be worth nothing). An open group is relaxed: one
// unit, its own or from one of its open groups, passes into its parent as
// one unit of the parent, whatever the open group's lower, so that what the
// flow reaches bounds every way of deciding it; and its units still make an
// evaluation that keeps every rule. In shared mode each tree has its own copy
// of an item.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audit/flow_network.hpp"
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

// What one item choice leaves usable: items, and per node the positions (in
// PartShape::candidates) of the candidates it may use.
struct UsableItems {
  std::vector<bool> items;
  std::vector<std::vector<std::uint32_t>> candidates;
};

// Computed once per choice; `work` grows by the candidates looked at.
UsableItems usable_items(const PartShape& shape, const PartBounds& bounds, const ItemChoice& choice,
                         std::uint64_t& work);

// The network's side every computation on a part shares: source -> (LIMIT
// capacities) -> (LIMIT atoms) -> item -> (cap capacities, cap atoms) -> node,
// for the nodes `with_vertex`, under `choice`. What leaves the nodes is the
// caller's.
struct UnitArc {
  FlowNetwork::ArcId arc;
  LocalIndex node;
  LocalIndex item;
  std::uint32_t candidate;  // the item's place in the node's candidates
};
struct ItemSide {
  std::vector<FlowNetwork::Vertex> node_vertex;  // per node; UINT32_MAX without one
  std::vector<UnitArc> unit_arcs;
  // Per atom: the arc whose capacity the choice gives it; SIZE_MAX for a
  // gate or an atom given none.
  std::vector<FlowNetwork::ArcId> atom_arcs;
  // Per item, or per item and tree holding it when shared: the arc into its
  // vertex; SIZE_MAX when it is not usable.
  std::vector<FlowNetwork::ArcId> item_arcs;
};
ItemSide add_item_side(const PartShape& shape, const PartBounds& bounds, const ItemChoice& choice,
                       const UsableItems& usable, bool share, const std::vector<bool>& with_vertex,
                       FlowNetwork::Vertex source, FlowNetwork& network);

// `decisions`: per node of the part. Nullopt when the decisions cannot hold
// together. `network` is storage reused from one computation to the next;
// `work` grows by the arcs made and looked at.
std::optional<PartFlow> solve_part_flow(const AuditInstance& instance, const PartShape& shape,
                                        const PartBounds& bounds,
                                        const std::vector<Decision>& decisions,
                                        const ItemChoice& choice, const UsableItems& usable,
                                        bool share, FlowNetwork& network, std::uint64_t& work);

}  // namespace zavuro::audit
