/*
 * Computes by network flow the best figures a part can reach under given decisions and one item
 * choice. usable_items filters the candidates first, and its result must come from the same choice
 * that is passed on with it. solve_part_flow then settles the groups bottom-up, gives each node a
 * collector and bounds, has add_item_side build the network from the source to the nodes, and adds
 * the arcs leaving them. Satisfied groups never travel through the network: they are counted in
 * advance, narrow the arc bounds and are added to the figures directly.
 */
#include "audit/part_flow.hpp"

#include <algorithm>
#include <array>

#include "audit/flow_network.hpp"

namespace zavuro::audit {

namespace {

using Vertex = FlowNetwork::Vertex;
constexpr Vertex kNone = UINT32_MAX;

std::int64_t positive(std::int64_t value) {
  return std::max<std::int64_t>(value, 0);
}

// Where a node's own units go, and how many.
enum class Collector : std::uint8_t { ProgressAndExtra, Held, GroupProgress, Parent, None };
// The bounds go on the arc leaving the node. For ProgressAndExtra only lower is read, since a root
// has two arcs whose capacities are worked out when they are made. With None the node gets no
// vertex at all.
struct NodeUnits {
  Collector collector = Collector::None;
  std::int64_t lower = 0;
  std::int64_t upper = 0;
};

}  // namespace

// Vertices are made from the source towards the nodes, because each arc needs both ends to exist.
// This relies on an enclosing capacity having a smaller index than those inside it; otherwise its
// vertex would still be kNone when read.
ItemSide add_item_side(const PartShape& shape, const PartBounds& bounds, const ItemChoice& choice,
                       const UsableItems& usable, bool share, const std::vector<bool>& with_vertex,
                       FlowNetwork::Vertex source, FlowNetwork& network) {
  const std::size_t n = shape.nodes.size();
  ItemSide side;
  // LIMIT capacities, outer before inner.
  std::vector<Vertex> capacity_vertex(bounds.capacities.size(), kNone);
  for (std::size_t b = 0; b < bounds.capacities.size(); ++b) {
    const ItemBound& bound = bounds.capacities[b];
    // Capacities belonging to a single node wait for the node loop below, as they lead into that
    // node's vertex.
    if (bound.node == kPartWide) {
      const Vertex above = bound.enclosing < 0 ? source : capacity_vertex[bound.enclosing];
      capacity_vertex[b] = network.add_vertex();
      network.add_arc(above, capacity_vertex[b], 0, static_cast<std::int64_t>(bound.cap));
    }
  }

  // LIMIT atoms with a capacity, each under the innermost LIMIT capacity
  // over it.
  std::vector<Vertex> atom_vertex(bounds.atoms.size(), kNone);
  side.atom_arcs.assign(bounds.atoms.size(), SIZE_MAX);
  for (std::size_t a = 0; a < bounds.atoms.size(); ++a) {
    const ChoiceAtom& atom = bounds.atoms[a];
    // A gate gets no vertex, so its items hang directly under their LIMIT capacity or the source.
    // An atom given 0 needs none either: usable_items has already ruled its items out.
    if (atom.node == kPartWide && !atom.gate && choice[a] > 0) {
      const Vertex above = atom.within < 0 ? source : capacity_vertex[atom.within];
      atom_vertex[a] = network.add_vertex();
      side.atom_arcs[a] = network.add_arc(above, atom_vertex[a], 0, choice[a]);
    }
  }

  // Item vertices, made in the order items are tried: one per item, or one
  // per tree holding it when shared.
  std::vector<Vertex> item_vertex(share ? shape.item_trees.size() : shape.items.size(), kNone);
  side.item_arcs.assign(item_vertex.size(), SIZE_MAX);
  for (const LocalIndex item : shape.item_order) {
    if (!usable.items[item]) {
      continue;
    }
    const std::int32_t limit = bounds.item_limit[item];
    const std::int32_t atom = bounds.item_atom[item];
    const Vertex above = atom >= 0 && atom_vertex[atom] != kNone ? atom_vertex[atom]
                         : limit < 0                             ? source
                                                                 : capacity_vertex[limit];
    // When shared, an item owns the slots from its begin up to the next item's. With begins 2 and
    // 4 it has slots 2 and 3, one per tree, each fed by its own arc of capacity 1, so two trees
    // may both use the item but neither twice.
    const std::size_t first = share ? shape.item_tree_begin[item] : item;
    const std::size_t last = share ? shape.item_tree_begin[item + 1] : item + 1;
    for (std::size_t k = first; k < last; ++k) {
      item_vertex[k] = network.add_vertex();
      side.item_arcs[k] = network.add_arc(above, item_vertex[k], 0, 1);
    }
  }
  // The binary search needs the item's trees in ascending order. It does not check for a miss, so
  // the tree must hold the item; that is so below, where the item is a candidate of a node in that
  // tree.
  const auto vertex_of = [&](LocalIndex item, LocalIndex tree) {
    if (!share) {
      return item_vertex[item];
    }
    const auto first =
        shape.item_trees.begin() + static_cast<std::ptrdiff_t>(shape.item_tree_begin[item]);
    const auto last =
        shape.item_trees.begin() + static_cast<std::ptrdiff_t>(shape.item_tree_begin[item + 1]);
    return item_vertex[static_cast<std::size_t>(std::lower_bound(first, last, tree) -
                                                shape.item_trees.begin())];
  };

  side.node_vertex.assign(n, kNone);
  for (LocalIndex v = 0; v < n; ++v) {
    if (!with_vertex[v]) {
      continue;
    }
    side.node_vertex[v] = network.add_vertex();
    // Cap capacities of this node, outer before inner.
    for (const std::size_t b : bounds.node_capacities[v]) {
      const ItemBound& bound = bounds.capacities[b];
      // On this side units run from inner to outer: a capacity feeds the one enclosing it, and the
      // outermost feeds the node. A unit thus passes each cap that covers it.
      const Vertex below =
          bound.enclosing < 0 ? side.node_vertex[v] : capacity_vertex[bound.enclosing];
      capacity_vertex[b] = network.add_vertex();
      network.add_arc(capacity_vertex[b], below, 0, static_cast<std::int64_t>(bound.cap));
    }
    for (const std::size_t a : bounds.node_atoms[v]) {
      const ChoiceAtom& atom = bounds.atoms[a];
      if (choice[a] > 0) {
        const Vertex below = atom.within < 0 ? side.node_vertex[v] : capacity_vertex[atom.within];
        atom_vertex[a] = network.add_vertex();
        side.atom_arcs[a] = network.add_arc(atom_vertex[a], below, 0, choice[a]);
      }
    }
    const LocalIndex tree = share ? shape.root[v] : 0;
    for (const std::uint32_t k : usable.candidates[v]) {
      const LocalIndex item = shape.candidates[v][k];
      const std::int32_t cap = bounds.candidate_cap[v][k];
      const std::int32_t atom = bounds.candidate_atom[v][k];
      // The innermost stop comes first: atom, then cap, then the node itself. Usable candidates
      // have no atom with a choice of 0, so the atom's vertex exists by now.
      const Vertex into = atom >= 0 ? atom_vertex[atom]
                          : cap < 0 ? side.node_vertex[v]
                                    : capacity_vertex[cap];
      side.unit_arcs.push_back({network.add_arc(vertex_of(item, tree), into, 0, 1), v, item, k});
    }
  }
  return side;
}

UsableItems usable_items(const PartShape& shape, const PartBounds& bounds, const ItemChoice& choice,
                         std::uint64_t& work) {
  // Left out by the choice: items of a LIMIT atom given none, candidates of a
  // cap atom given none.
  UsableItems usable{std::vector<bool>(shape.items.size(), true), {}};
  for (std::size_t a = 0; a < bounds.atoms.size(); ++a) {
    if (choice[a] == 0 && bounds.atoms[a].node == kPartWide) {
      for (const LocalIndex item : bounds.atoms[a].items) {
        usable.items[item] = false;
      }
    }
  }
  usable.candidates.resize(shape.nodes.size());
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    const auto& candidates = shape.candidates[v];
    for (std::uint32_t k = 0; k < candidates.size(); ++k) {
      const std::int32_t atom = bounds.candidate_atom[v][k];
      if (usable.items[candidates[k]] && !bounds.candidate_excluded[v][k] &&
          (atom < 0 || choice[static_cast<std::size_t>(atom)] > 0)) {
        // The position is kept rather than the item, because the caps and atoms of candidates are
        // looked up by position.
        usable.candidates[v].push_back(k);
      }
    }
    work += candidates.size();
  }
  work += choice.size();
  return usable;
}

std::optional<PartFlow> solve_part_flow(const AuditInstance& instance, const PartShape& shape,
                                        const PartBounds& bounds,
                                        const std::vector<Decision>& decisions,
                                        const ItemChoice& choice, const UsableItems& usable,
                                        bool share, FlowNetwork& network, std::uint64_t& work) {
  const std::size_t n = shape.nodes.size();
  // Bottom-up, as groups come after their parents: the groups counted
  // satisfied in each node, and what each node does with units. An open
  // group that its satisfied groups already fill is satisfied whatever is
  // decided.
  std::vector<std::int64_t> fixed(n, 0);
  // A copy, since open groups may be promoted here while the decisions as given are still read for
  // the roots.
  std::vector<Decision> effective(decisions);
  // The test compares before decrementing, so the unsigned index ends cleanly after node 0. Going
  // down means fixed[v] is complete when v is reached.
  for (LocalIndex v = static_cast<LocalIndex>(n); v-- > 0;) {
    // An open group with lower 2 and two satisfied groups inside becomes Satisfied and adds one to
    // its own parent, which may fill that one in turn. Roots are left as decided.
    if (effective[v] == Decision::Open && shape.parent[v] != kNoLocal &&
        fixed[v] >= instance.nodes[shape.nodes[v]].lower) {
      effective[v] = Decision::Satisfied;
    }
    if (shape.parent[v] != kNoLocal && effective[v] == Decision::Satisfied) {
      ++fixed[shape.parent[v]];
    }
  }
  PartFlow result;
  std::vector<NodeUnits> takes(n);
  for (LocalIndex v = 0; v < n; ++v) {
    const SelectNode& node = instance.nodes[shape.nodes[v]];
    const std::int64_t lower = node.lower;
    const std::int64_t upper = node.upper;
    // Satisfied groups alone already exceed what the node may hold, so no assignment of items can
    // help.
    if (fixed[v] > upper) {
      return std::nullopt;
    }
    const bool tree_open = decisions[shape.root[v]] == Decision::Unsatisfied;
    if (shape.parent[v] == kNoLocal) {
      takes[v].collector = Collector::ProgressAndExtra;
      takes[v].lower = decisions[v] == Decision::Satisfied ? positive(lower - fixed[v]) : 0;
      // The satisfied groups fill progress up to lower and spill into extra. With lower 3, upper 5
      // and four such groups, progress gets 3 and extra 1, and the arcs made later have room for 0
      // and 1 more.
      result.progress += static_cast<std::size_t>(std::min(fixed[v], lower));
      result.extra += static_cast<std::size_t>(fixed[v] - std::min(fixed[v], lower));
      continue;
    }
    switch (effective[v]) {
      case Decision::Satisfied:
        // Equal bounds force the exact count: lower 3 with one satisfied group inside needs 2
        // units, no more and no fewer. A need of 0 leaves the group without a vertex.
        takes[v].lower = takes[v].upper = positive(lower - fixed[v]);
        takes[v].collector = takes[v].upper > 0 ? Collector::Held : Collector::None;
        result.group_progress += tree_open ? static_cast<std::size_t>(lower) : 0;
        break;
      case Decision::Unsatisfied:
        // The satisfied groups inside reach lower by themselves, which contradicts the decision.
        if (fixed[v] > lower - 1) {
          return std::nullopt;
        }
        if (tree_open) {
          takes[v].upper = lower - 1 - fixed[v];
          takes[v].collector = takes[v].upper > 0 ? Collector::GroupProgress : Collector::None;
          result.group_progress += static_cast<std::size_t>(fixed[v]);
        }
        break;
      case Decision::Open:
        // Relaxed: one unit, its own or one of its open groups', counts it in
        // its parent, whatever its lower.
        takes[v].upper = 1;
        // Parents come first in this loop, so the parent's collector is known. If it has none
        // there is no vertex to send a unit to, and the group drops out as well.
        takes[v].collector = takes[shape.parent[v]].collector == Collector::None
                                 ? Collector::None
                                 : Collector::Parent;
        result.group_progress += tree_open ? static_cast<std::size_t>(lower) : 0;
        break;
    }
  }

  network.clear();
  const Vertex source = network.add_vertex();
  const Vertex progress = network.add_vertex();
  const Vertex group_progress = network.add_vertex();
  const Vertex extra = network.add_vertex();
  const Vertex held = network.add_vertex();
  const Vertex sink = network.add_vertex();

  std::vector<bool> with_vertex(n);
  for (LocalIndex v = 0; v < n; ++v) {
    with_vertex[v] = takes[v].collector != Collector::None;
  }
  // Every arc into a node comes before the arcs out of it, as each node's
  // arcs are tried in the order they were made.
  const ItemSide side =
      add_item_side(shape, bounds, choice, usable, share, with_vertex, source, network);
  const std::vector<Vertex>& node_vertex = side.node_vertex;
  std::vector<FlowNetwork::ArcId> progress_arcs, group_progress_arcs, extra_arcs;
  for (LocalIndex v = 0; v < n; ++v) {
    const SelectNode& node = instance.nodes[shape.nodes[v]];
    const std::int64_t lower = node.lower;
    const std::int64_t upper = node.upper;
    switch (takes[v].collector) {
      case Collector::ProgressAndExtra:
        progress_arcs.push_back(
            network.add_arc(node_vertex[v], progress, takes[v].lower, positive(lower - fixed[v])));
        extra_arcs.push_back(
            network.add_arc(node_vertex[v], extra, 0, positive(upper - std::max(lower, fixed[v]))));
        break;
      case Collector::Held:
        network.add_arc(node_vertex[v], held, takes[v].lower, takes[v].upper);
        break;
      case Collector::GroupProgress:
        group_progress_arcs.push_back(
            network.add_arc(node_vertex[v], group_progress, 0, takes[v].upper));
        break;
      case Collector::Parent:
        network.add_arc(node_vertex[v], node_vertex[shape.parent[v]], 0, takes[v].upper);
        break;
      case Collector::None:
        break;
    }
  }
  std::array<FlowNetwork::ArcId, 4> collected{};
  const std::array<Vertex, 4> collectors{progress, group_progress, extra, held};
  for (std::size_t c = 0; c < collectors.size(); ++c) {
    collected[c] = network.add_arc(collectors[c], sink, 0, FlowNetwork::kUnbounded);
  }

  // The forced units have to be placed before anything is maximised; if they do not fit, the
  // decisions cannot hold together.
  const bool feasible = network.meet_lower_bounds(source, sink);
  if (feasible) {
    // Progress first, taking units back from group progress and extra where
    // that helps; then group progress, then extra, each rerouting what comes
    // before it but never lowering it.
    for (const FlowNetwork::ArcId arc : collected) {
      network.freeze(arc);
    }
    const std::array<Vertex, 3> into_progress{source, group_progress, extra};
    network.augment(into_progress, progress);
    const std::array<Vertex, 2> into_group_progress{source, extra};
    network.augment(into_group_progress, group_progress);
    const std::array<Vertex, 1> into_extra{source};
    network.augment(into_extra, extra);
  }
  // Added before the early return, so infeasible computations are charged too.
  work += network.work() + network.arc_count();
  if (!feasible) {
    return std::nullopt;
  }
  for (const UnitArc& unit : side.unit_arcs) {
    // These arcs have capacity 1, so flow means the node uses the item itself. Units passed up
    // from an open group are not listed for the parent.
    if (network.flow(unit.arc) > 0) {
      result.units.emplace_back(unit.node, unit.item);
    }
  }
  // Sums the arcs leaving the nodes, not those from the collectors into the sink, which were
  // frozen before augmenting.
  const auto total = [&](const std::vector<FlowNetwork::ArcId>& arcs) {
    std::size_t sum = 0;
    for (const FlowNetwork::ArcId arc : arcs) {
      sum += static_cast<std::size_t>(network.flow(arc));
    }
    return sum;
  };
  result.progress += total(progress_arcs);
  result.group_progress += total(group_progress_arcs);
  result.extra += total(extra_arcs);
  return result;
}

}  // namespace zavuro::audit
