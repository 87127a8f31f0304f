#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "grammar/parser.hpp"
#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/class_argument.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/value_measure.hpp"
#include "parser/variable_lookup.hpp"

namespace zavuro {
namespace {

// A selector that holds no nested query.
BuiltSelectors one_selector(Selector selector) {
  BuiltSelectors built;
  built.size = 1 + own_text_bytes(selector);
  built.selectors.push_back(std::move(selector));
  return built;
}

// The rest of a nested query once its query is built. Out of line, like the
// other non-recursive steps below, so that the frames of the recursion
// through nested queries stay small.
[[gnu::noinline]] std::expected<BuiltSelectors, QORError> finish_nested_query(
    const ParseNode& statement, const BuildContext& context,
    std::expected<BuiltQuery, QORError>&& built) {
  if (!built) {
    return std::unexpected(add_context("could not parse nested query", std::move(built.error())));
  }
  if (auto spent = context.budget.spend(statement, 1); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  BuiltSelectors result;
  result.selectors.push_back(Selector{std::move(built->query)});
  result.size = 1 + built->size;
  result.nesting_depth = built->nesting_depth;
  return result;
}

std::expected<BuiltSelectors, QORError> build_nested_query(const ParseNode& statement,
                                                           const BuildContext& context) {
  return finish_nested_query(statement, context, build_query(statement, context, false));
}

// Copies a variable's selectors to the place that uses it. The nesting limit
// and the budget are checked first, so an oversized value is never copied.
[[gnu::noinline]] std::expected<BuiltSelectors, QORError> copy_variable_selectors(
    const ParseNode& variable, const BuildContext& context) {
  auto found = lookup_variable(context.variables, variable);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  const VariableBinding& binding = **found;
  const auto& value = binding.value.value;
  if (std::holds_alternative<Quantity>(value) || std::holds_alternative<std::string>(value)) {
    return std::unexpected(wrong_kind_error(variable, "selector", binding.value));
  }
  if (context.enclosing_queries + binding.nesting_depth > kMaxNestingDepth) {
    return std::unexpected(make_located_error(variable, nesting_limit_message()));
  }
  if (auto spent = context.budget.spend(variable, binding.size); !spent) {
    return std::unexpected(std::move(spent.error()));
  }

  BuiltSelectors result;
  if (const auto* list = std::get_if<std::vector<Selector>>(&value)) {
    result.selectors = *list;
  } else if (const auto* selector = std::get_if<Selector>(&value)) {
    result.selectors.push_back(*selector);
  } else {
    result.selectors.push_back(Selector{std::get<Class>(value)});
  }
  result.size = binding.size;
  result.nesting_depth = binding.nesting_depth;
  return result;
}

[[gnu::noinline]] std::expected<BuiltSelectors, QORError> build_bare_class(
    const ParseNode& class_argument, const BuildContext& context) {
  auto built = build_class_argument(class_argument);
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  if (auto spent = context.budget.spend(class_argument, 1); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  return one_selector(Selector{std::move(*built)});
}

[[gnu::noinline]] std::expected<BuiltSelectors, QORError> build_function_call(
    const ParseNode& xyz, const BuildContext& context) {
  auto selector = build_function_selector(xyz, context);
  if (!selector) {
    return std::unexpected(std::move(selector.error()));
  }
  return one_selector(std::move(*selector));
}

// Moves `from`'s selectors to the end of `into` and adds up what they cost.
[[gnu::noinline]] void append_selectors(BuiltSelectors& into, BuiltSelectors&& from) {
  if (into.selectors.empty()) {
    into.selectors = std::move(from.selectors);
  } else {
    into.selectors.insert(into.selectors.end(), std::make_move_iterator(from.selectors.begin()),
                          std::make_move_iterator(from.selectors.end()));
  }
  into.size += from.size;
  into.nesting_depth = std::max(into.nesting_depth, from.nesting_depth);
}

[[gnu::noinline]] QORError selector_single_shape_error() {
  return make_plain_error("should have { statement | XYZ | class_argument | variable }");
}

}  // namespace

std::expected<BuiltSelectors, QORError> build_selector_single(const ParseNode& node,
                                                              const BuildContext& context) {
  require_rule(node, Rule::selector_single);
  std::optional<ParseNode> inner = ChildCursor(node).next();
  if (!inner) {
    return std::unexpected(selector_single_shape_error());
  }
  switch (inner->rule()) {
    case Rule::statement:
      return build_nested_query(*inner, context);
    case Rule::variable:
      return copy_variable_selectors(*inner, context);
    case Rule::XYZ:
      return build_function_call(*inner, context);
    case Rule::class_argument:
      return build_bare_class(*inner, context);
    default:
      fail_unreachable("should have { statement | XYZ | class_argument | variable }, got ",
                       inner->rule());
  }
}

std::expected<BuiltSelectors, QORError> build_selector_list(const ParseNode& node,
                                                            const BuildContext& context) {
  require_rule(node, Rule::selector_list);
  BuiltSelectors result;
  for (ParseNode element : node.children()) {
    auto built = build_selector_single(element, context);
    if (!built) {
      return std::unexpected(std::move(built.error()));
    }
    append_selectors(result, std::move(*built));
  }
  return result;
}

}  // namespace zavuro
