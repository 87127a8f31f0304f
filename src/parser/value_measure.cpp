/*
 * Works out the cost and query depth of a finished value. measure_value chooses by the kind of
 * value, measure_selectors walks lists and the queries nested in them, and own_text_bytes gives
 * the share of a single selector. Once a limit is passed the walk ends early, so such a result
 * shows that the value is too large but not its full size.
 */
#include "parser/value_measure.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/parser.hpp"

namespace zavuro {
namespace {

// A list still to be walked and the number of queries around it. It points into the measured
// value, which has to stay unchanged during the walk.
struct PendingList {
  const std::vector<Selector>* selectors;
  std::size_t enclosing_queries;
};

ValueMeasure measure_selectors(const std::vector<Selector>& top, std::size_t size_bound) {
  ValueMeasure measure;
  std::vector<PendingList> pending{{&top, 0}};
  while (!pending.empty()) {
    // Copied before the pop, since the push below may also move the stack's storage.
    PendingList list = pending.back();
    pending.pop_back();
    for (const Selector& selector : *list.selectors) {
      measure.cost.add_selector(list.enclosing_queries, own_text_bytes(selector));
      if (const auto* query = std::get_if<QORQuery>(&selector.value)) {
        // A query with two plain selectors counts itself at depth 0 and the two at depth 1: 3
        // selectors, depth_sum 2, nesting_depth 1.
        std::size_t depth = list.enclosing_queries + 1;
        measure.nesting_depth = std::max(measure.nesting_depth, depth);
        pending.push_back({&query->selector, depth});
      }
      // Tested after each selector, so a long flat list is cut short as well as a deep one.
      if (measure.cost.flat() > size_bound || measure.nesting_depth > kMaxNestingDepth) {
        return measure;
      }
    }
  }
  return measure;
}

}  // namespace

std::size_t own_text_bytes(const Selector& selector) {
  return std::visit(
      [](const auto& payload) -> std::size_t {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, Placement>) {
          return payload.name.size();
        } else if constexpr (std::is_same_v<Payload, Tag>) {
          return payload.tag.size();
        } else if constexpr (std::is_same_v<Payload, TagCode>) {
          return payload.tag.size() + payload.code.size();
        } else if constexpr (std::is_same_v<Payload, Dist>) {
          return payload.dist.size();
        } else if constexpr (std::is_same_v<Payload, DistCode>) {
          return payload.dist.size() + payload.code.size();
        } else if constexpr (std::is_same_v<Payload, RangeDist>) {
          return payload.dist.size();
        } else if constexpr (std::is_same_v<Payload, RangeTag>) {
          return payload.tag.size();
        } else {
          // Payloads without a branch above count as having no text, so a new kind of selector
          // that holds text needs its own.
          return 0;
        }
      },
      selector.value);
}

ValueMeasure measure_value(const VarValue& value, std::size_t size_bound) {
  return std::visit(
      [size_bound](const auto& payload) -> ValueMeasure {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, std::vector<Selector>>) {
          return measure_selectors(payload, size_bound);
        } else if constexpr (std::is_same_v<Payload, Selector>) {
          // Only a nested query holds further selectors; wrap it to reuse the walk.
          ValueMeasure measure;
          if (const auto* query = std::get_if<QORQuery>(&payload.value)) {
            ValueMeasure inner = measure_selectors(query->selector, size_bound);
            // The walk counted the inner selectors from depth 0, but they stand under this query.
            // Adding them as a copy at depth 1 raises depth_sum by one for each.
            measure.cost.add_copy(inner.cost, 1);
            measure.nesting_depth = inner.nesting_depth + 1;
          }
          measure.cost.add_selector(0, own_text_bytes(payload));
          return measure;
        } else if constexpr (std::is_same_v<Payload, Class>) {
          // The same cost that build_var_value gives a class.
          return {ValueCost{.selectors = 1}, 0};
        } else if constexpr (std::is_same_v<Payload, Text>) {
          return {ValueCost{.text_bytes = payload.size()}, 0};
        } else {
          return {};
        }
      },
      value.value);
}

}  // namespace zavuro
