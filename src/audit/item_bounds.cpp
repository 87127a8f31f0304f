#include "audit/item_bounds.hpp"

#include <algorithm>
#include <iterator>

#include "base/stable_sort.hpp"

namespace zavuro::audit {

namespace {

enum class SetRelation { Disjoint, Inside, Contains, Crossing };

SetRelation relation(const std::vector<LocalIndex>& a, const std::vector<LocalIndex>& b) {
  std::vector<LocalIndex> common;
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

// Bounds of one scope: a laminar family becomes capacities, the rest chosen.
void arrange_scope(std::vector<ItemBound> bounds, PartBounds& arranged) {
  // Larger sets first, so that a set comes after every set enclosing it.
  zavuro::stable_sort(bounds.begin(), bounds.end(),
                      [](const auto& a, const auto& b) { return a.items.size() > b.items.size(); });
  const std::size_t first = arranged.capacities.size();
  for (ItemBound& bound : bounds) {
    std::int32_t enclosing = -1;
    bool laminar = true;
    for (std::size_t k = first; k < arranged.capacities.size() && laminar; ++k) {
      switch (relation(bound.items, arranged.capacities[k].items)) {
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
    bound.enclosing = enclosing;
    if (laminar) {
      arranged.capacities.push_back(std::move(bound));
    } else {
      arranged.chosen.push_back(std::move(bound));
    }
  }
}

// LIMITs' elements first (kPartWide is the largest index), then by node,
// each by item.
bool element_before(const std::pair<LocalIndex, LocalIndex>& a,
                    const std::pair<LocalIndex, LocalIndex>& b) {
  const auto scope = [](LocalIndex s) { return s == kPartWide ? 0 : std::uint64_t{s} + 1; };
  return std::pair(scope(a.first), a.second) < std::pair(scope(b.first), b.second);
}

std::vector<LocalIndex> local_items(const PartShape& shape, const std::vector<ItemId>& items) {
  std::vector<LocalIndex> local;
  for (const ItemId item : items) {
    if (const LocalIndex i = shape.local_item(item); i != kNoLocal) {
      local.push_back(i);
    }
  }
  return local;
}

}  // namespace

PartBounds arrange_bounds(const AuditInstance& instance, const AuditPart& part,
                          const PartShape& shape, bool share) {
  PartBounds arranged;
  std::vector<ItemBound> limits;
  for (const std::size_t l : part.limits) {
    limits.push_back(
        {kPartWide, instance.limits[l].cap, local_items(shape, instance.limits[l].matching), -1});
  }
  if (share) {
    for (ItemBound& limit : limits) {
      arranged.chosen.push_back(std::move(limit));
    }
  } else {
    arrange_scope(std::move(limits), arranged);
  }
  arranged.item_limit.assign(shape.items.size(), -1);
  for (std::size_t b = 0; b < arranged.capacities.size(); ++b) {
    for (const LocalIndex item : arranged.capacities[b].items) {
      arranged.item_limit[item] = static_cast<std::int32_t>(b);
    }
  }

  arranged.candidate_cap.resize(shape.nodes.size());
  arranged.node_capacities.resize(shape.nodes.size());
  arranged.node_chosen.assign(shape.nodes.size(), false);
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    const std::vector<LocalIndex>& candidates = shape.candidates[v];
    arranged.candidate_cap[v].assign(candidates.size(), -1);
    std::vector<ItemBound> caps;
    for (const CapRule& cap : instance.nodes[shape.nodes[v]].caps) {
      std::vector<LocalIndex> items = local_items(shape, cap.matching);
      if (items.size() > cap.cap) {
        caps.push_back({v, cap.cap, std::move(items), -1});
      }
    }
    const std::size_t first = arranged.capacities.size();
    arrange_scope(std::move(caps), arranged);
    for (std::size_t b = first; b < arranged.capacities.size(); ++b) {
      arranged.node_capacities[v].push_back(b);
      for (const LocalIndex item : arranged.capacities[b].items) {
        const auto at = std::lower_bound(candidates.begin(), candidates.end(), item);
        arranged.candidate_cap[v][static_cast<std::size_t>(at - candidates.begin())] =
            static_cast<std::int32_t>(b);
      }
    }
  }

  for (const ItemBound& bound : arranged.chosen) {
    if (bound.node != kPartWide) {
      arranged.node_chosen[bound.node] = true;
    }
    for (const LocalIndex item : bound.items) {
      arranged.choice_elements.emplace_back(bound.node, item);
    }
  }
  std::sort(arranged.choice_elements.begin(), arranged.choice_elements.end(), element_before);
  arranged.choice_elements.erase(
      std::unique(arranged.choice_elements.begin(), arranged.choice_elements.end()),
      arranged.choice_elements.end());
  return arranged;
}

bool for_each_item_choice(const PartBounds& bounds, const std::vector<std::size_t>& order,
                          const std::function<bool(const ItemChoice&)>& visit,
                          const std::function<bool(std::uint64_t)>& charge) {
  const auto& elements = bounds.choice_elements;
  ItemChoice allowed(elements.size(), false);
  if (elements.empty()) {
    return visit(allowed);
  }
  // Per element, the chosen bounds holding it.
  std::vector<std::vector<std::size_t>> holders(elements.size());
  for (std::size_t c = 0; c < bounds.chosen.size(); ++c) {
    const ItemBound& bound = bounds.chosen[c];
    for (const LocalIndex item : bound.items) {
      const std::pair<LocalIndex, LocalIndex> element{bound.node, item};
      const auto at = std::lower_bound(elements.begin(), elements.end(), element, element_before);
      holders[static_cast<std::size_t>(at - elements.begin())].push_back(c);
    }
  }
  std::vector<std::size_t> room;
  for (const ItemBound& bound : bounds.chosen) {
    room.push_back(bound.cap);
  }
  const auto fits = [&](std::size_t k) {
    return std::all_of(holders[k].begin(), holders[k].end(),
                       [&](std::size_t c) { return room[c] > 0; });
  };
  const auto take = [&](std::size_t k, bool taking) {
    allowed[k] = taking;
    for (const std::size_t c : holders[k]) {
      room[c] += taking ? static_cast<std::size_t>(-1) : 1;
    }
  };
  bool visited = false;
  std::uint64_t unpaid = 0;
  const auto pay = [&](std::uint64_t work) {
    unpaid += work;
    if (unpaid < 64 && work < 64) {
      return true;
    }
    const bool more = charge(unpaid) || !visited;
    unpaid = 0;
    return more;
  };
  // Backtracking, taking an element before leaving it out; a choice counts
  // only if no left-out element would still fit.
  enum class Tried : std::uint8_t { Nothing, Taken, LeftOut };
  std::vector<Tried> tried(elements.size(), Tried::Nothing);
  std::size_t k = 0;
  while (true) {
    if (!pay(1 + (k < elements.size() ? holders[order[k]].size() : 0))) {
      return false;
    }
    if (k == elements.size()) {
      bool maximal = true;
      std::size_t looked = 0;
      for (std::size_t j = 0; j < elements.size() && maximal; ++j, ++looked) {
        maximal = allowed[j] || !fits(j);
      }
      if (!pay(looked)) {
        return false;
      }
      if (maximal) {
        visited = true;
        if (!visit(allowed)) {
          return false;
        }
      }
      --k;
      continue;
    }
    if (tried[k] == Tried::Nothing) {
      tried[k] = Tried::Taken;
      if (fits(order[k])) {
        take(order[k], true);
        ++k;
        continue;
      }
    }
    if (tried[k] == Tried::Taken) {
      if (allowed[order[k]]) {
        take(order[k], false);
      }
      tried[k] = Tried::LeftOut;
      ++k;
      continue;
    }
    tried[k] = Tried::Nothing;
    if (k == 0) {
      return true;
    }
    --k;
  }
}

}  // namespace zavuro::audit
