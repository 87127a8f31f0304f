/*
 * Explains a finished audit: the status of each requirement and what it lacks, and why an item was
 * left unused. After a check of sizes, `explain` gathers per item who uses it, who could use it
 * and which full LIMITs match it. It then goes tree by tree for the statuses, open groups and
 * missed candidates, and finally asks of each node whether one more unit would fit, which sorts
 * the unused items by reason. The passes depend on parents coming before their groups.
 */
#include "audit/explanation.hpp"

#include <algorithm>
#include <cstddef>

#include "base/internal_fault.hpp"

namespace zavuro::audit {

namespace {

// Compares sizes only, so that the indexing by node, LIMIT, requirement and item below stays in
// range. The contents of the evaluation are taken as they are.
void require_shapes(const AuditResult& result) {
  const AuditInstance& instance = result.instance;
  const Evaluation& evaluation = result.evaluation;
  const std::size_t nodes = instance.nodes.size();
  if (evaluation.own_units.size() != nodes || evaluation.count.size() != nodes ||
      evaluation.satisfied.size() != nodes ||
      evaluation.limit_used.size() != instance.limits.size() ||
      instance.requirement_limit.size() != instance.requirement_root.size() ||
      instance.item_in_progress.size() != instance.item_count) {
    throw InternalFault("an audit result's evaluation should have one entry per node and LIMIT");
  }
}

// Whether one more own unit of `node` keeps every upper: a group it would
// satisfy is one more unit of its parent, and so on up.
bool takes_one_more(const AuditInstance& instance, const Evaluation& evaluation, NodeId node) {
  for (;;) {
    const SelectNode& select = instance.nodes[node];
    if (evaluation.count[node] >= select.upper) {
      return false;
    }
    // The climb ends when the parent would see no change: there is none, this node already counts
    // there, or it would still fall short. With a lower of 3 and a count of 1, a second unit
    // changes nothing above. With a count of 2 the group becomes satisfied, so the parent needs
    // room too.
    if (select.parent == kNoNode || evaluation.satisfied[node] ||
        evaluation.count[node] + 1 < select.lower) {
      return true;
    }
    node = select.parent;
  }
}

}  // namespace

// Gives the nodes in pre-order, using a stack in place of recursion. Each parent precedes its
// descendants, and `explain` needs this when it walks the list forward for open groups and
// backward for counts.
std::vector<NodeId> tree_nodes(const AuditInstance& instance, NodeId root) {
  std::vector<NodeId> nodes;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const NodeId node = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    const auto& children = instance.nodes[node].children;
    // Pushed in reverse, so that the first child is popped first.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nodes;
}

// The selector indexes leading from the root down to `node`, collected on the way up and then
// reversed. A root gives an empty path.
std::vector<std::size_t> node_path(const AuditInstance& instance, NodeId node) {
  std::vector<std::size_t> path;
  for (; instance.nodes[node].parent != kNoNode; node = instance.nodes[node].parent) {
    path.push_back(instance.nodes[node].selector_index);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

Explanation explain(const AuditResult& result) {
  require_shapes(result);
  const AuditInstance& instance = result.instance;
  const Evaluation& evaluation = result.evaluation;
  const std::size_t requirement_count = instance.requirement_root.size();
  const std::size_t node_count = instance.nodes.size();
  Explanation explanation;

  // Per item: the requirements whose trees count it, the requirements where
  // it is a candidate, and the LIMITs at their cap that match it.
  std::vector<std::vector<std::size_t>> used_by(instance.item_count);
  std::vector<std::vector<std::size_t>> candidate_of(instance.item_count);
  std::vector<std::vector<std::size_t>> held_back(instance.item_count);
  std::vector<bool> used(instance.item_count, false);
  // Items stamped with the node whose own units (then whose full caps) they
  // are, so that a cap is counted in the length of its list.
  std::vector<NodeId> stamp(instance.item_count, kNoNode);
  explanation.cap_held.resize(node_count);
  for (std::size_t node = 0; node < node_count; ++node) {
    const SelectNode& select = instance.nodes[node];
    for (ItemId item : evaluation.own_units[node]) {
      used[item] = true;
      stamp[item] = static_cast<NodeId>(node);
      // Comparing with the last entry is enough to list a requirement once, as the nodes of a tree
      // are consecutive.
      if (used_by[item].empty() || used_by[item].back() != select.requirement) {
        used_by[item].push_back(select.requirement);
      }
    }
    for (ItemId item : select.candidates) {
      if (candidate_of[item].empty() || candidate_of[item].back() != select.requirement) {
        candidate_of[item].push_back(select.requirement);
      }
    }
    // Counted after this node's units are stamped. Stamps left by earlier nodes carry other
    // numbers, so nothing has to be cleared between nodes.
    for (const CapRule& cap : select.caps) {
      explanation.cap_held[node].push_back(static_cast<std::size_t>(
          std::count_if(cap.matching.begin(), cap.matching.end(),
                        [&](ItemId item) { return stamp[item] == node; })));
    }
  }
  explanation.holds_unit.assign(node_count, false);
  // Goes from the end so that a group's mark is final before it is passed to its parent; a unit
  // deep in a tree thus reaches the root in one pass.
  for (std::size_t node = node_count; node-- > 0;) {
    const NodeId parent = instance.nodes[node].parent;
    if (!evaluation.own_units[node].empty()) {
      explanation.holds_unit[node] = true;
    }
    if (parent != kNoNode && explanation.holds_unit[node]) {
      explanation.holds_unit[parent] = true;
    }
  }
  for (std::size_t limit = 0; limit < instance.limits.size(); ++limit) {
    const LimitRule& rule = instance.limits[limit];
    // A LIMIT with a cap of 0 counts as full with nothing used, and so holds back everything it
    // matches.
    if (evaluation.limit_used[limit] >= rule.cap) {
      for (ItemId item : rule.matching) {
        held_back[item].push_back(rule.requirement);
      }
    }
  }

  // Per node: still satisfied without the in-progress own units of the
  // counted nodes; open (the root of a tree not satisfied, or a group not
  // satisfied below open nodes only).
  std::vector<bool> firm(node_count, false);
  std::vector<bool> open(node_count, false);
  explanation.requirements.resize(requirement_count);
  for (std::size_t requirement = 0; requirement < requirement_count; ++requirement) {
    RequirementExplanation& out = explanation.requirements[requirement];
    const NodeId root = instance.requirement_root[requirement];
    // A requirement without a tree is a LIMIT. It is explained by the used items it matches,
    // whichever tree uses them.
    if (root == kNoNode) {
      out.status = RequirementStatus::Limit;
      const LimitRule& rule = instance.limits[instance.requirement_limit[requirement]];
      for (ItemId item : rule.matching) {
        if (used[item]) {
          out.limited.push_back(item);
        }
      }
      continue;
    }
    const std::vector<NodeId> nodes = tree_nodes(instance, root);
    // Groups follow their parents in pre-order: counts complete from the end.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
      // Counts the units that would remain if in-progress items were dropped. With a lower of 3
      // and three own units, one of them in progress, the count is 2: the node is satisfied but
      // not firm, and at a root that gives InProgress.
      std::size_t count = 0;
      for (ItemId item : evaluation.own_units[*node]) {
        count += instance.item_in_progress[item] ? 0 : 1;
      }
      for (NodeId child : instance.nodes[*node].children) {
        count += firm[child] ? 1 : 0;
      }
      firm[*node] = evaluation.satisfied[*node] && count >= instance.nodes[*node].lower;
    }
    const std::size_t count = evaluation.count[root];
    const std::size_t lower = instance.nodes[root].lower;
    // The test avoids unsigned wrap-around: 1 of 3 needs 2 more, and 5 of 3 needs 0.
    out.needed = count < lower ? lower - count : 0;
    if (evaluation.satisfied[root]) {
      out.status = firm[root] ? RequirementStatus::Satisfied : RequirementStatus::InProgress;
      continue;
    }
    // Looks at the whole tree, so a unit in an unfinished group makes it Partial even while the
    // root's count is 0.
    out.status =
        explanation.holds_unit[root] ? RequirementStatus::Partial : RequirementStatus::Unmet;
    std::vector<ItemId> own;
    std::vector<ItemId> candidates;
    for (NodeId node : nodes) {
      const SelectNode& select = instance.nodes[node];
      // Reads the parent's entry, which pre-order has already set. A group below a satisfied one
      // is therefore not open, even if it is unsatisfied itself.
      open[node] = node == root || (open[select.parent] && !evaluation.satisfied[node]);
      if (node != root && open[node]) {
        out.open_groups.push_back(node);
      }
      own.insert(own.end(), evaluation.own_units[node].begin(), evaluation.own_units[node].end());
      if (open[node]) {
        candidates.insert(candidates.end(), select.candidates.begin(), select.candidates.end());
      }
    }
    // Own units come from the whole tree, closed groups included, so that no item the tree already
    // counts is reported as missed. Both lists are sorted for the searches and for removing
    // duplicates.
    std::sort(own.begin(), own.end());
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (ItemId item : candidates) {
      if (std::binary_search(own.begin(), own.end(), item)) {
        continue;
      }
      // The tree's own items were skipped, so the users listed here are other requirements. A
      // candidate that is neither used nor held back is not listed.
      if (!used_by[item].empty() || !held_back[item].empty()) {
        out.missed.push_back(MissedCandidate{item, used_by[item], held_back[item]});
      }
    }
  }

  // Per item: some node has room for it (one more unit keeps every upper, no
  // full cap of the node matches it), and whether such a node would count it
  // toward the value:
  // a root, or a group not satisfied in a tree not satisfied.
  std::vector<bool> has_room(instance.item_count, false);
  std::vector<bool> would_count(instance.item_count, false);
  std::vector<bool> capped(instance.item_count, false);
  // From here on a stamp means that a full cap of the node matches the item. Left as they were,
  // the old stamps would make a node's own units look capped.
  std::fill(stamp.begin(), stamp.end(), kNoNode);
  for (std::size_t node = 0; node < node_count; ++node) {
    const SelectNode& select = instance.nodes[node];
    if (!takes_one_more(instance, evaluation, static_cast<NodeId>(node))) {
      continue;
    }
    for (std::size_t cap = 0; cap < select.caps.size(); ++cap) {
      if (explanation.cap_held[node][cap] >= select.caps[cap].cap) {
        for (ItemId item : select.caps[cap].matching) {
          stamp[item] = static_cast<NodeId>(node);
        }
      }
    }
    // A unit at a satisfied group, or in a satisfied tree below its root, fits but adds nothing to
    // the value.
    const bool counts = select.parent == kNoNode ||
                        (!evaluation.satisfied[node] &&
                         !evaluation.satisfied[instance.requirement_root[select.requirement]]);
    for (ItemId item : select.candidates) {
      // Judged per node: an item capped at one node may still have room at another, so both marks
      // can be set.
      if (stamp[item] == node) {
        capped[item] = true;
      } else {
        has_room[item] = true;
        would_count[item] = would_count[item] || counts;
      }
    }
  }
  for (ItemId item = 0; item < instance.item_count; ++item) {
    if (used[item]) {
      continue;
    }
    UnusedItem unused{item, UnusedReason::MatchesNothing, {}};
    // A full LIMIT takes precedence over what the nodes say, because it blocks the item even where
    // a node has room.
    if (!held_back[item].empty()) {
      unused.reason = UnusedReason::HeldBack;
      unused.requirements = held_back[item];
    } else if (!candidate_of[item].empty()) {
      // Tested from the strongest finding down. An item capped at one node but with room at a
      // satisfied group is NotNeeded, not Capped; Full remains when no node it is a candidate of
      // takes one more unit.
      unused.reason = would_count[item] ? UnusedReason::NotChosen
                      : has_room[item]  ? UnusedReason::NotNeeded
                      : capped[item]    ? UnusedReason::Capped
                                        : UnusedReason::Full;
      unused.requirements = candidate_of[item];
    }
    explanation.unused.push_back(std::move(unused));
  }
  return explanation;
}

}  // namespace zavuro::audit
