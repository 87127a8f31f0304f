#include <algorithm>
#include <compare>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"
#include "audit/item_bounds.hpp"
#include "audit/part_flow.hpp"
#include "audit/part_shape.hpp"
#include "audit/satisfied_set_search.hpp"
#include "audit/unit_assignment.hpp"
#include "base/internal_fault.hpp"
#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

// Work is counted in arcs made and looked at by the flow computations, nodes
// looked at between them, candidates looked at once per item choice and
// atoms looked at in enumerating the choices; a step of the budget is this
// many of them.
constexpr std::uint64_t kWorkPerStep = 32;

// The first pass of a part's first search is given at most this share of
// the budget before the satisfied set search runs.
constexpr std::uint64_t kEarlyPassShare = 32;

// A part's share of the value: satisfied SELECTs per priority tier (indexed
// like AuditValue::satisfied_by_priority), progress, group progress, extra.
struct PartValue {
  std::vector<std::size_t> tiers;
  std::size_t progress = 0;
  std::size_t group_progress = 0;
  std::size_t extra = 0;

  auto operator<=>(const PartValue&) const = default;
};

struct PartOutcome {
  std::vector<std::pair<LocalIndex, LocalIndex>> units;  // (node, item)
  PartValue value;
  std::vector<bool> satisfied;  // per decision position; true sorts first below
  ItemChoice choice;            // the item choice it was found under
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
        share_(share),
        tier_of_requirement_(tier_of_requirement),
        tier_count_(tier_count),
        work_budget_(work_budget),
        work_(work),
        shape_(shape_part(instance, part)),
        bounds_(arrange_bounds(instance, part, shape_, share)),
        decisions_(shape_.nodes.size(), Decision::Open) {
    group_lowers_.assign(shape_.decision_order.size(), 0);
    std::size_t root_position = 0;
    for (std::size_t k = 0; k < shape_.decision_order.size(); ++k) {
      if (is_root(k)) {
        roots_by_tier_and_lower_.push_back(k);
        root_position = k;
      } else {
        group_lowers_[root_position] += root_at(k).lower;
      }
    }
    zavuro::stable_sort(roots_by_tier_and_lower_.begin(), roots_by_tier_and_lower_.end(),
                        [&](std::size_t a, std::size_t b) {
                          const SelectNode& x = root_at(a);
                          const SelectNode& y = root_at(b);
                          return std::pair(tier_of_requirement_[x.requirement], x.lower) <
                                 std::pair(tier_of_requirement_[y.requirement], y.lower);
                        });
  }

  // Returns whether the search finished within the budget.
  bool run() {
    std::vector<std::size_t> order(bounds_.atoms.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::optional<PartValue> unchosen_bound;
    ItemChoice first;
    if (!order.empty()) {
      unchosen_bound = bound_without_choosing();
      // With bounds kept by choosing, the satisfied set search runs first: its
      // set makes the first choice, and the atoms it uses the most come first.
      atom_order_ = order;
      searched_sets_ = true;
      first = search_sets(set_search_share());
      zavuro::stable_sort(order.begin(), order.end(),
                          [&](std::size_t a, std::size_t b) { return first[a] > first[b]; });
      atom_order_ = order;
    }
    // Done when no choice can do better than the best found, nor as well
    // with an earlier satisfied set.
    const auto can_do_better = [&] {
      const auto& satisfied = best_->satisfied;
      return !unchosen_bound || *unchosen_bound > best_->value ||
             (*unchosen_bound == best_->value &&
              std::find(satisfied.begin(), satisfied.end(), false) != satisfied.end());
    };
    bool stopped = false;
    if (!order.empty()) {
      stopped = !search(first);
    }
    if (stopped) {
      settle();
      return false;
    }
    for_each_item_choice(
        bounds_, order,
        [&](const ItemChoice& choice) {
          if (!can_do_better()) {
            return false;
          }
          if (!search(choice)) {
            stopped = true;
            return false;
          }
          return true;
        },
        [&](std::uint64_t work) {
          work_ += work;
          stopped = stopped || out_of_budget();
          return !out_of_budget();
        });
    settle();
    return !stopped;
  }

  // The flow that keeps none of the bounds kept by choosing, everything
  // open, bounds what any choice can reach.
  PartValue bound_without_choosing() {
    std::fill(decisions_.begin(), decisions_.end(), Decision::Open);
    const auto flow = solve(unbounded_choice(bounds_));
    if (!flow) {
      throw InternalFault("audit: a part with nothing decided has no flow");
    }
    possible_.assign(shape_.decision_order.size(), true);
    return bound_of({0, flow->progress, flow->group_progress, flow->extra});
  }

  const PartShape& shape() const { return shape_; }
  const PartOutcome& best() const { return *best_; }

 private:
  bool out_of_budget() const { return work_ >= std::min(work_budget_, pass_limit_); }
  // Half of what is left of the budget.
  std::uint64_t set_search_share() const {
    return (work_budget_ - std::min(work_, work_budget_)) / 2;
  }
  // A node's decision while the search has not reached it.
  Decision resting(std::size_t position) const {
    return possible_[position] ? Decision::Open : Decision::Unsatisfied;
  }
  const SelectNode& root_at(std::size_t position) const {
    return instance_.nodes[shape_.nodes[shape_.decision_order[position]]];
  }
  bool is_root(std::size_t position) const {
    return shape_.parent[shape_.decision_order[position]] == kNoLocal;
  }

  std::optional<PartFlow> solve(const ItemChoice& choice) {
    if (!usable_ || choice != usable_choice_) {
      usable_ = usable_items(shape_, bounds_, choice, work_);
      usable_choice_ = choice;
    }
    return solve_part_flow(instance_, shape_, bounds_, decisions_, choice, *usable_, share_,
                           network_, work_);
  }

  // The evaluation a flow's units make, its counts recomputed from them: open
  // groups hold no units, so it keeps every rule, whatever was relaxed.
  PartOutcome outcome_of(PartFlow flow, const ItemChoice& choice) const {
    const std::size_t n = shape_.nodes.size();
    work_ += n + flow.units.size();
    std::vector<std::size_t> count(n, 0);
    std::vector<bool> satisfied(n, false);
    for (const auto& [node, item] : flow.units) {
      ++count[node];
    }
    PartOutcome outcome;
    outcome.value.tiers.assign(tier_count_, 0);
    outcome.satisfied.assign(n, false);
    for (std::size_t v = n; v-- > 0;) {
      const SelectNode& node = instance_.nodes[shape_.nodes[v]];
      satisfied[v] = count[v] >= node.lower;
      outcome.satisfied[shape_.position[v]] = satisfied[v];
      if (shape_.parent[v] != kNoLocal) {
        count[shape_.parent[v]] += satisfied[v] ? 1 : 0;
        continue;
      }
      outcome.value.tiers[tier_of_requirement_[node.requirement]] += satisfied[v] ? 1 : 0;
      const std::size_t progress = std::min<std::size_t>(count[v], node.lower);
      outcome.value.progress += progress;
      outcome.value.extra += count[v] - progress;
    }
    for (std::size_t v = 0; v < n; ++v) {
      if (shape_.parent[v] != kNoLocal && !satisfied[shape_.root[v]]) {
        outcome.value.group_progress +=
            std::min<std::size_t>(count[v], instance_.nodes[shape_.nodes[v]].lower);
      }
    }
    outcome.units = std::move(flow.units);
    outcome.choice = choice;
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
    // What the relaxed flow for the decisions above it reached.
    std::size_t progress;
    std::size_t group_progress;
    std::size_t extra;
    std::uint8_t stage = 0;  // 0: try satisfied, 1: try unsatisfied, 2: done
  };

  Frame frame_below(std::size_t position, const PartFlow& flow) const {
    return {position + 1, flow.progress, flow.group_progress, flow.extra};
  }

  // The most a subtree can reach, and the earliest satisfied set it could
  // have. A satisfied root brings exactly its lower into progress, so the open
  // roots that can be satisfied together are at most those whose lowers fit
  // in what the frame's relaxed flow reaches beyond the roots decided
  // satisfied: counted tier by tier, the smallest lowers first, each tier
  // with what the most of the tiers above it would leave. Progress, group
  // progress and extra are the relaxed flow's.
  PartValue bound_of(const Frame& frame) const {
    std::vector<bool> most;
    return bound_and_most(frame, most);
  }

  bool worth_exploring(const Frame& frame) const {
    std::vector<bool> most;
    const PartValue bound = bound_and_most(frame, most);
    if (compared_tiers_ <= tier_count_) {
      const auto end = static_cast<std::ptrdiff_t>(compared_tiers_);
      return std::lexicographical_compare(best_->value.tiers.begin(),
                                          best_->value.tiers.begin() + end, bound.tiers.begin(),
                                          bound.tiers.begin() + end);
    }
    return bound > best_->value || (bound == best_->value && set_before(most, best_->satisfied));
  }

  PartValue bound_and_most(const Frame& frame, std::vector<bool>& most) const {
    const std::size_t total = shape_.decision_order.size();
    work_ += total;
    PartValue bound;
    bound.tiers.assign(tier_count_, 0);
    most.assign(total, false);
    std::size_t room = frame.progress;
    for (std::size_t k = 0; k < total; ++k) {
      most[k] = k < frame.position ? decisions_[shape_.decision_order[k]] == Decision::Satisfied
                                   : possible_[k];
      if (k < frame.position && most[k] && is_root(k)) {
        const SelectNode& root = root_at(k);
        ++bound.tiers[tier_of_requirement_[root.requirement]];
        room -= std::min<std::size_t>(room, root.lower);
      }
    }
    // When some are left out, any open tree may be unsatisfied at the bound's
    // tiers: its groups' progress counts, as much as it could be.
    bool left_out = false;
    std::size_t open_groups = 0;
    for (const std::size_t k : roots_by_tier_and_lower_) {
      const SelectNode& root = root_at(k);
      if (k >= frame.position && possible_[k]) {
        open_groups += group_lowers_[k];
        if (root.lower <= room) {
          ++bound.tiers[tier_of_requirement_[root.requirement]];
          room -= root.lower;
        } else {
          left_out = true;
        }
      }
    }
    const std::size_t unknown_groups = left_out ? open_groups : 0;
    bound.progress = frame.progress;
    bound.group_progress = frame.group_progress + unknown_groups;
    bound.extra = unknown_groups > 0 ? SIZE_MAX : frame.extra;
    return bound;
  }

  // Branch and bound over the nodes in decision order, "satisfied" before
  // "unsatisfied".
  bool search(const ItemChoice& choice) {
    const std::size_t total = shape_.decision_order.size();
    std::fill(decisions_.begin(), decisions_.end(), Decision::Open);
    // The first choice always gets its flow with everything open, so that
    // there is an answer whatever the budget.
    if (best_ && out_of_budget()) {
      return false;
    }
    auto start = solve(choice);
    if (!start) {
      throw InternalFault("audit: a part with nothing decided has no flow");
    }
    const Frame first{0, start->progress, start->group_progress, start->extra};
    PartOutcome start_outcome = outcome_of(std::move(*start), choice);
    // Nodes that cannot be satisfied even alone are never tried; roots the
    // first flow satisfies can, and so can those the unit assignment
    // satisfies alone.
    possible_ = start_outcome.satisfied;
    consider(std::move(start_outcome));
    // Built when some node needs it.
    std::optional<UnitAssignment> assignment;
    std::uint64_t charged = 0;
    const auto charge = [&] {
      if (assignment) {
        work_ += assignment->work() - charged;
        charged = assignment->work();
      }
    };
    for (std::size_t k = 0; k < total; ++k) {
      if (possible_[k]) {
        continue;
      }
      charge();
      if (out_of_budget()) {
        return false;
      }
      if (!assignment) {
        assignment.emplace(instance_, shape_, bounds_, choice, *usable_, share_);
      }
      const LocalIndex node = shape_.decision_order[k];
      const bool alone = assignment->satisfy(node);
      if (alone) {
        assignment->release(node);
      }
      assignment->commit();
      if (alone) {
        possible_[k] = true;
        continue;
      }
      Decision& decision = decisions_[node];
      decision = Decision::Satisfied;
      possible_[k] = solve(choice).has_value();
      decision = Decision::Open;
    }
    charge();
    // What cannot be satisfied is unsatisfied from here on, so that the
    // bounds count its group progress.
    bool any_impossible = false;
    for (std::size_t k = 0; k < total; ++k) {
      decisions_[shape_.decision_order[k]] = resting(k);
      any_impossible = any_impossible || !possible_[k];
    }
    Frame top = first;
    if (any_impossible) {
      if (out_of_budget()) {
        return false;
      }
      auto flow = solve(choice);
      if (!flow) {
        throw InternalFault("audit: a part with only what cannot be met decided has no flow");
      }
      top = {0, flow->progress, flow->group_progress, flow->extra};
      consider(outcome_of(std::move(*flow), choice));
    }
    // Tier by tier first, each pass looking only for more satisfied in the
    // tiers so far and given at most a share of what is left of the budget
    // (together at most half), so that the highest priorities are sought
    // before any lower one; then the whole value, which alone decides
    // whether the search finished.
    // A part the first pass cannot finish early gets the satisfied set
    // search, with half of what is left, before the pass is made whole.
    for (compared_tiers_ = 1; compared_tiers_ <= tier_count_; ++compared_tiers_) {
      const auto rest = [&] {
        for (std::size_t k = 0; k < total; ++k) {
          decisions_[shape_.decision_order[k]] = resting(k);
        }
      };
      const auto share = [&](std::uint64_t parts) {
        return work_ + (work_budget_ - std::min(work_, work_budget_)) / parts;
      };
      pass_limit_ = share(2 * tier_count_);
      if (!searched_sets_) {
        pass_limit_ = std::min(pass_limit_, work_ + work_budget_ / kEarlyPassShare);
      }
      bool finished = search_from(top, choice);
      if (!finished && !searched_sets_ && work_ < work_budget_) {
        rest();
        searched_sets_ = true;
        search_sets(set_search_share());
        pass_limit_ = share(2 * tier_count_);
        finished = search_from(top, choice);
      }
      if (!finished) {
        rest();
      }
      pass_limit_ = UINT64_MAX;
      if (out_of_budget()) {
        return false;
      }
    }
    return search_from(top, choice);
  }

  // The satisfied set search's best set, as an evaluation under the choice
  // its units make, grown as far as the bounds allow.
  ItemChoice search_sets(std::uint64_t share) {
    const ItemChoice everything = unbounded_choice(bounds_);
    const UsableItems usable = usable_items(shape_, bounds_, everything, work_);
    UnitAssignment assignment(instance_, shape_, bounds_, everything, usable, share_);
    // The part's own tiers, numbered in order.
    std::vector<std::size_t> tier_of_node(shape_.nodes.size(), 0);
    std::vector<std::size_t> tiers;
    for (LocalIndex v = 0; v < shape_.nodes.size(); ++v) {
      tier_of_node[v] = tier_of_requirement_[instance_.nodes[shape_.nodes[v]].requirement];
      tiers.push_back(tier_of_node[v]);
    }
    std::sort(tiers.begin(), tiers.end());
    tiers.erase(std::unique(tiers.begin(), tiers.end()), tiers.end());
    for (std::size_t& tier : tier_of_node) {
      tier = static_cast<std::size_t>(std::lower_bound(tiers.begin(), tiers.end(), tier) -
                                      tiers.begin());
    }
    work_ += 2 * shape_.nodes.size() + assignment.work();
    const std::uint64_t built = assignment.work();
    const SatisfiedSet found =
        search_satisfied_set(assignment, shape_, tier_of_node, tiers.size(), built + share);
    work_ += assignment.work() - built;
    ItemChoice choice = found.used;
    std::vector<std::size_t> room = room_left(choice);
    fill_choice(choice, room);
    const std::vector<Decision> resting_decisions = decisions_;
    for (const LocalIndex v : shape_.decision_order) {
      decisions_[v] = found.satisfied[v] ? Decision::Satisfied : Decision::Unsatisfied;
    }
    auto flow = solve(choice);
    if (!flow) {
      throw InternalFault("audit: a satisfied set that holds has no flow");
    }
    consider(outcome_of(std::move(*flow), choice));
    decisions_ = resting_decisions;
    return choice;
  }

  // What the bounds kept by choosing leave beside a choice.
  std::vector<std::size_t> room_left(const ItemChoice& chosen) const {
    std::vector<std::size_t> room;
    for (const ItemBound& bound : bounds_.chosen) {
      room.push_back(bound.cap);
    }
    for (std::size_t a = 0; a < chosen.size(); ++a) {
      for (const std::size_t c : bounds_.atoms[a].bounds) {
        room[c] -= std::min<std::size_t>(room[c], chosen[a]);
      }
    }
    return room;
  }

  std::size_t fits(std::size_t atom, const ItemChoice& chosen,
                   const std::vector<std::size_t>& room) const {
    std::size_t fit = bounds_.atoms[atom].items.size() - chosen[atom];
    for (const std::size_t c : bounds_.atoms[atom].bounds) {
      fit = std::min(fit, room[c]);
    }
    return fit;
  }

  // Each atom in the guided order given as many more as the room leaves, so
  // that the choice is maximal.
  void fill_choice(ItemChoice& chosen, std::vector<std::size_t>& room) const {
    for (const std::size_t a : atom_order_) {
      const std::size_t more = fits(a, chosen, room);
      chosen[a] += static_cast<std::uint32_t>(more);
      for (const std::size_t c : bounds_.atoms[a].bounds) {
        room[c] -= more;
      }
    }
  }

  bool search_from(const Frame& top, const ItemChoice& choice) {
    const std::size_t total = shape_.decision_order.size();
    std::vector<Frame> stack{top};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.position == total || frame.stage == 2 || !worth_exploring(frame)) {
        if (frame.position < total) {
          decisions_[shape_.decision_order[frame.position]] = resting(frame.position);
        }
        stack.pop_back();
        continue;
      }
      const std::size_t position = frame.position;
      Decision& decision = decisions_[shape_.decision_order[position]];
      if (frame.stage == 0) {
        frame.stage = 1;
        if (!possible_[position]) {
          continue;
        }
        if (out_of_budget()) {
          return false;
        }
        decision = Decision::Satisfied;
        auto flow = solve(choice);
        if (!flow) {
          decision = resting(position);
          continue;
        }
        const Frame below = frame_below(position, *flow);
        consider(outcome_of(std::move(*flow), choice));
        stack.push_back(below);
        continue;
      }
      frame.stage = 2;
      decision = Decision::Unsatisfied;
      if (!possible_[position]) {
        // Already decided so: the same flow.
        stack.push_back({position + 1, frame.progress, frame.group_progress, frame.extra});
        continue;
      }
      if (out_of_budget()) {
        return false;
      }
      auto flow = solve(choice);
      if (!flow) {
        continue;
      }
      const Frame below = frame_below(position, *flow);
      consider(outcome_of(std::move(*flow), choice));
      stack.push_back(below);
    }
    return true;
  }

  // The answer's own assignment: the flow with exactly the best satisfied
  // set decided, under the item choice it was found with.
  void settle() {
    const PartOutcome& found = *best_;
    for (std::size_t k = 0; k < found.satisfied.size(); ++k) {
      decisions_[shape_.decision_order[k]] =
          found.satisfied[k] ? Decision::Satisfied : Decision::Unsatisfied;
    }
    auto flow = solve(found.choice);
    if (!flow) {
      throw InternalFault("audit: the best satisfied set has no flow");
    }
    PartOutcome settled = outcome_of(std::move(*flow), found.choice);
    if (settled.value < found.value) {
      throw InternalFault("audit: the best satisfied set lost value when solved again");
    }
    best_ = std::move(settled);
  }

  const AuditInstance& instance_;
  bool share_;
  const std::vector<std::size_t>& tier_of_requirement_;
  std::size_t tier_count_;
  std::uint64_t work_budget_;
  std::uint64_t& work_;
  PartShape shape_;
  PartBounds bounds_;
  std::vector<Decision> decisions_;  // per node of the part
  FlowNetwork network_;
  std::optional<UsableItems> usable_;  // what usable_choice_ leaves usable
  ItemChoice usable_choice_;
  std::vector<bool> possible_;             // per decision position
  std::size_t compared_tiers_ = SIZE_MAX;  // how much of the value a search pass compares
  std::uint64_t pass_limit_ = UINT64_MAX;  // where the pass under way stops
  std::vector<std::size_t> roots_by_tier_and_lower_;  // decision positions of the roots
  std::vector<std::size_t> group_lowers_;  // per root's position: its groups' lowers summed
  std::optional<PartOutcome> best_;
  bool searched_sets_ = false;
  std::vector<std::size_t> atom_order_;  // atoms in the order choices grow them  // the satisfied
                                         // set search has run on this part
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
    const PartShape& shape = search.shape();
    for (const auto& [node, item] : search.best().units) {
      evaluation.own_units[shape.nodes[node]].push_back(shape.items[item]);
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
