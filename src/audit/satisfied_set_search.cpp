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

  std::vector<bool> run() {
    for (const LocalIndex r : roots_) {
      if (spent()) {
        break;
      }
      put(r);
    }
    improve();
    keep_best();
    const std::size_t patience = std::max<std::size_t>(64, 4 * roots_.size());
    std::size_t without_gain = 0;
    while (!spent() && without_gain < patience && !all_in()) {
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
    }
    std::vector<bool> satisfied(shape_.nodes.size(), false);
    for (const auto& [v, own] : best_) {
      satisfied[v] = true;
    }
    return satisfied;
  }

 private:
  bool spent() const { return assignment_.work() >= work_limit_; }
  std::size_t tier(LocalIndex root) const { return tier_of_node_[root]; }
  bool open(LocalIndex root) const { return !assignment_.in_set(root) && !dead_[root]; }
  bool all_in() const {
    return std::none_of(roots_.begin(), roots_.end(), [&](LocalIndex r) { return open(r); });
  }

  bool put(LocalIndex root) {
    if (!assignment_.satisfy(root)) {
      return false;
    }
    ++value_[tier(root)];
    return true;
  }
  UnitAssignment::Held take_out(LocalIndex root) {
    UnitAssignment::Held held = assignment_.held(root);
    assignment_.release(root);
    --value_[tier(root)];
    return held;
  }
  void put_back(LocalIndex root, const UnitAssignment::Held& held) {
    assignment_.restore(held);
    ++value_[tier(root)];
  }

  // Lower priorities first, then the later in decision order.
  void order_for_removal(std::vector<LocalIndex>& trees) const {
    zavuro::stable_sort(trees.begin(), trees.end(), [&](LocalIndex a, LocalIndex b) {
      return std::pair(tier(a), shape_.position[a]) > std::pair(tier(b), shape_.position[b]);
    });
  }

  void improve() {
    bool grew = true;
    while (grew && !spent()) {
      grew = false;
      for (const LocalIndex r : roots_) {
        if (spent()) {
          break;
        }
        if (open(r) && (put(r) || swap_in(r))) {
          grew = true;
        }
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
      const std::vector<std::size_t> before = value_;
      const UnitAssignment::Held held = take_out(rival);
      if (!put(root)) {
        put_back(rival, held);
        continue;
      }
      if (put(rival)) {
        return true;
      }
      std::vector<LocalIndex> added;
      for (const LocalIndex other : assignment_.neighbours(rival, false)) {
        if (other != rival && open(other) && put(other)) {
          added.push_back(other);
        }
      }
      if (value_ > before) {
        return true;
      }
      for (auto it = added.rbegin(); it != added.rend(); ++it) {
        take_out(*it);
      }
      take_out(root);
      put_back(rival, held);
    }
    return false;
  }

  // Forces in a tree left out, the better of two drawn, taking its rivals
  // out until it fits and then letting back in whichever of them fit.
  void kick() {
    std::vector<LocalIndex> left_out;
    for (const LocalIndex r : roots_) {
      if (open(r)) {
        left_out.push_back(r);
      }
    }
    if (left_out.empty()) {
      return;
    }
    LocalIndex root = left_out[shuffle_.below(left_out.size())];
    const LocalIndex other = left_out[shuffle_.below(left_out.size())];
    if (std::pair(tier(other), shape_.position[other]) <
        std::pair(tier(root), shape_.position[root])) {
      root = other;
    }
    std::vector<LocalIndex> rivals = assignment_.neighbours(root, true);
    order_for_removal(rivals);
    std::vector<std::pair<LocalIndex, UnitAssignment::Held>> removed;
    bool in = false;
    for (const LocalIndex rival : rivals) {
      removed.emplace_back(rival, take_out(rival));
      if (put(root)) {
        in = true;
        break;
      }
    }
    if (!in) {
      // Not even with every rival out: it cannot come in.
      dead_[root] = true;
      for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        put_back(it->first, it->second);
      }
      return;
    }
    for (const auto& [rival, held] : removed) {
      put(rival);
    }
  }

  void keep_best() {
    best_.clear();
    for (const LocalIndex r : roots_) {
      if (assignment_.in_set(r)) {
        const UnitAssignment::Held held = assignment_.held(r);
        best_.insert(best_.end(), held.begin(), held.end());
      }
    }
    best_value_ = value_;
  }

  void back_to_best() {
    for (const LocalIndex r : roots_) {
      if (assignment_.in_set(r)) {
        take_out(r);
      }
    }
    assignment_.restore(best_);
    value_ = best_value_;
  }

  UnitAssignment& assignment_;
  const PartShape& shape_;
  const std::vector<std::size_t>& tier_of_node_;
  std::uint64_t work_limit_;
  std::vector<LocalIndex> roots_;  // in decision order
  std::vector<std::size_t> value_;
  std::vector<bool> dead_;  // per node: a root that cannot come in
  UnitAssignment::Held best_;
  std::vector<std::size_t> best_value_;
  Shuffle shuffle_;
};

}  // namespace

std::vector<bool> search_satisfied_set(UnitAssignment& assignment, const PartShape& shape,
                                       const std::vector<std::size_t>& tier_of_node,
                                       std::size_t tier_count, std::uint64_t work_limit) {
  return SetSearch(assignment, shape, tier_of_node, tier_count, work_limit).run();
}

}  // namespace zavuro::audit
