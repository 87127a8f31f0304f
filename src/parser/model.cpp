#include "parser/model.hpp"

#include <array>
#include <utility>
#include <vector>

namespace zavuro {
namespace {

// The selectors of `selector`'s query, when the query holds another query
// that has selectors of its own: only then is there a level below the next.
std::vector<Selector>* deeply_nested_selectors(Selector& selector) {
  auto* query = std::get_if<QORQuery>(&selector.value);
  if (query == nullptr) {
    return nullptr;
  }
  for (Selector& inner : query->selector) {
    const auto* inner_query = std::get_if<QORQuery>(&inner.value);
    if (inner_query != nullptr && !inner_query->selector.empty()) {
      return &query->selector;
    }
  }
  return nullptr;
}

}  // namespace

void Selector::take_apart_nested_queries() {
  std::vector<Selector>* nested = deeply_nested_selectors(*this);
  if (nested == nullptr) {
    return;
  }
  // Each level's selectors are moved out of their query before they are
  // destroyed, so every destructor below finds at most one level left.
  std::vector<std::vector<Selector>> pending;
  pending.push_back(std::move(*nested));
  while (!pending.empty()) {
    std::vector<Selector> selectors = std::move(pending.back());
    pending.pop_back();
    for (Selector& selector : selectors) {
      if (std::vector<Selector>* below = deeply_nested_selectors(selector)) {
        pending.push_back(std::move(*below));
      }
    }
  }
}

std::string_view selector_variant_name(const Selector& selector) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "Class",    "Placement", "Tag",       "TagCode",  "Dist",
      "DistCode", "Range",     "RangeDist", "RangeTag", "Query"};
  return kNames[selector.value.index()];
}

std::string_view kind_name(const VarValue& value) {
  static constexpr std::array<std::string_view, 5> kNames = {"selector list", "selector",
                                                             "quantity", "string", "class"};
  return kNames[value.value.index()];
}

}  // namespace zavuro
