/*
 * Checks an evaluation against its instance and gives its value, or nothing at the first mismatch.
 * A pass over the own units finds which items are used, and a pass from the last node to the first
 * derives counts and satisfaction. These are compared with the claimed figures and the LIMITs are
 * checked, before the value is added up from the recomputed numbers.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "audit/audit.hpp"

namespace zavuro::audit {

// Recomputes everything from the own units alone, so that it can judge the
// solver's answer.
std::optional<AuditValue> evaluate(const AuditInstance& instance, const Evaluation& evaluation,
                                   bool share) {
  const std::size_t node_count = instance.nodes.size();
  // The claimed vectors are indexed by node and LIMIT below, so their sizes are settled first.
  if (evaluation.own_units.size() != node_count || evaluation.count.size() != node_count ||
      evaluation.satisfied.size() != node_count ||
      evaluation.limit_used.size() != instance.limits.size()) {
    return std::nullopt;
  }
  // Per item, the requirement tree (or, exclusive, any node) already using it.
  std::vector<std::size_t> used_by(instance.item_count, SIZE_MAX);
  std::vector<bool> used_anywhere(instance.item_count, false);
  for (std::size_t v = 0; v < node_count; ++v) {
    const std::vector<ItemId>& units = evaluation.own_units[v];
    const std::vector<ItemId>& candidates = instance.nodes[v].candidates;
    // Without sharing every node has owner 0, so a second use of an item anywhere meets the mark
    // left by the first. SIZE_MAX marks an item not used yet.
    const std::size_t owner = share ? instance.nodes[v].requirement : 0;
    for (std::size_t k = 0; k < units.size(); ++k) {
      const ItemId item = units[k];
      // The range test comes first because the item indexes `used_by`. Units must strictly rise,
      // so 3, 3 is refused as a duplicate.
      if (item >= instance.item_count || (k > 0 && units[k - 1] >= item) ||
          !std::binary_search(candidates.begin(), candidates.end(), item)) {
        return std::nullopt;
      }
      if (used_by[item] == owner) {
        return std::nullopt;
      }
      if (!share && used_by[item] != SIZE_MAX) {
        return std::nullopt;
      }
      // Shared: trees are numbered by requirement, and a tree's nodes are
      // consecutive, so remembering the last tree suffices.
      used_by[item] = owner;
      used_anywhere[item] = true;
    }
  }
  // Groups come after their parents, so counts complete from the end.
  std::vector<std::size_t> count(node_count, 0);
  std::vector<bool> satisfied(node_count, false);
  for (std::size_t v = node_count; v-- > 0;) {
    const SelectNode& node = instance.nodes[v];
    count[v] += evaluation.own_units[v].size();
    if (count[v] > node.upper) {
      return std::nullopt;
    }
    satisfied[v] = count[v] >= node.lower;
    if (node.parent != kNoNode) {
      // A parent must have a lower index, or its count would already have been judged before this
      // unit reached it.
      if (node.parent >= v) {
        return std::nullopt;
      }
      // A satisfied group is one unit of its parent, however many units it holds itself.
      count[node.parent] += satisfied[v] ? 1 : 0;
    }
    for (const CapRule& cap : node.caps) {
      const auto& units = evaluation.own_units[v];
      const auto held =
          static_cast<std::size_t>(std::count_if(units.begin(), units.end(), [&](ItemId item) {
            return std::binary_search(cap.matching.begin(), cap.matching.end(), item);
          }));
      if (held > cap.cap) {
        return std::nullopt;
      }
    }
  }
  if (count != evaluation.count || satisfied != evaluation.satisfied) {
    return std::nullopt;
  }
  for (std::size_t l = 0; l < instance.limits.size(); ++l) {
    const LimitRule& limit = instance.limits[l];
    // Marks are per item, so an item used by two trees counts once toward a LIMIT.
    const auto used = static_cast<std::size_t>(std::count_if(
        limit.matching.begin(), limit.matching.end(),
        [&](ItemId item) { return item < instance.item_count && used_anywhere[item]; }));
    if (used > limit.cap || used != evaluation.limit_used[l]) {
      return std::nullopt;
    }
  }
  AuditValue value;
  std::map<std::uint16_t, std::size_t, std::greater<>> by_priority;
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    const NodeId root = instance.requirement_root[r];
    if (root == kNoNode) {
      continue;
    }
    // Looking up the priority creates its entry, so a priority with nothing satisfied is still
    // listed with 0.
    std::size_t& satisfied_here = by_priority[instance.requirement_priority[r]];
    satisfied_here += satisfied[root] ? 1 : 0;
    // With a lower of 3, a count of 5 gives progress 3 and extra 2, and a count of 1 gives 1 and
    // 0.
    const std::size_t progress = std::min<std::size_t>(count[root], instance.nodes[root].lower);
    value.progress += progress;
    value.extra += count[root] - progress;
  }
  for (std::size_t v = 0; v < node_count; ++v) {
    const SelectNode& node = instance.nodes[v];
    // Groups add progress only in trees that are not satisfied. Roots are left out, being counted
    // above.
    if (node.parent != kNoNode && !satisfied[instance.requirement_root[node.requirement]]) {
      value.group_progress += std::min<std::size_t>(count[v], node.lower);
    }
  }
  value.satisfied_by_priority.assign(by_priority.begin(), by_priority.end());
  return value;
}

}  // namespace zavuro::audit
