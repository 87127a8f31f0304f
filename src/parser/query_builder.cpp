/*
 * Turns a statement node of the parse tree into a QORQuery, either standing alone or as one
 * selector inside another query. Both entry points first read the query's head (keyword, quantity
 * and the index of the selector node), then build its selectors into a fresh BuiltSelectors,
 * adding context to errors on the way out. append_selectors leads back to append_nested_query
 * through the selector builders, one round for each nested query. The depth check made while
 * reading the head comes before that recursion and bounds it.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "grammar/parser.hpp"
#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/token_conversions.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/variable_lookup.hpp"

namespace zavuro {
namespace {

// Each use appends the first part that is absent, so a statement that ends after its quantity
// reports "missing from".
constexpr std::string_view kStatementShape =
    "should have { select ~ quantity ~ from ~ selector ~ semicolon }, missing ";

// Shared by single numbers and both ends of a range, so 65536, one above the largest u16, gives
// the same message in each place.
[[gnu::noinline]] QORError selection_number_error(NumberFormatFailure failure) {
  return make_number_error("selection could not fit as u16", failure);
}

// Zero passes here, because whether a range may start from it depends on the level of the query,
// which the caller knows.
std::expected<std::uint16_t, QORError> selection_number(const ParseNode& node) {
  const std::expected<std::uint16_t, NumberFormatFailure> number = parse_u16(node.text());
  if (!number) {
    return std::unexpected(selection_number_error(number.error()));
  }
  return *number;
}

// A single zero is refused at every level, so this takes no `top_level` flag.
std::expected<Quantity, QORError> build_single_quantity(const ParseNode& node) {
  const std::expected<std::uint16_t, NumberFormatFailure> number = parse_u16(node.text());
  if (!number) {
    return std::unexpected(selection_number_error(number.error()));
  }
  if (*number == 0) {
    return std::unexpected(make_located_error(node, "cannot select zero"));
  }
  return Quantity{Single{*number}};
}

// Both ends are converted before they are compared, low first, so when neither fits the low one is
// reported. Equal ends pass: 2-2 becomes Many{2, 2}.
std::expected<Quantity, QORError> build_range_quantity(const ParseNode& node, bool top_level) {
  ChildCursor ends(node);
  ParseNode low_node = require_child(ends.next(), node);
  ParseNode high_node = require_child(ends.next(), node);
  auto low = selection_number(low_node);
  if (!low) {
    return std::unexpected(std::move(low.error()));
  }
  auto high = selection_number(high_node);
  if (!high) {
    return std::unexpected(std::move(high.error()));
  }
  // This check and the next cannot both fail: the ends are unsigned, so no high end is below a low
  // end of zero.
  if (top_level && *low == 0) {
    return std::unexpected(make_located_error(
        low_node, "cannot select a range starting from zero on a top-level SELECT"));
  }
  // For 5-3, low is 5 and high is 3, so the error points at the 3 and its message ends with "3<5".
  if (*high < *low) {
    return std::unexpected(
        make_located_error(high_node, "for any SELECT n-k statements, k>=n must be true. " +
                                          std::to_string(*high) + "<" + std::to_string(*low)));
  }
  return Quantity{Many{*low, *high}};
}

// Whether a range may start from zero depends on the place of use, not on the value, so the rule
// is applied here again: a variable holding 0-2 works in a nested query and is refused in a
// top-level one.
std::expected<Quantity, QORError> build_variable_quantity(const ParseNode& variable,
                                                          const BuildContext& context,
                                                          bool top_level) {
  auto binding = lookup_variable(context.variables, variable);
  if (!binding) {
    return std::unexpected(std::move(binding.error()));
  }
  const auto* quantity = std::get_if<Quantity>(&(*binding)->value.value);
  if (quantity == nullptr) {
    return std::unexpected(wrong_kind_error(variable, "quantity", (*binding)->value));
  }
  const auto* range = std::get_if<Many>(&quantity->value);
  if (top_level && range != nullptr && range->from == 0) {
    return std::unexpected(make_located_error(
        variable, "cannot select a range starting from zero on a top-level SELECT"));
  }
  // A quantity is a small value of fixed size, so unlike a variable's selectors or text its copy
  // is not charged to the budget.
  return *quantity;
}

// `top_level` goes only to the two builders that can yield a range.
std::expected<Quantity, QORError> build_quantity(const ParseNode& node, const BuildContext& context,
                                                 bool top_level) {
  std::optional<ParseNode> inner = ChildCursor(node).next();
  if (!inner) {
    return std::unexpected(
        make_plain_error("should have { quantity_single | quantity_multiple | variable }"));
  }
  switch (inner->rule()) {
    case Rule::quantity_single:
      return build_single_quantity(*inner);
    case Rule::quantity_many:
      return build_range_quantity(*inner, top_level);
    case Rule::variable:
      return build_variable_quantity(*inner, context, top_level);
    default:
      fail_unreachable("should have { quantity_many | quantity_single | variable }, got ",
                       inner->rule());
  }
}

// Errors are made out of line: their links are large, and append_selectors
// is part of the builders' recursion through nested queries.
[[gnu::noinline]] QORError selector_shape_error() {
  return make_plain_error("should have { selector_list | selector_single }");
}

// A failure can leave some selectors already in `into`; both callers then return the error without
// using them.
std::expected<void, QORError> append_selectors(const ParseNode& node, const BuildContext& context,
                                               BuiltSelectors& into) {
  std::optional<ParseNode> inner = ChildCursor(node).next();
  if (!inner) {
    return std::unexpected(selector_shape_error());
  }
  switch (inner->rule()) {
    case Rule::selector_list:
      return append_selector_list(*inner, context, into);
    case Rule::selector_single:
      return append_selector_single(*inner, context, into);
    default:
      fail_unreachable("should have { selector_list | selector_single }");
  }
}

// What a query holds besides its selectors.
struct QueryHead {
  Quantity quantity;
  // Changed only when the keyword is LIMIT.
  QueryType type = QueryType::Select;
  // Together with the statement's tree this gives the node back, so the head need not hold a
  // ParseNode.
  std::uint32_t selector = 0;  // the index of its selector node
};

// Everything a query checks before its selectors are built, in the order that
// decides which error is reported. Kept out of line so that the frames of the
// builders' recursion through nested queries stay small: a document may nest
// kMaxNestingDepth of them on a small thread stack.
[[gnu::noinline]] std::expected<void, QORError> read_query_head(const ParseNode& statement,
                                                                const BuildContext& context,
                                                                bool top_level, QueryHead& head) {
  require_rule(statement, Rule::statement);
  // The count includes this query: it is accepted when enclosing_queries is one below
  // kMaxNestingDepth and refused when the two are equal. Since selectors are built only after this
  // succeeds, the recursion stops here.
  if (context.enclosing_queries + 1 > kMaxNestingDepth) {
    return std::unexpected(make_located_error(statement, nesting_limit_message()));
  }

  ChildCursor children(statement);
  std::optional<ParseNode> keyword = children.next();
  if (!keyword) {
    return std::unexpected(make_plain_error(std::string(kStatementShape) + "select"));
  }
  // A nested LIMIT is refused before its quantity is looked at, so a bad quantity after it goes
  // unreported.
  if (keyword->rule() == Rule::limit) {
    if (!top_level) {
      return std::unexpected(make_located_error(*keyword, "LIMIT must be a top-level query"));
    }
    head.type = QueryType::Limit;
  } else if (keyword->rule() != Rule::select) {
    fail_unreachable("", keyword->rule());
  }

  std::optional<ParseNode> quantity_node = children.next();
  if (!quantity_node) {
    return std::unexpected(make_plain_error(std::string(kStatementShape) + "quantity"));
  }
  require_rule(*quantity_node, Rule::quantity);
  std::optional<ParseNode> from_node = children.next();
  if (!from_node) {
    return std::unexpected(make_plain_error(std::string(kStatementShape) + "from"));
  }
  require_rule(*from_node, Rule::from);
  std::optional<ParseNode> selector_node = children.next();
  if (!selector_node) {
    return std::unexpected(make_plain_error(std::string(kStatementShape) + "selector"));
  }
  require_rule(*selector_node, Rule::selector);

  // The quantity is built only once all four parts are known to be present, so a missing selector
  // is reported ahead of a bad number.
  auto quantity = build_quantity(*quantity_node, context, top_level);
  if (!quantity) {
    return std::unexpected(add_context("failed parsing quantity", std::move(quantity.error())));
  }
  head.quantity = *quantity;
  head.selector = selector_node->index();
  return {};
}

[[gnu::noinline]] QORError selector_error(QORError&& error) {
  return add_context("failed parsing selector", std::move(error));
}

// The nested query once its selectors are built, as one selector of `into`.
[[gnu::noinline]] std::expected<void, QORError> finish_nested_query(const ParseNode& statement,
                                                                    const BuildContext& context,
                                                                    const QueryHead& head,
                                                                    BuiltSelectors&& selectors,
                                                                    BuiltSelectors& into) {
  // Charges for the query itself as one selector. Doing so before anything is appended leaves
  // `into` unchanged when the budget runs out.
  if (auto spent = context.budget.spend(statement, context.selector_cost()); !spent) {
    return std::unexpected(std::move(spent.error()));
  }
  // Only the vector is moved out of `selectors`; its cost and nesting depth are still read below.
  into.selectors.emplace_back().value.emplace<QORQuery>(
      QORQuery{head.quantity, head.type, std::move(selectors.selectors)});
  // The inner costs were recorded under the context from inside_query(), so they are added with 0,
  // while the query itself is recorded with the enclosing_queries of this level.
  into.cost.add_copy(selectors.cost, 0);
  into.cost.add_selector(context.enclosing_queries, 0);
  // Siblings do not add up, the deepest one counts: a nested query of plain classes makes the
  // depth 1, and a sibling that holds another such query raises it to 2.
  into.nesting_depth = std::max(into.nesting_depth, selectors.nesting_depth + 1);
  return {};
}

[[gnu::noinline]] QORError nested_query_error(QORError&& error) {
  return add_context("could not parse nested query", std::move(error));
}

}  // namespace

// This query is not a selector of another one, so it charges nothing for itself and its cost is
// that of its selectors alone. Its depth does include itself: a query of plain classes has depth
// 1.
std::expected<BuiltQuery, QORError> build_query(const ParseNode& statement,
                                                const BuildContext& context, bool top_level) {
  QueryHead head;
  if (auto read = read_query_head(statement, context, top_level, head); !read) {
    return std::unexpected(std::move(read.error()));
  }
  BuiltSelectors selectors;
  // The selectors need the context from inside_query(); with the plain `context`, the depth check
  // of the queries nested in them would leave this one out.
  if (auto appended = append_selectors(ParseNode(&statement.tree(), head.selector),
                                       context.inside_query(), selectors);
      !appended) {
    return std::unexpected(selector_error(std::move(appended.error())));
  }
  return BuiltQuery{
      .query = QORQuery{head.quantity, head.type, std::move(selectors.selectors)},
      .cost = selectors.cost,
      .nesting_depth = selectors.nesting_depth + 1,
  };
}

// Passing false for `top_level` forbids LIMIT and permits a range from zero. A bad selector gets
// "failed parsing selector" and then "could not parse nested query" around it, and the queries
// further out add their own context, so the error shows the path down to the fault.
std::expected<void, QORError> append_nested_query(const ParseNode& statement,
                                                  const BuildContext& context,
                                                  BuiltSelectors& into) {
  QueryHead head;
  if (auto read = read_query_head(statement, context, false, head); !read) {
    return std::unexpected(nested_query_error(std::move(read.error())));
  }
  BuiltSelectors selectors;
  if (auto appended = append_selectors(ParseNode(&statement.tree(), head.selector),
                                       context.inside_query(), selectors);
      !appended) {
    return std::unexpected(nested_query_error(selector_error(std::move(appended.error()))));
  }
  return finish_nested_query(statement, context, head, std::move(selectors), into);
}

}  // namespace zavuro
