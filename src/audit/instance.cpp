/*
 * Turns a requirement document and a student record into the flat arrays of an audit instance.
 * build_instance takes the requirements in document order: a LIMIT becomes one rule with its cap
 * and matching items, any other a tree that add_select_nodes appends to the shared node list. Both
 * use one ItemMatcher, which collects items until take_gathered hands them over, so each set has
 * to be taken before the next is begun.
 */
#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "audit/audit.hpp"
#include "audit/item_matching.hpp"
#include "audit/quantity_bounds.hpp"

namespace zavuro::audit {

namespace {

// A LIMIT and a cap read their nested queries for their leaves only.
std::vector<ItemId> leaves_matching(const QORQuery& query, ItemMatcher& matcher) {
  for_each_leaf(query, [&](const Selector& leaf) { matcher.add_leaf(leaf); });
  return matcher.take_gathered();
}

// The nodes of one requirement, pre-order, without recursion: nesting may be
// as deep as the builders allow. A nested query with lower 0 is a cap of its
// parent, any other a group.
void add_select_nodes(const QORQuery& top, std::size_t requirement, ItemMatcher& matcher,
                      std::vector<SelectNode>& nodes) {
  struct Pending {
    const QORQuery* query;
    NodeId parent;
    std::size_t selector_index;
  };
  std::vector<Pending> pending{{&top, kNoNode, 0}};
  while (!pending.empty()) {
    const Pending current = pending.back();
    pending.pop_back();
    // The id is the place this node will take, so nothing else may be appended to the list before
    // the push_back below.
    const NodeId id = static_cast<NodeId>(nodes.size());
    SelectNode node;
    node.requirement = requirement;
    node.parent = current.parent;
    node.selector_index = current.selector_index;
    std::tie(node.lower, node.upper) = lower_and_upper(current.query->quantity);
    const std::vector<Selector>& selectors = current.query->selector;
    for (std::size_t k = 0; k < selectors.size(); ++k) {
      const auto* nested = std::get_if<QORQuery>(&selectors[k].value);
      // A nested quantity of 0 to 2 becomes a cap of 2 here, while 1 to 2 is left for the last
      // loop, which queues it as a group.
      if (nested != nullptr && lower_and_upper(nested->quantity).first == 0) {
        CapRule cap;
        cap.selector_index = k;
        cap.cap = lower_and_upper(nested->quantity).second;
        cap.matching = leaves_matching(*nested, matcher);
        node.caps.push_back(std::move(cap));
      }
    }
    // The caps are gathered first: the matcher gathers one set at a time.
    for (const Selector& selector : selectors) {
      if (!std::holds_alternative<QORQuery>(selector.value)) {
        matcher.add_leaf(selector);
      }
    }
    // Items under a cap can still count for this node, so they join its candidates.
    for (const CapRule& cap : node.caps) {
      matcher.add_items(cap.matching);
    }
    node.candidates = matcher.take_gathered();
    nodes.push_back(std::move(node));
    if (current.parent != kNoNode) {
      nodes[current.parent].children.push_back(id);
    }
    // Pushed last to first because the stack pops the newest: groups at selectors 1 and 3 are
    // pushed as 3, 1 and visited as 1, 3, which gives pre-order and keeps children in selector
    // order.
    for (std::size_t k = selectors.size(); k-- > 0;) {
      const auto* nested = std::get_if<QORQuery>(&selectors[k].value);
      if (nested != nullptr && lower_and_upper(nested->quantity).first > 0) {
        pending.push_back({nested, id, k});
      }
    }
  }
}

}  // namespace

AuditInstance build_instance(const QORQueryFile& document, const StudentRecord& record) {
  ItemMatcher matcher(record, document);
  AuditInstance instance;
  instance.course_count = record.courses.size();
  instance.item_count = record.courses.size() + record.placements.size();
  // Only courses can be marked in progress: with 3 courses and 2 placements, flags 3 and 4 stay
  // false.
  instance.item_in_progress.assign(instance.item_count, false);
  for (std::size_t i = 0; i < record.courses.size(); ++i) {
    instance.item_in_progress[i] = record.courses[i].in_progress;
  }
  for (std::size_t r = 0; r < document.requirements.size(); ++r) {
    const QORRequirement& requirement = document.requirements[r];
    instance.requirement_priority.push_back(requirement.priority);
    if (requirement.query.type == QueryType::Limit) {
      LimitRule limit;
      limit.requirement = r;
      limit.cap = lower_and_upper(requirement.query.quantity).second;
      limit.matching = leaves_matching(requirement.query, matcher);
      // Each requirement adds one entry to both lists, so they stay indexed by requirement.
      // kNoNode marks a LIMIT here and SIZE_MAX a SELECT below.
      instance.requirement_root.push_back(kNoNode);
      instance.requirement_limit.push_back(instance.limits.size());
      instance.limits.push_back(std::move(limit));
    } else {
      instance.requirement_root.push_back(static_cast<NodeId>(instance.nodes.size()));
      instance.requirement_limit.push_back(SIZE_MAX);
      add_select_nodes(requirement.query, r, matcher, instance.nodes);
    }
  }
  return instance;
}

}  // namespace zavuro::audit
