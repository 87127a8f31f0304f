#include <algorithm>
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

// The steps below append what one selector_single yields to the selectors of
// its list, so that a selector is moved once, into its place, rather than into
// a one-element vector first. Nested queries keep their own path: they recur,
// and their frames must stay small.
using Appended = std::expected<void, QORError>;

// A selector that holds no nested query.
void append_one_selector(BuiltSelectors& into, const BuildContext& context, Selector&& selector) {
  into.cost.add_selector(context.enclosing_queries, own_text_bytes(selector));
  into.selectors.push_back(std::move(selector));
}

// The rest of a nested query once its query is built: the query becomes one
// selector of `into`. Out of line, like the other non-recursive steps below,
// so that the frames of the recursion through nested queries stay small.
[[gnu::noinline]] Appended append_nested_query(const ParseNode& statement,
                                               const BuildContext& context,
                                               std::expected<BuiltQuery, QORError>&& built,
                                               BuiltSelectors& into) {
  if (!built) {
    return std::unexpected(add_context("could not parse nested query", std::move(built.error())));
  }
  if (auto spent = context.budget.spend(statement, context.selector_cost()); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  into.selectors.emplace_back().value.emplace<QORQuery>(std::move(built->query));
  into.cost.add_copy(built->cost, 0);
  into.cost.add_selector(context.enclosing_queries, 0);
  into.nesting_depth = std::max(into.nesting_depth, built->nesting_depth);
  return {};
}

// Copies a variable's selectors to the place that uses it. The nesting limit
// and the budget are checked first, so an oversized value is never copied.
Appended append_variable_selectors(const ParseNode& variable, const BuildContext& context,
                                   BuiltSelectors& into) {
  auto found = lookup_variable(context.variables, variable);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  const VariableBinding& binding = **found;
  const auto& value = binding.value.value;
  if (std::holds_alternative<Quantity>(value) || std::holds_alternative<Text>(value)) {
    return std::unexpected(wrong_kind_error(variable, "selector", binding.value));
  }
  if (context.enclosing_queries + binding.nesting_depth > kMaxNestingDepth) {
    return std::unexpected(make_located_error(variable, nesting_limit_message()));
  }
  if (auto spent = context.budget.spend(variable, context.copy_cost(binding.cost)); !spent) {
    return std::unexpected(std::move(spent.error()));
  }

  if (const auto* list = std::get_if<std::vector<Selector>>(&value)) {
    into.selectors.insert(into.selectors.end(), list->begin(), list->end());
  } else if (const auto* selector = std::get_if<Selector>(&value)) {
    into.selectors.push_back(*selector);
  } else {
    // Set in place: a moved temporary Selector leads g++ 12 to warn about the
    // variant's other alternatives as maybe uninitialized.
    into.selectors.emplace_back().value.emplace<Class>(std::get<Class>(value));
  }
  into.cost.add_copy(binding.cost, context.enclosing_queries);
  into.nesting_depth = std::max(into.nesting_depth, binding.nesting_depth);
  return {};
}

Appended append_bare_class(const ParseNode& class_argument, const BuildContext& context,
                           BuiltSelectors& into) {
  auto built = build_class_argument(class_argument);
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  if (auto spent = context.budget.spend(class_argument, context.selector_cost()); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  append_one_selector(into, context, Selector{std::move(*built)});
  return {};
}

Appended append_function_call(const ParseNode& xyz, const BuildContext& context,
                              BuiltSelectors& into) {
  auto selector = build_function_selector(xyz, context);
  if (!selector) {
    return std::unexpected(std::move(selector.error()));
  }
  append_one_selector(into, context, std::move(*selector));
  return {};
}

// Appends the selectors of `inner`, the one child of a selector_single that is
// not a nested query.
[[gnu::noinline]] Appended append_plain_selector(const ParseNode& inner,
                                                 const BuildContext& context,
                                                 BuiltSelectors& into) {
  switch (inner.rule()) {
    case Rule::variable:
      return append_variable_selectors(inner, context, into);
    case Rule::XYZ:
      return append_function_call(inner, context, into);
    case Rule::class_argument:
      return append_bare_class(inner, context, into);
    default:
      fail_unreachable("should have { statement | XYZ | class_argument | variable }, got ",
                       inner.rule());
  }
}

[[gnu::noinline]] QORError selector_single_shape_error() {
  return make_plain_error("should have { statement | XYZ | class_argument | variable }");
}

// Appends what the selector_single `node` yields to `into`.
Appended append_selector_single(const ParseNode& node, const BuildContext& context,
                                BuiltSelectors& into) {
  require_rule(node, Rule::selector_single);
  std::optional<ParseNode> inner = ChildCursor(node).next();
  if (!inner) {
    return std::unexpected(selector_single_shape_error());
  }
  if (inner->rule() == Rule::statement) {
    return append_nested_query(*inner, context, build_query(*inner, context, false), into);
  }
  return append_plain_selector(*inner, context, into);
}

}  // namespace

std::expected<BuiltSelectors, QORError> build_selector_single(const ParseNode& node,
                                                              const BuildContext& context) {
  BuiltSelectors result;
  if (auto appended = append_selector_single(node, context, result); !appended) {
    return std::unexpected(std::move(appended.error()));
  }
  return result;
}

std::expected<BuiltSelectors, QORError> build_selector_list(const ParseNode& node,
                                                            const BuildContext& context) {
  require_rule(node, Rule::selector_list);
  BuiltSelectors result;
  // Each element yields one selector, unless it is a variable that holds a list.
  result.selectors.reserve(node.child_count());
  for (ParseNode element : node.children()) {
    if (auto appended = append_selector_single(element, context, result); !appended) {
      return std::unexpected(std::move(appended.error()));
    }
  }
  return result;
}

}  // namespace zavuro
