#include "parser/value_measure.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/parser.hpp"

namespace zavuro {
namespace {

struct PendingList {
  const std::vector<Selector>* selectors;
  std::size_t enclosing_queries;
};

ValueMeasure measure_selectors(const std::vector<Selector>& top, std::size_t count_bound) {
  ValueMeasure measure;
  std::vector<PendingList> pending{{&top, 0}};
  while (!pending.empty()) {
    PendingList list = pending.back();
    pending.pop_back();
    for (const Selector& selector : *list.selectors) {
      ++measure.selector_count;
      if (const auto* query = std::get_if<QORQuery>(&selector.value)) {
        std::size_t depth = list.enclosing_queries + 1;
        measure.nesting_depth = std::max(measure.nesting_depth, depth);
        pending.push_back({&query->selector, depth});
      }
      if (measure.selector_count > count_bound || measure.nesting_depth > kMaxNestingDepth) {
        return measure;
      }
    }
  }
  return measure;
}

}  // namespace

ValueMeasure measure_value(const VarValue& value, std::size_t count_bound) {
  return std::visit(
      [count_bound](const auto& payload) -> ValueMeasure {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, std::vector<Selector>>) {
          return measure_selectors(payload, count_bound);
        } else if constexpr (std::is_same_v<Payload, Selector>) {
          // Only a nested query holds further selectors; wrap it to reuse the walk.
          if (const auto* query = std::get_if<QORQuery>(&payload.value)) {
            ValueMeasure inner = measure_selectors(query->selector, count_bound);
            return {inner.selector_count + 1, inner.nesting_depth + 1};
          }
          return {1, 0};
        } else if constexpr (std::is_same_v<Payload, Class>) {
          return {1, 0};
        } else {
          return {0, 0};
        }
      },
      value.value);
}

}  // namespace zavuro
