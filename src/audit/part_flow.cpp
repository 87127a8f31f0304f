#include "audit/part_flow.hpp"

#include <algorithm>
#include <array>

#include "audit/flow_network.hpp"
#include "base/stable_sort.hpp"

namespace zavuro::audit {

std::optional<PartAssignment> solve_part_flow(const AuditInstance& instance, const AuditPart& part,
                                              const PartLimits& limits,
                                              const std::vector<bool>& required,
                                              const std::vector<bool>& allowed, bool share,
                                              std::uint64_t& work) {
  using Vertex = FlowNetwork::Vertex;
  FlowNetwork network;
  const Vertex source = network.add_vertex();
  const Vertex progress = network.add_vertex();
  const Vertex extra = network.add_vertex();
  const Vertex sink = network.add_vertex();

  // (requirement, must be satisfied), by requirement.
  std::vector<std::pair<std::size_t, bool>> requirement_required;
  for (std::size_t k = 0; k < part.requirements.size(); ++k) {
    requirement_required.emplace_back(part.requirements[k], required[k]);
  }
  std::sort(requirement_required.begin(), requirement_required.end());
  const auto must_satisfy = [&](std::size_t requirement) {
    return std::lower_bound(requirement_required.begin(), requirement_required.end(),
                            std::pair<std::size_t, bool>{requirement, false})
        ->second;
  };

  // LIMIT capacities, outer before inner; each item hangs below the
  // innermost LIMIT holding it.
  constexpr Vertex kNone = UINT32_MAX;
  std::vector<Vertex> limit_vertex;
  std::vector<Vertex> feeder(instance.item_count, kNone);
  for (const LaminarLimit& laminar : limits.laminar) {
    const Vertex above = laminar.enclosing < 0 ? source : limit_vertex[laminar.enclosing];
    const Vertex v = network.add_vertex();
    network.add_arc(above, v, 0, instance.limits[laminar.limit].cap);
    limit_vertex.push_back(v);
    for (const ItemId item : laminar.items) {
      feeder[item] = v;
    }
  }

  // Item vertices: one per item, or one per tree holding it as a candidate
  // when shared. Completed courses get their source arcs before courses in
  // progress, so the search tries them first.
  std::vector<ItemId> item_order;
  for (const ItemId item : limits.part_items) {
    if (allowed[item]) {
      item_order.push_back(item);
    }
  }
  zavuro::stable_sort(item_order.begin(), item_order.end(), [&](ItemId a, ItemId b) {
    return !instance.item_in_progress[a] && instance.item_in_progress[b];
  });
  // Per item: (tree's requirement, vertex); one entry with tree 0 unless shared.
  std::vector<std::vector<std::pair<std::size_t, Vertex>>> item_vertices(instance.item_count);
  for (const ItemId item : item_order) {
    item_vertices[item].emplace_back(0, kNone);
  }
  if (share) {
    for (auto& vertices : item_vertices) {
      vertices.clear();
    }
    for (const NodeId v : part.nodes) {
      const std::size_t tree = instance.nodes[v].requirement;
      for (const ItemId item : instance.nodes[v].candidates) {
        auto& vertices = item_vertices[item];
        if (allowed[item] && (vertices.empty() || vertices.back().first != tree)) {
          vertices.emplace_back(tree, kNone);
        }
      }
    }
  }
  for (const ItemId item : item_order) {
    const Vertex above = feeder[item] == kNone ? source : feeder[item];
    for (auto& [tree, vertex] : item_vertices[item]) {
      vertex = network.add_vertex();
      network.add_arc(above, vertex, 0, 1);
    }
  }
  const auto vertex_of = [&](ItemId item, std::size_t tree) {
    for (const auto& [holder, vertex] : item_vertices[item]) {
      if (!share || holder == tree) {
        return vertex;
      }
    }
    return kNone;
  };

  // Per node of the part, in the order of part.nodes.
  std::vector<Vertex> node_vertices;
  for (std::size_t k = 0; k < part.nodes.size(); ++k) {
    node_vertices.push_back(network.add_vertex());
  }
  const auto node_vertex = [&](NodeId node) {
    return node_vertices[static_cast<std::size_t>(
        std::lower_bound(part.nodes.begin(), part.nodes.end(), node) - part.nodes.begin())];
  };
  struct UnitArc {
    FlowNetwork::ArcId arc;
    NodeId node;
    ItemId item;
  };
  std::vector<UnitArc> unit_arcs;
  for (const NodeId v : part.nodes) {
    const SelectNode& node = instance.nodes[v];
    for (const ItemId item : node.candidates) {
      const Vertex from = vertex_of(item, node.requirement);
      if (from != kNone) {
        unit_arcs.push_back({network.add_arc(from, node_vertex(v), 0, 1), v, item});
      }
    }
    const bool must = must_satisfy(node.requirement);
    const std::int64_t lower = must ? node.lower : 0;
    if (node.parent != kNoNode) {
      network.add_arc(node_vertex(v), node_vertex(node.parent), lower, node.upper);
    } else {
      network.add_arc(node_vertex(v), progress, lower, node.lower);
      network.add_arc(node_vertex(v), extra, 0, node.upper - node.lower);
    }
  }
  const auto progress_out = network.add_arc(progress, sink, 0, FlowNetwork::kUnbounded);
  const auto extra_out = network.add_arc(extra, sink, 0, FlowNetwork::kUnbounded);

  const bool feasible = network.meet_lower_bounds(source, sink);
  if (feasible) {
    // Progress first, taking units back from extra where that helps; then
    // extra, rerouting progress but never lowering it.
    network.freeze(progress_out);
    network.freeze(extra_out);
    const std::array<Vertex, 2> into_progress{source, extra};
    network.augment(into_progress, progress);
    const std::array<Vertex, 1> into_extra{source};
    network.augment(into_extra, extra);
  }
  work += network.work();
  if (!feasible) {
    return std::nullopt;
  }
  PartAssignment assignment;
  for (const UnitArc& unit : unit_arcs) {
    if (network.flow(unit.arc) > 0) {
      assignment.units.emplace_back(unit.node, unit.item);
    }
  }
  return assignment;
}

}  // namespace zavuro::audit
