/*
 * Translates a part from instance-wide ids to dense local indices and derives the orders and
 * lookup tables used with it. shape_part builds the item list first, since local_item searches it,
 * then links each node to its parent and root, and from those roots works out which trees hold an
 * item. Local indices follow the ascending order of the ids.
 */
#include "audit/part_shape.hpp"

#include <algorithm>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

LocalIndex PartShape::local_item(ItemId item) const {
  const auto found = std::lower_bound(items.begin(), items.end(), item);
  return found != items.end() && *found == item ? static_cast<LocalIndex>(found - items.begin())
                                                : kNoLocal;
}

PartShape shape_part(const AuditInstance& instance, const AuditPart& part) {
  PartShape shape;
  shape.nodes = part.nodes;
  for (const NodeId v : part.nodes) {
    const auto& candidates = instance.nodes[v].candidates;
    shape.items.insert(shape.items.end(), candidates.begin(), candidates.end());
  }
  std::sort(shape.items.begin(), shape.items.end());
  shape.items.erase(std::unique(shape.items.begin(), shape.items.end()), shape.items.end());

  // Does not check for a miss: the node must belong to the part, and part.nodes must be ascending.
  const auto local_node = [&](NodeId node) {
    return static_cast<LocalIndex>(std::lower_bound(part.nodes.begin(), part.nodes.end(), node) -
                                   part.nodes.begin());
  };
  const std::size_t n = part.nodes.size();
  shape.parent.assign(n, kNoLocal);
  shape.root.assign(n, kNoLocal);
  shape.candidates.resize(n);
  for (LocalIndex v = 0; v < n; ++v) {
    const SelectNode& node = instance.nodes[part.nodes[v]];
    if (node.parent != kNoNode) {
      shape.parent[v] = local_node(node.parent);
      // Reads the parent's root, so a parent must come before its children.
      shape.root[v] = shape.root[shape.parent[v]];
    } else {
      shape.root[v] = v;
    }
    for (const ItemId item : node.candidates) {
      shape.candidates[v].push_back(shape.local_item(item));
    }
  }

  // A tree's nodes are consecutive and in pre-order.
  shape.position.assign(n, 0);
  for (const std::size_t requirement : part.requirements) {
    for (LocalIndex v = local_node(instance.requirement_root[requirement]);
         v < n && instance.nodes[part.nodes[v]].requirement == requirement; ++v) {
      // The inverse of decision_order. If the requirement listed first owns nodes 2 to 4 and the
      // next owns 0 and 1, the order is 2, 3, 4, 0, 1 and position[0] is 3.
      shape.position[v] = shape.decision_order.size();
      shape.decision_order.push_back(v);
    }
  }

  // Trees per item: nodes ascending visit trees in order, so the last one
  // seen tells whether a tree is new for the item.
  std::vector<std::vector<LocalIndex>> trees(shape.items.size());
  for (LocalIndex v = 0; v < n; ++v) {
    for (const LocalIndex item : shape.candidates[v]) {
      if (trees[item].empty() || trees[item].back() != shape.root[v]) {
        trees[item].push_back(shape.root[v]);
      }
    }
  }
  // One more entry than there are items, so each range has an end. Trees {0} and {0, 3} give
  // begins 0, 1, 3.
  shape.item_tree_begin.push_back(0);
  for (const auto& held_by : trees) {
    shape.item_trees.insert(shape.item_trees.end(), held_by.begin(), held_by.end());
    shape.item_tree_begin.push_back(shape.item_trees.size());
  }

  for (LocalIndex i = 0; i < shape.items.size(); ++i) {
    shape.item_order.push_back(i);
  }
  zavuro::stable_sort(shape.item_order.begin(), shape.item_order.end(),
                      [&](LocalIndex a, LocalIndex b) {
                        // Items not in progress go first, each group staying ascending: with only
                        // item 1 of 0, 1, 2 in progress, the order is 0, 2, 1.
                        return !instance.item_in_progress[shape.items[a]] &&
                               instance.item_in_progress[shape.items[b]];
                      });
  return shape;
}

}  // namespace zavuro::audit
