/*
 * Turns a var_value node into a variable's binding: the value, what copying it costs and how
 * deeply its queries nest. build_var_value chooses a builder by the rule of the node's first
 * child, and the result carries the cost that fits that kind of value. Faults of the document come
 * back as QORError, while tree shapes the grammar does not yield throw.
 */
#include <optional>
#include <string>
#include <utility>

#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/class_argument.hpp"
#include "parser/token_conversions.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/value_measure.hpp"

namespace zavuro {
namespace {

// Single quantities and both ends of a range are read here, so a number that does not fit gives
// the same message in each place.
std::expected<std::uint16_t, QORError> value_number(const ParseNode& node) {
  auto number = parse_u16(node.text());
  if (!number) {
    return std::unexpected(make_number_error("quantity could not fit as u16", number.error()));
  }
  return *number;
}

// A quantity: nothing that copying could multiply. Built in place: a moved
// VarValue would lead g++ 12 under the sanitizers to warn about the variant's
// other alternatives as maybe uninitialized.
VariableBinding plain_binding(Quantity quantity) {
  return VariableBinding{VarValue{quantity}, {}, 0};
}

std::expected<VariableBinding, QORError> build_single_value(const ParseNode& node) {
  auto number = value_number(node);
  if (!number) {
    return std::unexpected(std::move(number.error()));
  }
  // parse_u16 accepts "0", so zero has to be turned down after the parse.
  if (*number == 0) {
    return std::unexpected(make_located_error(node, "cannot assign zero as a quantity"));
  }
  return plain_binding(Quantity{Single{*number}});
}

std::expected<VariableBinding, QORError> build_range_value(const ParseNode& node) {
  ChildCursor ends(node);
  // Both ends are fetched before either is parsed, so a missing end throws even when the low
  // number is bad. The order of the calls decides which end is which.
  ParseNode low_node = require_child(ends.next(), node);
  ParseNode high_node = require_child(ends.next(), node);
  auto low = value_number(low_node);
  if (!low) {
    return std::unexpected(std::move(low.error()));
  }
  auto high = value_number(high_node);
  if (!high) {
    return std::unexpected(std::move(high.error()));
  }
  // Equal ends pass: 5-5 is a range of one number, while 5-3 fails with "3<5", reported over the
  // high end.
  if (*high < *low) {
    return std::unexpected(make_located_error(high_node, "for any range n-k, k>=n must be true. " +
                                                             std::to_string(*high) + "<" +
                                                             std::to_string(*low)));
  }
  return plain_binding(Quantity{Many{*low, *high}});
}

}  // namespace

std::expected<VariableBinding, QORError> build_var_value(const ParseNode& node,
                                                         const BuildContext& context) {
  require_rule(node, Rule::var_value);
  std::optional<ParseNode> inner = ChildCursor(node).next();
  // An absent child is returned as an error here, unlike the ends of a range, whose absence
  // throws.
  if (!inner) {
    return std::unexpected(make_plain_error("expected value in var_value"));
  }
  switch (inner->rule()) {
    case Rule::quantity_single:
      return build_single_value(*inner);
    case Rule::quantity_many:
      return build_range_value(*inner);
    case Rule::string: {
      Text text = build_text_literal(*inner);
      // The size is read before the text is moved into the value, because a moved-from Text is
      // empty.
      ValueCost cost{.text_bytes = text.size()};
      return VariableBinding{VarValue{std::move(text)}, cost, 0};
    }
    case Rule::class_argument: {
      auto built = build_class_argument(*inner);
      if (!built) {
        return std::unexpected(std::move(built.error()));
      }
      // A class becomes one selector wherever it is used as one.
      return VariableBinding{VarValue{std::move(*built)}, ValueCost{.selectors = 1}, 0};
    }
    case Rule::XYZ: {
      auto built = build_function_selector(*inner, context);
      if (!built) {
        return std::unexpected(std::move(built.error()));
      }
      ValueCost cost;
      // The selector stands under no query of its own value, so depth_sum stays 0: with 3 bytes of
      // text the flat cost is 4. This too must come before the move.
      cost.add_selector(0, own_text_bytes(*built));
      return VariableBinding{VarValue{std::move(*built)}, cost, 0};
    }
    case Rule::selector_list: {
      auto built = build_selector_list(*inner, context);
      if (!built) {
        return std::unexpected(std::move(built.error()));
      }
      // Only the selectors are moved out, so the cost and the depth can still be read from
      // `built`.
      return VariableBinding{VarValue{std::move(built->selectors)}, built->cost,
                             built->nesting_depth};
    }
    default:
      fail_unreachable("unexpected var_value inner: ", inner->rule());
  }
}

}  // namespace zavuro
