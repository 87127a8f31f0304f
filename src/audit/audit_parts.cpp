/*
 * Splits an audit instance into groups of requirements that can be solved on their own.
 * Requirements are the elements of a union-find structure: competing for an item, or being tied by
 * a limit flagged as binding, joins two of them, and each component that has a tree becomes one
 * part. The binding flags must be computed first and passed in, one per limit in the order of
 * instance.limits, because both the joins and the limits listed in a part depend on them.
 */
#include "audit/audit_parts.hpp"

#include <algorithm>
#include <numeric>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

// Union-find over the indices 0 to size - 1. The smallest index of a component is always its root,
// because join hangs the larger root under the smaller: after join(4, 2) and join(2, 1), find(4)
// gives 1.
class Components {
 public:
  explicit Components(std::size_t size) : parent_(size) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  }
  std::size_t find(std::size_t x) {
    while (parent_[x] != x) {
      // Path halving points x at its grandparent on the way up, which shortens later lookups
      // without changing any root.
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void join(std::size_t a, std::size_t b) {
    a = find(a);
    b = find(b);
    if (a != b) {
      parent_[std::max(a, b)] = std::min(a, b);
    }
  }

 private:
  std::vector<std::size_t> parent_;
};

std::vector<bool> candidate_items(const AuditInstance& instance) {
  std::vector<bool> candidate(instance.item_count, false);
  for (const SelectNode& node : instance.nodes) {
    for (const ItemId item : node.candidates) {
      candidate[item] = true;
    }
  }
  return candidate;
}

}  // namespace

std::vector<bool> binding_limits(const AuditInstance& instance) {
  const std::vector<bool> candidate = candidate_items(instance);
  std::vector<bool> binding;
  for (const LimitRule& limit : instance.limits) {
    const auto reachable =
        static_cast<std::size_t>(std::count_if(limit.matching.begin(), limit.matching.end(),
                                               [&](ItemId item) { return candidate[item]; }));
    // With a cap of 3, four reachable matching items make the limit binding; three do not, since
    // even all of them together stay within it.
    binding.push_back(reachable > limit.cap);
  }
  return binding;
}

std::vector<AuditPart> split_into_parts(const AuditInstance& instance, bool share,
                                        const std::vector<bool>& binding) {
  const std::size_t requirement_count = instance.requirement_root.size();
  Components components(requirement_count);
  // Per item: a requirement whose tree has it as a candidate.
  std::vector<std::size_t> holder(instance.item_count, SIZE_MAX);
  for (const SelectNode& node : instance.nodes) {
    for (const ItemId item : node.candidates) {
      if (holder[item] == SIZE_MAX) {
        holder[item] = node.requirement;
      } else if (!share) {
        // Joining each later tree with the first holder is enough to link all the trees that
        // compete for the item.
        components.join(holder[item], node.requirement);
      }
    }
  }
  for (std::size_t l = 0; l < instance.limits.size(); ++l) {
    if (!binding[l]) {
      continue;
    }
    const std::size_t limit_requirement = instance.limits[l].requirement;
    for (const ItemId item : instance.limits[l].matching) {
      if (holder[item] != SIZE_MAX) {
        components.join(limit_requirement, holder[item]);
      }
    }
  }
  if (share) {
    // Shared items tie trees only through a LIMIT: join every holder of a
    // LIMITed item with the LIMIT, not just the first one.
    std::vector<std::size_t> limit_of_item(instance.item_count, SIZE_MAX);
    for (std::size_t l = 0; l < instance.limits.size(); ++l) {
      if (binding[l]) {
        for (const ItemId item : instance.limits[l].matching) {
          // If two binding limits match one item, the later overwrites the earlier here. No tie is
          // lost, because the loop above has already joined both with the item's first holder.
          limit_of_item[item] = instance.limits[l].requirement;
        }
      }
    }
    for (const SelectNode& node : instance.nodes) {
      for (const ItemId item : node.candidates) {
        if (limit_of_item[item] != SIZE_MAX) {
          components.join(limit_of_item[item], node.requirement);
        }
      }
    }
  }
  std::vector<std::size_t> part_of_component(requirement_count, SIZE_MAX);
  std::vector<AuditPart> parts;
  const auto part_for = [&](std::size_t requirement) -> AuditPart& {
    const std::size_t component = components.find(requirement);
    if (part_of_component[component] == SIZE_MAX) {
      part_of_component[component] = parts.size();
      parts.emplace_back();
    }
    return parts[part_of_component[component]];
  };
  for (std::size_t r = 0; r < requirement_count; ++r) {
    if (instance.requirement_root[r] != kNoNode) {
      part_for(r).requirements.push_back(r);
    }
  }
  for (NodeId v = 0; v < instance.nodes.size(); ++v) {
    part_for(instance.nodes[v].requirement).nodes.push_back(v);
  }
  for (std::size_t l = 0; l < instance.limits.size(); ++l) {
    const std::size_t component = components.find(instance.limits[l].requirement);
    // Looked up without part_for, so a limit never opens a part of its own.
    if (binding[l] && part_of_component[component] != SIZE_MAX) {
      parts[part_of_component[component]].limits.push_back(l);
    }
  }
  for (AuditPart& part : parts) {
    // Requirements were added in ascending order, so stability keeps document order among equals:
    // priorities 1, 5, 5 for requirements 0, 1, 2 give the order 1, 2, 0.
    zavuro::stable_sort(
        part.requirements.begin(), part.requirements.end(), [&](std::size_t a, std::size_t b) {
          return instance.requirement_priority[a] > instance.requirement_priority[b];
        });
  }
  return parts;
}

}  // namespace zavuro::audit
