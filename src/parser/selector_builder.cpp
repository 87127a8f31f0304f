/*
 * Turns selector nodes into Selector values, appending them to a BuiltSelectors that also gathers
 * their cost and nesting depth. A list hands its elements one by one to append_selector_single,
 * which sends a statement back to the query builder and everything else to append_plain_selector.
 * The cost and depth must be kept in step with the selectors, because a variable bound to them is
 * later checked and charged by those two figures alone, without walking its value again.
 */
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

using Appended = std::expected<void, QORError>;

// Copies a variable's selectors to the place that uses it. The nesting limit
// and the budget are checked first, so an oversized value is never copied.
Appended append_variable_selectors(const ParseNode& variable, const BuildContext& context,
                                   BuiltSelectors& into) {
  // The binding stays in the table for other uses, so its selectors are copied, not moved.
  auto found = lookup_variable(context.variables, variable);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  const VariableBinding& binding = **found;
  const auto& value = binding.value.value;
  // Refusing these two kinds first is what lets the last branch below take whatever is neither a
  // list nor a Selector as a Class; std::get would throw for another kind.
  if (std::holds_alternative<Quantity>(value) || std::holds_alternative<Text>(value)) {
    return std::unexpected(wrong_kind_error(variable, "selector", binding.value));
  }
  // The depth of the value is added to the queries around the place of use. If the limit were 10,
  // a value of depth 3 would be accepted inside 7 queries and refused inside 8.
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
  // The stored cost was taken where the value was bound, so enclosing_queries is passed to account
  // for the place of use.
  into.cost.add_copy(binding.cost, context.enclosing_queries);
  // No 1 is added, unlike for a nested query: the copied selectors join this level and bring no
  // query around them.
  into.nesting_depth = std::max(into.nesting_depth, binding.nesting_depth);
  return {};
}

// The class is built before the budget is charged, so a bad argument is reported ahead of an
// exhausted budget. The nesting depth stays as it is, since a class holds no query.
Appended append_bare_class(const ParseNode& class_argument, const BuildContext& context,
                           BuiltSelectors& into) {
  auto built = build_class_argument(class_argument);
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  if (auto spent = context.budget.spend(class_argument, context.selector_cost()); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  into.selectors.emplace_back().value.emplace<Class>(*built);
  into.cost.add_selector(context.enclosing_queries, 0);
  return {};
}

// append_function_selector receives only the vector, so the cost has to be recorded here from the
// byte count it returns. Without that, a variable holding this selector would be charged too
// little when copied.
Appended append_function_call(const ParseNode& xyz, const BuildContext& context,
                              BuiltSelectors& into) {
  auto text_bytes = append_function_selector(xyz, context, into.selectors);
  if (!text_bytes) {
    return std::unexpected(std::move(text_bytes.error()));
  }
  into.cost.add_selector(context.enclosing_queries, *text_bytes);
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

}  // namespace

Appended append_selector_single(const ParseNode& node, const BuildContext& context,
                                BuiltSelectors& into) {
  require_rule(node, Rule::selector_single);
  std::optional<ParseNode> inner = ChildCursor(node).next();
  if (!inner) {
    return std::unexpected(selector_single_shape_error());
  }
  // Nested queries branch off here and not in append_plain_selector, which keeps that function out
  // of the recursion.
  if (inner->rule() == Rule::statement) {
    return append_nested_query(*inner, context, into);
  }
  return append_plain_selector(*inner, context, into);
}

// Stops at the first element that fails and leaves the earlier ones in `into`, so a caller must
// discard `into` on error.
Appended append_selector_list(const ParseNode& node, const BuildContext& context,
                              BuiltSelectors& into) {
  require_rule(node, Rule::selector_list);
  // Each element yields one selector, unless it is a variable that holds a list.
  into.selectors.reserve(into.selectors.size() + node.child_count());
  for (ParseNode element : node.children()) {
    if (auto appended = append_selector_single(element, context, into); !appended) {
      return appended;
    }
  }
  return {};
}

// Starts from an empty result, so the depth it returns counts only the queries inside `node`, not
// those around it. A partial result is dropped on failure.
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
  BuiltSelectors result;
  if (auto appended = append_selector_list(node, context, result); !appended) {
    return std::unexpected(std::move(appended.error()));
  }
  return result;
}

}  // namespace zavuro
