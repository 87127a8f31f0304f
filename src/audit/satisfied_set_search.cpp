#include "audit/satisfied_set_search.hpp"

#include <algorithm>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

// The same moves on every machine.
class Shuffle {
 public:
  std::size_t below(std::size_t n) {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>((z ^ (z >> 31)) % n);
  }

 private:
  std::uint64_t state_ = 0x5eed;
};

class SetSearch {
 public:
  SetSearch(UnitAssignment& assignment, const PartShape& shape,
            const std::vector<std::size_t>& tier_of_node, std::size_t tier_count,
            std::uint64_t work_limit)
      : assignment_(assignment),
        shape_(shape),
        tier_of_node_(tier_of_node),
        work_limit_(work_limit),
        value_(tier_count, 0),
        dead_(shape.nodes.size(), false) {
    for (const LocalIndex v : shape.decision_order) {
      if (shape.parent[v] == kNoLocal) {
        roots_.push_back(v);
      }
    }
  }

  // Tier by tier, highest first: each phase brings in only the trees of
  // the tiers so far, so that those of lower priority hold nothing the
  // higher ones could use until the higher ones are settled.
  SatisfiedSet run() {
    const std::uint64_t end = work_limit_;
    const std::uint64_t start = std::min(assignment_.work(), end);
    const std::uint64_t phases_end = start + (end - start) / 16 * 15;
    for (phase_ = 0; phase_ < value_.size(); ++phase_) {
      const std::uint64_t now = std::min(assignment_.work(), phases_end);
      work_limit_ = now + (phases_end - now) / (value_.size() - phase_);
      run_phase();
    }
    work_limit_ = end;
    SatisfiedSet found{std::vector<bool>(shape_.nodes.size(), false), best_choice_};
    for (const auto& [root, held] : best_) {
      for (const auto& [v, own] : held) {
        found.satisfied[v] = true;
      }
    }
    // Then, on the best set, the groups of the trees left out, each on its
    // own where it fits, so that a requirement left out comes as close as it
    // can.
    back_to_best();
    if (value_ != best_value_) {
      return found;
    }
    for (const LocalIndex r : roots_) {
      if (assignment_.in_set(r)) {
        continue;
      }
      for (const LocalIndex group : assignment_.groups(r)) {
        if (spent()) {
          break;
        }
        const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
        if (!assignment_.satisfy_within_bounds(group)) {
          assignment_.rollback(checkpoint);
        }
        assignment_.commit();
      }
    }
    assignment_.count_work(shape_.nodes.size());
    for (LocalIndex v = 0; v < shape_.nodes.size(); ++v) {
      found.satisfied[v] = assignment_.in_set(v);
    }
    found.used = assignment_.used_choice();
    return found;
  }

 private:
  void run_phase() {
    for (const LocalIndex r : roots_) {
      if (spent()) {
        break;
      }
      if (open(r)) {
        put(r);
      }
      assignment_.commit();
    }
    improve();
    if (best_value_.empty() || value_ > best_value_) {
      keep_best();
    }
    const std::size_t patience = std::max<std::size_t>(16, 4 * roots_.size());
    std::size_t without_gain = 0;
    while (!spent() && without_gain < patience && !all_in()) {
      assignment_.count_work(value_.size());
      kick();
      improve();
      if (value_ > best_value_) {
        keep_best();
        without_gain = 0;
        continue;
      }
      ++without_gain;
      if (value_ < best_value_ && shuffle_.below(4) == 0) {
        back_to_best();
      }
      assignment_.commit();
    }
  }

  bool spent() const { return assignment_.work() >= work_limit_; }
  std::size_t tier(LocalIndex root) const { return tier_of_node_[root]; }
  bool open(LocalIndex root) const {
    return tier(root) <= phase_ && !assignment_.in_set(root) && !dead_[root];
  }
  bool all_in() const {
    assignment_.count_work(roots_.size());
    return std::none_of(roots_.begin(), roots_.end(), [&](LocalIndex r) { return open(r); });
  }

  bool put(LocalIndex root) {
    const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
    if (!assignment_.satisfy_within_bounds(root)) {
      // Exactly as before, flow included, so that a sequence of moves
      // replays the same.
      assignment_.rollback(checkpoint);
      return false;
    }
    ++value_[tier(root)];
    return true;
  }
  void take_out(LocalIndex root) {
    assignment_.release(root);
    --value_[tier(root)];
  }
  void undo(UnitAssignment::Checkpoint checkpoint, const std::vector<std::size_t>& value) {
    assignment_.rollback(checkpoint);
    value_ = value;
  }

  // Lower priorities first, then the later in decision order.
  void order_for_removal(std::vector<LocalIndex>& trees) const {
    assignment_.count_work(trees.size());
    zavuro::stable_sort(trees.begin(), trees.end(), [&](LocalIndex a, LocalIndex b) {
      return std::pair(tier(a), shape_.position[a]) > std::pair(tier(b), shape_.position[b]);
    });
  }

  void improve() {
    bool grew = true;
    while (grew && !spent()) {
      grew = false;
      assignment_.count_work(roots_.size());
      for (const LocalIndex r : roots_) {
        if (spent()) {
          break;
        }
        if (open(r) && (put(r) || swap_in(r))) {
          grew = true;
        }
        assignment_.commit();
      }
    }
  }

  // A tree holding what `root` could use goes out so that `root` comes in;
  // kept when that brings more: the rival back in some other way, others
  // that fit now, or `root` above it in priority.
  bool swap_in(LocalIndex root) {
    std::vector<LocalIndex> rivals = assignment_.neighbours(root, true);
    order_for_removal(rivals);
    for (const LocalIndex rival : rivals) {
      if (spent()) {
        return false;
      }
      assignment_.count_work(value_.size());
      const std::vector<std::size_t> before = value_;
      const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
      take_out(rival);
      if (!put(root)) {
        undo(checkpoint, before);
        continue;
      }
      if (put(rival) || displace_for(rival, root)) {
        return true;
      }
      for (const LocalIndex other : assignment_.neighbours(rival, false)) {
        if (spent()) {
          break;
        }
        if (other != rival && open(other)) {
          put(other);
        }
      }
      if (value_ > before) {
        return true;
      }
      if (value_ == before && shuffle_.below(2) == 0) {
        return false;
      }
      undo(checkpoint, before);
    }
    return false;
  }

  // `tree`, just put out for `keep`, back in by putting out one of its own
  // rivals (not `keep`) that then comes back in some other way: one more
  // link of a chain of trees moving over.
  bool displace_for(LocalIndex tree, LocalIndex keep) {
    std::vector<LocalIndex> rivals = assignment_.neighbours(tree, true);
    order_for_removal(rivals);
    for (const LocalIndex rival : rivals) {
      if (spent()) {
        return false;
      }
      if (rival == keep) {
        continue;
      }
      assignment_.count_work(value_.size());
      const std::vector<std::size_t> before = value_;
      const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
      take_out(rival);
      if (put(tree) && put(rival)) {
        return true;
      }
      undo(checkpoint, before);
    }
    return false;
  }

  // A tree left out, the higher in priority of two drawn; kNoLocal when
  // none is.
  LocalIndex drawn() {
    assignment_.count_work(roots_.size());
    std::vector<LocalIndex> left_out;
    for (const LocalIndex r : roots_) {
      if (open(r)) {
        left_out.push_back(r);
      }
    }
    if (left_out.empty()) {
      return kNoLocal;
    }
    LocalIndex root = left_out[shuffle_.below(left_out.size())];
    const LocalIndex other = left_out[shuffle_.below(left_out.size())];
    if (std::pair(tier(other), shape_.position[other]) <
        std::pair(tier(root), shape_.position[root])) {
      root = other;
    }
    return root;
  }

  void kick() {
    const LocalIndex root = drawn();
    if (root == kNoLocal) {
      return;
    }
    std::vector<LocalIndex> rivals = assignment_.neighbours(root, true);
    order_for_removal(rivals);
    const std::vector<std::size_t> before = value_;
    const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
    std::vector<LocalIndex> removed;
    bool in = false;
    for (const LocalIndex rival : rivals) {
      if (spent()) {
        undo(checkpoint, before);
        return;
      }
      take_out(rival);
      removed.push_back(rival);
      if (put(root)) {
        in = true;
        break;
      }
    }
    if (!in) {
      // Not even with every rival out: it cannot come in.
      dead_[root] = true;
      undo(checkpoint, before);
      return;
    }
    for (const LocalIndex rival : removed) {
      put(rival);
    }
    assignment_.commit();
  }

  void keep_best() {
    assignment_.count_work(shape_.nodes.size());
    best_.clear();
    for (const LocalIndex r : roots_) {
      if (assignment_.in_set(r)) {
        best_.emplace_back(r, assignment_.held(r));
      }
    }
    best_value_ = value_;
    best_choice_ = assignment_.used_choice();
  }

  // Each tree of the best set back in as it was held, where the bounds
  // kept by choosing still allow it.
  void back_to_best() {
    assignment_.count_work(roots_.size());
    for (const LocalIndex r : roots_) {
      if (assignment_.in_set(r)) {
        take_out(r);
      }
    }
    for (const auto& [root, held] : best_) {
      const UnitAssignment::Checkpoint checkpoint = assignment_.checkpoint();
      if (assignment_.restore(held) && assignment_.within_chosen_bounds()) {
        ++value_[tier(root)];
      } else {
        assignment_.rollback(checkpoint);
      }
    }
    assignment_.commit();
  }

  UnitAssignment& assignment_;
  const PartShape& shape_;
  const std::vector<std::size_t>& tier_of_node_;
  std::uint64_t work_limit_;
  std::vector<LocalIndex> roots_;  // in decision order
  std::vector<std::size_t> value_;
  std::vector<bool> dead_;  // per node: a root that cannot come in
  std::vector<std::pair<LocalIndex, UnitAssignment::Held>> best_;
  std::vector<std::size_t> best_value_;
  ItemChoice best_choice_;
  Shuffle shuffle_;
  std::size_t phase_ = 0;  // the lowest priority tier brought in so far
};

}  // namespace

SatisfiedSet search_satisfied_set(UnitAssignment& assignment, const PartShape& shape,
                                  const std::vector<std::size_t>& tier_of_node,
                                  std::size_t tier_count, std::uint64_t work_limit) {
  return SetSearch(assignment, shape, tier_of_node, tier_count, work_limit).run();
}

}  // namespace zavuro::audit
