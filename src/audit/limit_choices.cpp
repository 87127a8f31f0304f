/*
 * Splits a part's LIMITs into a nested family and a rest, then enumerates the item sets the rest
 * allow. arrange_limits gathers the part's items and, in exclusive mode, narrows each LIMIT to
 * them before sorting it into either group. for_each_item_choice takes that result and backtracks
 * over the items the second group holds. Its flags and the room left per LIMIT change together,
 * and both functions lean on ascending item lists.
 */
#include "audit/limit_choices.hpp"

#include <algorithm>
#include <iterator>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

enum class SetRelation { Disjoint, Inside, Contains, Crossing };

// Both lists must be ascending, as set_intersection needs. Test order matters: an empty list
// counts as Disjoint, and equal lists as Inside. With a = {2, 5} and b = {2, 5, 9}, two items are
// common, the size of a, so a is Inside b.
SetRelation relation(const std::vector<ItemId>& a, const std::vector<ItemId>& b) {
  std::vector<ItemId> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  if (common.empty()) {
    return SetRelation::Disjoint;
  }
  if (common.size() == a.size()) {
    return SetRelation::Inside;
  }
  if (common.size() == b.size()) {
    return SetRelation::Contains;
  }
  return SetRelation::Crossing;
}

}  // namespace

PartLimits arrange_limits(const AuditInstance& instance, const AuditPart& part, bool share) {
  PartLimits arranged;
  for (const NodeId v : part.nodes) {
    const auto& candidates = instance.nodes[v].candidates;
    arranged.part_items.insert(arranged.part_items.end(), candidates.begin(), candidates.end());
  }
  std::sort(arranged.part_items.begin(), arranged.part_items.end());
  arranged.part_items.erase(std::unique(arranged.part_items.begin(), arranged.part_items.end()),
                            arranged.part_items.end());
  if (share) {
    arranged.chosen = part.limits;
    return arranged;
  }
  struct Candidate {
    std::size_t limit;
    std::vector<ItemId> items;
  };
  std::vector<Candidate> candidates;
  for (const std::size_t l : part.limits) {
    Candidate candidate{l, {}};
    const auto& matching = instance.limits[l].matching;
    // Narrowing comes before comparing, so LIMITs that cross only outside the part still nest
    // here. One left with no items is disjoint from the others and gets no enclosing LIMIT.
    std::set_intersection(matching.begin(), matching.end(), arranged.part_items.begin(),
                          arranged.part_items.end(), std::back_inserter(candidate.items));
    candidates.push_back(std::move(candidate));
  }
  // Larger sets first, so that a set comes after every set enclosing it.
  zavuro::stable_sort(candidates.begin(), candidates.end(),
                      [](const auto& a, const auto& b) { return a.items.size() > b.items.size(); });
  for (Candidate& candidate : candidates) {
    std::int32_t enclosing = -1;
    bool laminar = true;
    for (std::size_t k = 0; k < arranged.laminar.size() && laminar; ++k) {
      switch (relation(candidate.items, arranged.laminar[k].items)) {
        case SetRelation::Inside:
          enclosing = static_cast<std::int32_t>(k);  // the last one is the smallest
          break;
        case SetRelation::Disjoint:
          break;
        case SetRelation::Contains:  // cannot happen: larger sets come first
        case SetRelation::Crossing:
          laminar = false;
          break;
      }
    }
    if (laminar) {
      arranged.laminar.push_back({candidate.limit, enclosing, std::move(candidate.items)});
    } else {
      arranged.chosen.push_back(candidate.limit);
    }
  }
  // The loop ran by set size; this puts the indices back in ascending order.
  std::sort(arranged.chosen.begin(), arranged.chosen.end());
  return arranged;
}

bool for_each_item_choice(const AuditInstance& instance, const PartLimits& limits,
                          const std::function<bool(const std::vector<bool>&)>& visit,
                          const std::function<bool()>& keep_going) {
  std::vector<bool> allowed(instance.item_count, true);
  if (limits.chosen.empty()) {
    return visit(allowed);
  }
  // The chosen LIMITs' part items, and for each the chosen LIMITs holding it.
  std::vector<ItemId> items;
  std::vector<std::vector<std::size_t>> holders;  // indices into limits.chosen
  {
    std::vector<std::vector<std::size_t>> by_item(instance.item_count);
    for (std::size_t c = 0; c < limits.chosen.size(); ++c) {
      for (const ItemId item : instance.limits[limits.chosen[c]].matching) {
        by_item[item].push_back(c);
      }
    }
    // Going through part_items drops matching items outside the part. Its entries are distinct, so
    // no holder list is moved from twice.
    for (const ItemId item : limits.part_items) {
      if (!by_item[item].empty()) {
        items.push_back(item);
        holders.push_back(std::move(by_item[item]));
      }
    }
  }
  std::vector<std::size_t> room;
  for (const std::size_t l : limits.chosen) {
    room.push_back(instance.limits[l].cap);
  }
  for (const ItemId item : items) {
    allowed[item] = false;
  }
  const auto fits = [&](std::size_t k) {
    return std::all_of(holders[k].begin(), holders[k].end(),
                       [&](std::size_t c) { return room[c] > 0; });
  };
  const auto take = [&](std::size_t k, bool taking) {
    allowed[items[k]] = taking;
    for (const std::size_t c : holders[k]) {
      // Adding the largest std::size_t wraps around to subtracting one: room 3 becomes 2. Taking
      // therefore needs fits(k) first, as room 0 would wrap to a huge value.
      room[c] += taking ? static_cast<std::size_t>(-1) : 1;
    }
  };
  // Backtracking, taking an item before leaving it out; a choice counts only
  // if no left-out item would still fit.
  enum class Tried : std::uint8_t { Nothing, Taken, LeftOut };
  std::vector<Tried> tried(items.size(), Tried::Nothing);
  std::size_t k = 0;
  while (true) {
    if (k == items.size()) {
      bool maximal = true;
      // With items x and y under one cap of 1, {x} and then {y} are visited. With both left out x
      // still fits, so that set only leads to keep_going.
      for (std::size_t j = 0; j < items.size() && maximal; ++j) {
        maximal = allowed[items[j]] || !fits(j);
      }
      if (maximal ? !visit(allowed) : !keep_going()) {
        return false;
      }
      // Reached when no part item is held by a chosen LIMIT: the one choice has been visited.
      if (k == 0) {
        return true;
      }
      --k;
      continue;
    }
    if (tried[k] == Tried::Nothing) {
      // Marked even if the item does not fit; control then falls into the next branch, where the
      // allowed flag tells whether there is anything to give back.
      tried[k] = Tried::Taken;
      if (fits(k)) {
        take(k, true);
        ++k;
        continue;
      }
    }
    if (tried[k] == Tried::Taken) {
      if (allowed[items[k]]) {
        take(k, false);
      }
      tried[k] = Tried::LeftOut;
      ++k;
      continue;
    }
    // Both ways are done, so the item starts afresh when an earlier one changes.
    tried[k] = Tried::Nothing;
    if (k == 0) {
      return true;
    }
    --k;
  }
}

}  // namespace zavuro::audit
