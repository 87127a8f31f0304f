#include "audit/explanation.hpp"

#include <algorithm>
#include <cstddef>

#include "base/internal_fault.hpp"

namespace zavuro::audit {

namespace {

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

}  // namespace

std::vector<NodeId> tree_nodes(const AuditInstance& instance, NodeId root) {
  std::vector<NodeId> nodes;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const NodeId node = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    const auto& children = instance.nodes[node].children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nodes;
}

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

  // Per item: the requirements whose trees count it, the requirements where
  // it is a candidate, and the LIMITs at their cap that match it.
  std::vector<std::vector<std::size_t>> used_by(instance.item_count);
  std::vector<std::vector<std::size_t>> candidate_of(instance.item_count);
  std::vector<std::vector<std::size_t>> held_back(instance.item_count);
  std::vector<bool> used(instance.item_count, false);
  for (std::size_t node = 0; node < instance.nodes.size(); ++node) {
    const std::size_t requirement = instance.nodes[node].requirement;
    for (ItemId item : evaluation.own_units[node]) {
      used[item] = true;
      if (used_by[item].empty() || used_by[item].back() != requirement) {
        used_by[item].push_back(requirement);
      }
    }
    for (ItemId item : instance.nodes[node].candidates) {
      if (candidate_of[item].empty() || candidate_of[item].back() != requirement) {
        candidate_of[item].push_back(requirement);
      }
    }
  }
  for (std::size_t limit = 0; limit < instance.limits.size(); ++limit) {
    const LimitRule& rule = instance.limits[limit];
    if (evaluation.limit_used[limit] >= rule.cap) {
      for (ItemId item : rule.matching) {
        held_back[item].push_back(rule.requirement);
      }
    }
  }

  Explanation explanation;
  explanation.requirements.resize(requirement_count);
  for (std::size_t requirement = 0; requirement < requirement_count; ++requirement) {
    RequirementExplanation& out = explanation.requirements[requirement];
    const NodeId root = instance.requirement_root[requirement];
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
    bool in_progress = false;
    std::vector<ItemId> own;
    std::vector<ItemId> candidates;
    for (NodeId node : nodes) {
      for (ItemId item : evaluation.own_units[node]) {
        in_progress = in_progress || instance.item_in_progress[item];
        own.push_back(item);
      }
      candidates.insert(candidates.end(), instance.nodes[node].candidates.begin(),
                        instance.nodes[node].candidates.end());
      if (node != root && !evaluation.satisfied[node]) {
        out.unmet_conditions.push_back(node);
      }
    }
    const std::size_t count = evaluation.count[root];
    const std::size_t lower = instance.nodes[root].lower;
    out.needed = count < lower ? lower - count : 0;
    if (evaluation.satisfied[root]) {
      out.status = in_progress ? RequirementStatus::InProgress : RequirementStatus::Satisfied;
      continue;
    }
    out.status = count > 0 ? RequirementStatus::Partial : RequirementStatus::Unmet;
    std::sort(own.begin(), own.end());
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (ItemId item : candidates) {
      if (std::binary_search(own.begin(), own.end(), item)) {
        continue;
      }
      if (!used_by[item].empty() || !held_back[item].empty()) {
        out.missed.push_back(MissedCandidate{item, used_by[item], held_back[item]});
      }
    }
  }

  // An unused item is full when each node it is a candidate of, or a node
  // above that one, has reached its upper.
  std::vector<bool> node_full(instance.nodes.size(), false);
  for (std::size_t node = 0; node < instance.nodes.size(); ++node) {
    const SelectNode& select = instance.nodes[node];
    node_full[node] = evaluation.count[node] >= select.upper ||
                      (select.parent != kNoNode && node_full[select.parent]);
  }
  std::vector<bool> has_open_node(instance.item_count, false);
  for (std::size_t node = 0; node < instance.nodes.size(); ++node) {
    if (!node_full[node]) {
      for (ItemId item : instance.nodes[node].candidates) {
        has_open_node[item] = true;
      }
    }
  }
  for (ItemId item = 0; item < instance.item_count; ++item) {
    if (used[item]) {
      continue;
    }
    UnusedItem unused{item, UnusedReason::MatchesNothing, {}};
    if (!held_back[item].empty()) {
      unused.reason = UnusedReason::HeldBack;
      unused.requirements = held_back[item];
    } else if (!candidate_of[item].empty()) {
      unused.reason = has_open_node[item] ? UnusedReason::NotChosen : UnusedReason::Full;
      unused.requirements = candidate_of[item];
    }
    explanation.unused.push_back(std::move(unused));
  }
  return explanation;
}

}  // namespace zavuro::audit
