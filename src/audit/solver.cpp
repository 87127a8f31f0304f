#include <algorithm>
#include <compare>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"
#include "audit/limit_choices.hpp"
#include "audit/part_flow.hpp"
#include "base/internal_fault.hpp"

namespace zavuro::audit {

namespace {

// Work is counted in arcs looked at by the flow computations; a step of the
// budget is this many of them, and a LIMIT choice passed over costs a step.
constexpr std::uint64_t kWorkPerStep = 32;

// A part's share of the value: satisfied SELECTs per priority tier (indexed
// like AuditValue::satisfied_by_priority), progress, extra.
struct PartValue {
  std::vector<std::size_t> tiers;
  std::size_t progress = 0;
  std::size_t extra = 0;

  auto operator<=>(const PartValue&) const = default;
};

struct PartOutcome {
  PartAssignment assignment;
  PartValue value;
  std::vector<bool> satisfied;  // per decision position; true sorts first below
  std::vector<bool> allowed;    // the item choice it was found under
};

// Membership vectors compared with members first: true before false.
bool set_before(const std::vector<bool>& a, const std::vector<bool>& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k]) {
      return a[k];
    }
  }
  return false;
}

class PartSearch {
 public:
  PartSearch(const AuditInstance& instance, const AuditPart& part, bool share,
             const std::vector<std::size_t>& tier_of_requirement, std::size_t tier_count,
             std::uint64_t work_budget, std::uint64_t& work)
      : instance_(instance),
        part_(part),
        share_(share),
        tier_of_requirement_(tier_of_requirement),
        tier_count_(tier_count),
        work_budget_(work_budget),
        work_(work),
        limits_(arrange_limits(instance, part, share)) {
    position_of_root_.assign(part.nodes.size(), SIZE_MAX);
    for (std::size_t k = 0; k < part.requirements.size(); ++k) {
      position_of_root_[local(instance.requirement_root[part.requirements[k]])] = k;
    }
  }

  // Returns whether the search finished within the budget.
  bool run() {
    const bool finished = for_each_item_choice(
        instance_, limits_, [&](const std::vector<bool>& allowed) { return search(allowed); },
        [&] {
          work_ += kWorkPerStep;
          return !out_of_budget();
        });
    settle();
    return finished;
  }

  const PartOutcome& best() const { return *best_; }

 private:
  bool out_of_budget() const { return work_ >= work_budget_; }

  // A node's index in part.nodes (ascending).
  std::size_t local(NodeId node) const {
    return static_cast<std::size_t>(std::lower_bound(part_.nodes.begin(), part_.nodes.end(), node) -
                                    part_.nodes.begin());
  }

  std::optional<PartAssignment> solve(const std::vector<bool>& required,
                                      const std::vector<bool>& allowed) {
    return solve_part_flow(instance_, part_, limits_, required, allowed, share_, work_);
  }

  PartOutcome outcome_of(PartAssignment assignment, const std::vector<bool>& allowed) const {
    const std::size_t n = part_.nodes.size();
    std::vector<std::size_t> count(n, 0);
    std::vector<bool> satisfied(n, true);
    for (const auto& [node, item] : assignment.units) {
      ++count[local(node)];
    }
    PartOutcome outcome;
    outcome.value.tiers.assign(tier_count_, 0);
    outcome.satisfied.assign(part_.requirements.size(), false);
    for (std::size_t k = n; k-- > 0;) {
      const SelectNode& node = instance_.nodes[part_.nodes[k]];
      satisfied[k] = satisfied[k] && count[k] >= node.lower;
      if (node.parent != kNoNode) {
        const std::size_t parent = local(node.parent);
        count[parent] += count[k];
        satisfied[parent] = satisfied[parent] && satisfied[k];
      } else {
        const std::size_t position = position_of_root_[k];
        outcome.satisfied[position] = satisfied[k];
        outcome.value.tiers[tier_of_requirement_[part_.requirements[position]]] +=
            satisfied[k] ? 1 : 0;
        const std::size_t progress = std::min<std::size_t>(count[k], node.lower);
        outcome.value.progress += progress;
        outcome.value.extra += count[k] - progress;
      }
    }
    outcome.assignment = std::move(assignment);
    outcome.allowed = allowed;
    return outcome;
  }

  // Keeps the better of the best so far and a newly found evaluation; a tie
  // in value goes to the earlier satisfied set, never to the later find.
  void consider(PartOutcome outcome) {
    if (!best_ || outcome.value > best_->value ||
        (outcome.value == best_->value && set_before(outcome.satisfied, best_->satisfied))) {
      best_ = std::move(outcome);
    }
  }

  struct Frame {
    std::size_t position;  // the decision this frame makes
    std::size_t progress;  // what the flow for the frame's required set reached
    std::size_t extra;
    std::uint8_t stage = 0;  // 0: try required, 1: try not required, 2: done
  };

  // The most a subtree can reach: every decision still open taken as
  // satisfied (unless that cannot be alone), progress and extra as the
  // frame's own flow, which has fewer requirements than any below it.
  bool worth_exploring(const Frame& frame, const std::vector<bool>& required) const {
    PartValue bound;
    bound.tiers.assign(tier_count_, 0);
    std::vector<bool> most(part_.requirements.size(), false);
    for (std::size_t k = 0; k < part_.requirements.size(); ++k) {
      most[k] = k < frame.position ? required[k] : possible_[k];
      bound.tiers[tier_of_requirement_[part_.requirements[k]]] += most[k] ? 1 : 0;
    }
    bound.progress = frame.progress;
    bound.extra = frame.extra;
    return bound > best_->value || (bound == best_->value && set_before(most, best_->satisfied));
  }

  // Branch and bound over which top-level SELECTs must be satisfied, in
  // decision order, "required" before "not required".
  bool search(const std::vector<bool>& allowed) {
    const std::size_t k_total = part_.requirements.size();
    std::vector<bool> required(k_total, false);
    // The first choice always gets its flow with nothing required, so that
    // there is an answer whatever the budget.
    if (best_ && out_of_budget()) {
      return false;
    }
    const auto start = solve(required, allowed);
    if (!start) {
      throw InternalFault("audit: a part without requirements has no flow");
    }
    PartOutcome start_outcome = outcome_of(*start, allowed);
    const std::size_t start_progress = start_outcome.value.progress;
    const std::size_t start_extra = start_outcome.value.extra;
    // Requirements that cannot be satisfied even alone are never tried; those
    // the first flow satisfies can.
    possible_ = start_outcome.satisfied;
    consider(std::move(start_outcome));
    for (std::size_t k = 0; k < k_total; ++k) {
      if (possible_[k]) {
        continue;
      }
      if (out_of_budget()) {
        return false;
      }
      required[k] = true;
      possible_[k] = solve(required, allowed).has_value();
      required[k] = false;
    }
    std::vector<Frame> stack{{0, start_progress, start_extra}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.position == k_total || frame.stage == 2 || !worth_exploring(frame, required)) {
        if (frame.position < k_total) {
          required[frame.position] = false;
        }
        stack.pop_back();
        continue;
      }
      const std::size_t position = frame.position;
      if (frame.stage == 0) {
        frame.stage = 1;
        if (!possible_[position]) {
          continue;
        }
        if (out_of_budget()) {
          return false;
        }
        required[position] = true;
        auto assignment = solve(required, allowed);
        if (!assignment) {
          required[position] = false;
          continue;
        }
        PartOutcome found = outcome_of(std::move(*assignment), allowed);
        const Frame below{position + 1, found.value.progress, found.value.extra};
        consider(std::move(found));
        stack.push_back(below);
        continue;
      }
      frame.stage = 2;
      required[position] = false;
      const Frame below{position + 1, frame.progress, frame.extra};
      stack.push_back(below);
    }
    return true;
  }

  // The answer's own assignment: the flow with exactly the best satisfied
  // set required, under the item choice it was found with.
  void settle() {
    const PartOutcome& found = *best_;
    auto assignment = solve(found.satisfied, found.allowed);
    if (!assignment) {
      throw InternalFault("audit: the best satisfied set has no flow");
    }
    PartOutcome settled = outcome_of(std::move(*assignment), found.allowed);
    if (settled.value < found.value) {
      throw InternalFault("audit: the best satisfied set lost value when solved again");
    }
    best_ = std::move(settled);
  }

  const AuditInstance& instance_;
  const AuditPart& part_;
  bool share_;
  const std::vector<std::size_t>& tier_of_requirement_;
  std::size_t tier_count_;
  std::uint64_t work_budget_;
  std::uint64_t& work_;
  PartLimits limits_;
  std::vector<std::size_t> position_of_root_;  // local index -> decision position
  std::vector<bool> possible_;
  std::optional<PartOutcome> best_;
};

}  // namespace

AuditResult run_audit(const QORQueryFile& document, const StudentRecord& record,
                      const AuditOptions& options) {
  AuditResult result;
  result.options = options;
  result.instance = build_instance(document, record);
  const AuditInstance& instance = result.instance;

  std::map<std::uint16_t, std::size_t, std::greater<>> tiers;
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    if (instance.requirement_root[r] != kNoNode) {
      tiers.emplace(instance.requirement_priority[r], 0);
    }
  }
  std::size_t tier_index = 0;
  for (auto& [priority, index] : tiers) {
    index = tier_index++;
  }
  std::vector<std::size_t> tier_of_requirement(instance.requirement_root.size(), 0);
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    tier_of_requirement[r] = tiers[instance.requirement_priority[r]];
  }

  Evaluation& evaluation = result.evaluation;
  evaluation.own_units.assign(instance.nodes.size(), {});
  const std::vector<bool> binding = binding_limits(instance);
  const std::uint64_t work_budget = options.step_budget > UINT64_MAX / kWorkPerStep
                                        ? UINT64_MAX
                                        : options.step_budget * kWorkPerStep;
  std::uint64_t work = 0;
  bool finished = true;
  for (const AuditPart& part : split_into_parts(instance, options.share, binding)) {
    PartSearch search(instance, part, options.share, tier_of_requirement, tiers.size(), work_budget,
                      work);
    finished = search.run() && finished;
    for (const auto& [node, item] : search.best().assignment.units) {
      evaluation.own_units[node].push_back(item);
    }
  }
  result.steps = (work + kWorkPerStep - 1) / kWorkPerStep;
  for (std::vector<ItemId>& units : evaluation.own_units) {
    std::sort(units.begin(), units.end());
  }

  evaluation.count.assign(instance.nodes.size(), 0);
  evaluation.satisfied.assign(instance.nodes.size(), true);
  for (std::size_t v = instance.nodes.size(); v-- > 0;) {
    const SelectNode& node = instance.nodes[v];
    evaluation.count[v] += evaluation.own_units[v].size();
    evaluation.satisfied[v] = evaluation.count[v] >= node.lower;
    if (node.parent != kNoNode && evaluation.satisfied[v]) {
      ++evaluation.count[node.parent];
    }
  }
  std::vector<bool> used(instance.item_count, false);
  for (const auto& units : evaluation.own_units) {
    for (const ItemId item : units) {
      used[item] = true;
    }
  }
  for (const LimitRule& limit : instance.limits) {
    evaluation.limit_used.push_back(static_cast<std::size_t>(std::count_if(
        limit.matching.begin(), limit.matching.end(), [&](ItemId item) { return used[item]; })));
  }

  const std::optional<AuditValue> value = evaluate(instance, evaluation, options.share);
  if (!value) {
    throw InternalFault("audit: the solver's evaluation breaks a rule");
  }
  result.value = *value;
  result.optimal = finished;
  result.satisfied = true;
  for (const NodeId root : instance.requirement_root) {
    if (root != kNoNode && !evaluation.satisfied[root]) {
      result.satisfied = false;
    }
  }
  return result;
}

}  // namespace zavuro::audit
