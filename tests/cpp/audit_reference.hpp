#pragma once

// The audit's definition written out plainly, to judge the solver and the
// evaluator by: the nodes, caps and LIMITs read from the document itself,
// a checker of every rule, the value, and every evaluation of a small
// instance. It shares with the core only the matching of one leaf selector.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "audit/audit.hpp"
#include "base/stable_sort.hpp"

namespace zavuro::testing::reference {

// Bit i: item i. Reference instances stay small.
using ItemSet = std::uint64_t;
inline constexpr std::size_t kNone = SIZE_MAX;

struct Cap {
  std::size_t selector_index = 0;
  std::uint16_t cap = 0;
  ItemSet matching = 0;      // every leaf at any depth inside it
  bool holds_query = false;  // a nested query inside it, read for its leaves
};

struct Node {
  std::size_t requirement = 0;
  std::size_t parent = kNone;
  std::size_t selector_index = 0;
  std::uint16_t lower = 0;
  std::uint16_t upper = 0;
  ItemSet direct = 0;      // items matching a leaf directly in its sequence
  ItemSet candidates = 0;  // direct ones and those of its caps
  std::vector<Cap> caps;
  std::vector<std::size_t> groups;
};

struct Limit {
  std::size_t requirement = 0;
  std::uint16_t cap = 0;
  ItemSet matching = 0;
};

struct Model {
  std::size_t items = 0;
  std::vector<Node> nodes;  // pre-order, requirement after requirement
  std::vector<Limit> limits;
  std::vector<std::size_t> root;  // per requirement: its node, kNone for a LIMIT
  std::vector<std::uint16_t> priority;
  // Roots by priority descending, then document order, each followed by its
  // groups in pre-order.
  std::vector<std::size_t> decision_order;
};

inline std::pair<std::uint16_t, std::uint16_t> bounds(const Quantity& quantity) {
  if (const auto* single = std::get_if<Single>(&quantity.value)) {
    return {single->value, single->value};
  }
  const auto& many = std::get<Many>(quantity.value);
  return {many.from, many.to};
}

// The items one leaf selector matches, as the core's matching says.
inline ItemSet leaf_items(const Selector& leaf, const audit::StudentRecord& record) {
  QORQueryFile alone;
  QORRequirement requirement;
  requirement.query.quantity.value = Single{1};
  requirement.query.selector.push_back(leaf);
  alone.requirements.push_back(std::move(requirement));
  ItemSet items = 0;
  const audit::AuditInstance instance = audit::build_instance(alone, record);
  for (const audit::ItemId item : instance.nodes.at(0).candidates) {
    items |= ItemSet{1} << item;
  }
  return items;
}

class ModelReader {
 public:
  explicit ModelReader(const audit::StudentRecord& record) : record_(record) {}

  Model read(const QORQueryFile& document) {
    model_.items = record_.courses.size() + record_.placements.size();
    if (model_.items > 64) {
      throw std::invalid_argument("a reference instance holds at most 64 items");
    }
    for (std::size_t r = 0; r < document.requirements.size(); ++r) {
      const QORQuery& query = document.requirements[r].query;
      model_.priority.push_back(document.requirements[r].priority);
      if (query.type == QueryType::Limit) {
        model_.root.push_back(kNone);
        model_.limits.push_back({r, bounds(query.quantity).second, all_leaves(query)});
      } else {
        model_.root.push_back(model_.nodes.size());
        add_node(query, r, kNone, 0);
      }
    }
    std::vector<std::size_t> requirements;
    for (std::size_t r = 0; r < model_.root.size(); ++r) {
      if (model_.root[r] != kNone) {
        requirements.push_back(r);
      }
    }
    zavuro::stable_sort(
        requirements.begin(), requirements.end(),
        [&](std::size_t a, std::size_t b) { return model_.priority[a] > model_.priority[b]; });
    for (const std::size_t r : requirements) {
      for (std::size_t v = model_.root[r];
           v < model_.nodes.size() && model_.nodes[v].requirement == r; ++v) {
        model_.decision_order.push_back(v);
      }
    }
    return std::move(model_);
  }

 private:
  ItemSet all_leaves(const QORQuery& query) const {
    ItemSet items = 0;
    for (const Selector& selector : query.selector) {
      const auto* nested = std::get_if<QORQuery>(&selector.value);
      items |= nested != nullptr ? all_leaves(*nested) : leaf_items(selector, record_);
    }
    return items;
  }

  void add_node(const QORQuery& query, std::size_t requirement, std::size_t parent,
                std::size_t selector_index) {
    const std::size_t id = model_.nodes.size();
    Node node;
    node.requirement = requirement;
    node.parent = parent;
    node.selector_index = selector_index;
    std::tie(node.lower, node.upper) = bounds(query.quantity);
    std::vector<std::pair<std::size_t, const QORQuery*>> groups;
    for (std::size_t k = 0; k < query.selector.size(); ++k) {
      const auto* nested = std::get_if<QORQuery>(&query.selector[k].value);
      if (nested == nullptr) {
        node.direct |= leaf_items(query.selector[k], record_);
      } else if (bounds(nested->quantity).first == 0) {
        const bool holds_query = std::any_of(
            nested->selector.begin(), nested->selector.end(),
            [](const Selector& inner) { return std::holds_alternative<QORQuery>(inner.value); });
        node.caps.push_back({k, bounds(nested->quantity).second, all_leaves(*nested), holds_query});
      } else {
        groups.emplace_back(k, nested);
      }
    }
    node.candidates = node.direct;
    for (const Cap& cap : node.caps) {
      node.candidates |= cap.matching;
    }
    model_.nodes.push_back(std::move(node));
    if (parent != kNone) {
      model_.nodes[parent].groups.push_back(id);
    }
    for (const auto& [k, group] : groups) {
      add_node(*group, requirement, id, k);
    }
  }

  const audit::StudentRecord& record_;
  Model model_;
};

inline Model read_model(const QORQueryFile& document, const audit::StudentRecord& record) {
  return ModelReader(record).read(document);
}

inline std::size_t size_of(ItemSet items) {
  return static_cast<std::size_t>(std::popcount(items));
}

// What follows from the own units, whether or not they break a rule.
struct Tally {
  std::vector<std::size_t> count;       // per node: own units + satisfied groups in it
  std::vector<bool> satisfied;          // per node
  std::vector<std::size_t> limit_used;  // per LIMIT: distinct own units anywhere matching it
};

inline void tally(const Model& model, const std::vector<ItemSet>& own, Tally& out) {
  const std::size_t n = model.nodes.size();
  out.count.assign(n, 0);
  out.satisfied.assign(n, false);
  for (std::size_t v = n; v-- > 0;) {
    std::size_t count = size_of(own[v]);
    for (const std::size_t group : model.nodes[v].groups) {
      count += out.satisfied[group] ? 1 : 0;
    }
    out.count[v] = count;
    out.satisfied[v] = count >= model.nodes[v].lower;
  }
  ItemSet used = 0;
  for (const ItemSet units : own) {
    used |= units;
  }
  out.limit_used.clear();
  for (const Limit& limit : model.limits) {
    out.limit_used.push_back(size_of(used & limit.matching));
  }
}

// The first rule an evaluation breaks, on its tally; nullptr when it breaks
// none.
inline const char* broken_rule(const Model& model, const std::vector<ItemSet>& own, bool share,
                               const Tally& tallied) {
  std::map<std::size_t, ItemSet> used_in_tree;
  for (std::size_t v = 0; v < model.nodes.size(); ++v) {
    const Node& node = model.nodes[v];
    if ((own[v] & ~node.candidates) != 0) {
      return "an own unit that is no candidate";
    }
    ItemSet& used = used_in_tree[share ? node.requirement : 0];
    if ((used & own[v]) != 0) {
      return share ? "an item twice in one tree" : "an item in two nodes";
    }
    used |= own[v];
    if (tallied.count[v] > node.upper) {
      return "a count over its upper";
    }
    for (const Cap& cap : node.caps) {
      if (size_of(own[v] & cap.matching) > cap.cap) {
        return "over a cap";
      }
    }
  }
  for (std::size_t l = 0; l < model.limits.size(); ++l) {
    if (tallied.limit_used[l] > model.limits[l].cap) {
      return "over a LIMIT";
    }
  }
  return nullptr;
}

inline audit::AuditValue value_of(const Model& model, const Tally& tallied) {
  audit::AuditValue value;
  std::map<std::uint16_t, std::size_t, std::greater<>> tiers;
  for (std::size_t r = 0; r < model.root.size(); ++r) {
    const std::size_t root = model.root[r];
    if (root == kNone) {
      continue;
    }
    tiers[model.priority[r]] += tallied.satisfied[root] ? 1 : 0;
    const std::size_t met = std::min<std::size_t>(tallied.count[root], model.nodes[root].lower);
    value.progress += met;
    value.extra += tallied.count[root] - met;
  }
  for (std::size_t v = 0; v < model.nodes.size(); ++v) {
    const Node& node = model.nodes[v];
    if (node.parent != kNone && !tallied.satisfied[model.root[node.requirement]]) {
      value.group_progress += std::min<std::size_t>(tallied.count[v], node.lower);
    }
  }
  value.satisfied_by_priority.assign(tiers.begin(), tiers.end());
  return value;
}

inline std::optional<audit::AuditValue> judge(const Model& model, const std::vector<ItemSet>& own,
                                              bool share) {
  Tally tallied;
  tally(model, own, tallied);
  if (broken_rule(model, own, share, tallied) != nullptr) {
    return std::nullopt;
  }
  return value_of(model, tallied);
}

inline std::vector<bool> in_decision_order(const Model& model, const std::vector<bool>& satisfied) {
  std::vector<bool> flags;
  for (const std::size_t v : model.decision_order) {
    flags.push_back(satisfied[v]);
  }
  return flags;
}

inline std::vector<ItemSet> own_sets(const std::vector<std::vector<audit::ItemId>>& own_units) {
  std::vector<ItemSet> own;
  for (const auto& units : own_units) {
    ItemSet items = 0;
    for (const audit::ItemId item : units) {
      if (item >= 64) {
        throw std::invalid_argument("a reference instance holds at most 64 items");
      }
      items |= ItemSet{1} << item;
    }
    own.push_back(items);
  }
  return own;
}

// An evaluation in the core's form, its counts those of the tally.
inline audit::Evaluation to_evaluation(const Model& model, const std::vector<ItemSet>& own) {
  audit::Evaluation evaluation;
  for (const ItemSet units : own) {
    std::vector<audit::ItemId>& items = evaluation.own_units.emplace_back();
    for (audit::ItemId item = 0; item < model.items; ++item) {
      if ((units >> item & 1) != 0) {
        items.push_back(item);
      }
    }
  }
  Tally tallied;
  tally(model, own, tallied);
  evaluation.count = tallied.count;
  evaluation.satisfied = tallied.satisfied;
  evaluation.limit_used = tallied.limit_used;
  return evaluation;
}

struct BruteForceBest {
  audit::AuditValue value;
  std::vector<bool> flags;       // in decision order: the first of the greatest value
  std::size_t flag_vectors = 0;  // distinct flag vectors of the greatest value
  std::size_t evaluations = 0;
  std::size_t valid = 0;
};

// The greatest value among the evaluations offered, and the first flag
// vector of that value: satisfied before unsatisfied, position by position.
class BestOf {
 public:
  BestOf(const Model& model, bool share) : model_(model), share_(share) {}

  void offer(const std::vector<ItemSet>& own) {
    ++best_.evaluations;
    tally(model_, own, tallied_);
    if (broken_rule(model_, own, share_, tallied_) != nullptr) {
      return;
    }
    ++best_.valid;
    const audit::AuditValue value = value_of(model_, tallied_);
    if (best_.valid == 1 || value > best_.value) {
      best_.value = value;
      flags_.clear();
    }
    if (value == best_.value) {
      flags_.insert(in_decision_order(model_, tallied_.satisfied));
    }
  }

  // nullopt when none was valid (never after all: no units at all is valid).
  std::optional<BruteForceBest> best() {
    if (best_.valid == 0) {
      return std::nullopt;
    }
    best_.flags = *flags_.rbegin();
    best_.flag_vectors = flags_.size();
    return best_;
  }

 private:
  const Model& model_;
  bool share_;
  Tally tallied_;
  BruteForceBest best_;
  std::set<std::vector<bool>> flags_;
};

// How many evaluations there are: every node any subset of its candidates.
inline std::size_t evaluation_count(const Model& model) {
  std::size_t bits = 0;
  for (const Node& node : model.nodes) {
    bits += size_of(node.candidates);
  }
  return bits >= 63 ? SIZE_MAX : std::size_t{1} << bits;
}

// Every evaluation, judged.
inline std::optional<BruteForceBest> brute_force(const Model& model, bool share) {
  const std::size_t n = model.nodes.size();
  std::vector<ItemSet> own(n, 0);
  BestOf best(model, share);
  while (true) {
    best.offer(own);
    // The next subset of the first node that has one, as an odometer.
    std::size_t v = 0;
    while (v < n) {
      own[v] = (own[v] - model.nodes[v].candidates) & model.nodes[v].candidates;
      if (own[v] != 0) {
        break;
      }
      ++v;
    }
    if (v == n) {
      return best.best();
    }
  }
}

// Per item (per item and tree when shared), the nodes it may be an own unit
// of: those that have it as a candidate.
struct ItemSlots {
  std::vector<std::size_t> item;
  std::vector<std::vector<std::size_t>> nodes;
};

inline ItemSlots item_slots(const Model& model, bool share) {
  ItemSlots slots;
  for (std::size_t item = 0; item < model.items; ++item) {
    std::map<std::size_t, std::vector<std::size_t>> by_tree;
    for (std::size_t v = 0; v < model.nodes.size(); ++v) {
      if ((model.nodes[v].candidates >> item & 1) != 0) {
        by_tree[share ? model.nodes[v].requirement : 0].push_back(v);
      }
    }
    for (auto& [tree, nodes] : by_tree) {
      slots.item.push_back(item);
      slots.nodes.push_back(std::move(nodes));
    }
  }
  return slots;
}

// How many ways there are of giving each item to at most one node (of each
// tree, when shared): fewer than every evaluation on larger instances.
inline std::size_t assignment_count(const Model& model, bool share) {
  std::size_t ways = 1;
  for (const auto& nodes : item_slots(model, share).nodes) {
    if (ways > SIZE_MAX / (nodes.size() + 1)) {
      return SIZE_MAX;
    }
    ways *= nodes.size() + 1;
  }
  return ways;
}

// Every evaluation that gives each item to at most one node (of each tree,
// when shared), judged: the others break a rule anyway.
inline std::optional<BruteForceBest> brute_force_by_item(const Model& model, bool share) {
  const ItemSlots slots = item_slots(model, share);
  std::vector<std::size_t> choice(slots.item.size(), 0);  // 0: no node, k: nodes[k - 1]
  BestOf best(model, share);
  std::vector<ItemSet> own(model.nodes.size());
  while (true) {
    std::fill(own.begin(), own.end(), 0);
    for (std::size_t s = 0; s < choice.size(); ++s) {
      if (choice[s] > 0) {
        own[slots.nodes[s][choice[s] - 1]] |= ItemSet{1} << slots.item[s];
      }
    }
    best.offer(own);
    std::size_t s = 0;
    while (s < choice.size() && choice[s] == slots.nodes[s].size()) {
      choice[s++] = 0;
    }
    if (s == choice.size()) {
      return best.best();
    }
    ++choice[s];
  }
}

}  // namespace zavuro::testing::reference
