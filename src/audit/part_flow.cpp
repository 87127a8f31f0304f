#include "audit/part_flow.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "audit/flow_network.hpp"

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

  std::unordered_map<std::size_t, bool> requirement_required;
  for (std::size_t k = 0; k < part.requirements.size(); ++k) {
    requirement_required[part.requirements[k]] = required[k];
  }

  // LIMIT capacities, outer before inner; each item hangs below the
  // innermost LIMIT holding it.
  std::vector<Vertex> limit_vertex;
  std::unordered_map<ItemId, Vertex> feeder;
  for (const LaminarLimit& laminar : limits.laminar) {
    const Vertex above = laminar.enclosing < 0 ? source : limit_vertex[laminar.enclosing];
    const Vertex v = network.add_vertex();
    network.add_arc(above, v, 0, instance.limits[laminar.limit].cap);
    limit_vertex.push_back(v);
    for (const ItemId item : laminar.items) {
      feeder[item] = v;
    }
  }

  // Item vertices: one per item, or per (item, tree) when shared. Completed
  // courses get their source arcs before courses in progress, so the search
  // tries them first.
  std::vector<ItemId> item_order;
  for (const ItemId item : limits.part_items) {
    if (allowed[item]) {
      item_order.push_back(item);
    }
  }
  std::stable_sort(item_order.begin(), item_order.end(), [&](ItemId a, ItemId b) {
    return !instance.item_in_progress[a] && instance.item_in_progress[b];
  });
  // Key: item, and the tree's requirement when shared.
  std::unordered_map<std::uint64_t, Vertex> item_vertex;
  const auto key = [&](ItemId item, std::size_t requirement) {
    return (static_cast<std::uint64_t>(share ? requirement : 0) << 32) | item;
  };
  std::unordered_map<ItemId, std::vector<std::size_t>> trees_of_item;
  if (share) {
    for (const NodeId v : part.nodes) {
      for (const ItemId item : instance.nodes[v].candidates) {
        auto& trees = trees_of_item[item];
        if (trees.empty() || trees.back() != instance.nodes[v].requirement) {
          trees.push_back(instance.nodes[v].requirement);
        }
      }
    }
  }
  for (const ItemId item : item_order) {
    const auto found = feeder.find(item);
    const Vertex above = found == feeder.end() ? source : found->second;
    if (share) {
      for (const std::size_t tree : trees_of_item[item]) {
        const Vertex v = network.add_vertex();
        network.add_arc(above, v, 0, 1);
        item_vertex[key(item, tree)] = v;
      }
    } else {
      const Vertex v = network.add_vertex();
      network.add_arc(above, v, 0, 1);
      item_vertex[key(item, 0)] = v;
    }
  }

  std::unordered_map<NodeId, Vertex> node_vertex;
  for (const NodeId v : part.nodes) {
    node_vertex[v] = network.add_vertex();
  }
  struct UnitArc {
    FlowNetwork::ArcId arc;
    NodeId node;
    ItemId item;
  };
  std::vector<UnitArc> unit_arcs;
  for (const NodeId v : part.nodes) {
    const SelectNode& node = instance.nodes[v];
    for (const ItemId item : node.candidates) {
      const auto found = item_vertex.find(key(item, node.requirement));
      if (found != item_vertex.end()) {
        unit_arcs.push_back({network.add_arc(found->second, node_vertex[v], 0, 1), v, item});
      }
    }
    const bool must = requirement_required[node.requirement];
    const std::int64_t lower = must ? node.lower : 0;
    if (node.parent != kNoNode) {
      network.add_arc(node_vertex[v], node_vertex[node.parent], lower, node.upper);
    } else {
      network.add_arc(node_vertex[v], progress, lower, node.lower);
      network.add_arc(node_vertex[v], extra, 0, node.upper - node.lower);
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
