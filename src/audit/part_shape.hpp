#pragma once

// A part of an audit in its own numbering: its candidate items and its nodes
// indexed from 0, so that every computation on the part costs in proportion
// to the part, never to the whole record.

#include <cstdint>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"

namespace zavuro::audit {

using LocalIndex = std::uint32_t;
inline constexpr LocalIndex kNoLocal = UINT32_MAX;

struct PartShape {
  std::vector<ItemId> items;       // the part's candidate items, ascending
  std::vector<NodeId> nodes;       // the part's nodes, ascending (a parent before its groups)
  std::vector<LocalIndex> parent;  // per node: its parent, or kNoLocal for a root
  std::vector<LocalIndex> root;    // per node: the root of its tree
  std::vector<std::vector<LocalIndex>> candidates;  // per node: its candidates, ascending
  // The search decides nodes in this order: the requirements in the order of
  // part.requirements, each root followed by its groups in pre-order.
  std::vector<LocalIndex> decision_order;
  std::vector<std::size_t> position;  // per node: its place in decision_order
  // Items in the order the flow tries them: completed courses, placements,
  // courses in progress, each in record order.
  std::vector<LocalIndex> item_order;
  // Per item, the trees (their roots) having it as a candidate, ascending:
  // item i's are item_trees[item_tree_begin[i] .. item_tree_begin[i + 1]).
  std::vector<std::size_t> item_tree_begin;
  std::vector<LocalIndex> item_trees;

  LocalIndex local_item(ItemId item) const;  // kNoLocal when not a candidate here
};

PartShape shape_part(const AuditInstance& instance, const AuditPart& part);

}  // namespace zavuro::audit
