/*
 * Runs the statements of a document one at a time against a shared variable table and expansion
 * budget. An extern declaration or an assignment stores a binding that later statements look up,
 * and a requirement combines a priority, a description and a query into one entry of the document.
 * Statements must therefore be built in document order. Each step that can spend from the budget
 * is undone on failure by putting back a copy taken before the statement began.
 */
#include "parser/statement_builder.hpp"

#include <optional>
#include <string>
#include <utility>

#include "grammar/parser.hpp"
#include "parser/builders.hpp"
#include "parser/child_cursor.hpp"
#include "parser/token_conversions.hpp"
#include "parser/tree_invariants.hpp"
#include "parser/value_measure.hpp"
#include "parser/variable_lookup.hpp"

namespace zavuro {
namespace {

// What the statement being built reads and changes.
struct FileState {
  // These refer to the StatementBuilder's own members, so what a statement binds or spends
  // outlives this short-lived object.
  VariableTable& variables;
  ExpansionBudget& budget;
  const ExternalValues& externals;

  BuildContext context() { return BuildContext{variables, budget}; }
  // Used for the query of a requirement only; assigned values are built with context().
  BuildContext requirement_context() {
    return BuildContext{.variables = variables, .budget = budget, .in_requirement = true};
  }
};

std::expected<void, QORError> bind_extern(const ParseNode& declaration, FileState& state) {
  std::optional<ParseNode> variable = ChildCursor(declaration).next();
  if (!variable) {
    return std::unexpected(make_plain_error("expected variable in extern_decl"));
  }
  require_rule(*variable, Rule::variable);
  // The text is the whole token with its "$", which is also how the caller's map is keyed.
  std::string name(variable->text());
  auto supplied = state.externals.find(name);
  if (supplied == state.externals.end()) {
    return std::unexpected(make_located_error(
        *variable, "extern variable `" + name + "` was declared but not provided by the caller"));
  }
  // The value comes from outside this document, so its size is measured
  // here; like a value built here, it costs nothing until a use copies it.
  const VarValue& value = supplied->second;
  ValueMeasure measure = measure_value(value, state.budget.limit());
  if (measure.nesting_depth > kMaxNestingDepth) {
    return std::unexpected(make_located_error(*variable, nesting_limit_message()));
  }
  // The value is copied into the table, which leaves the caller's map complete for
  // take_externals().
  state.variables.bind(name, VariableBinding{value, measure.cost, measure.nesting_depth});
  return {};
}

std::expected<void, QORError> bind_assignment(const ParseNode& assignment, FileState& state) {
  ChildCursor children(assignment);
  std::optional<ParseNode> variable = children.next();
  if (!variable) {
    return std::unexpected(make_plain_error("expected variable in var_assign"));
  }
  require_rule(*variable, Rule::variable);
  std::optional<ParseNode> value_node = children.next();
  if (!value_node) {
    return std::unexpected(make_plain_error("expected var_value in var_assign"));
  }
  auto binding = build_var_value(*value_node, state.context());
  // The variable is bound only after its value is complete, so a failure leaves the table
  // untouched and the new binding is not visible while its own value is being built.
  if (!binding) {
    return std::unexpected(std::move(binding.error()));
  }
  state.variables.bind(variable->text(), std::move(*binding));
  return {};
}

// Needs the variables but no budget, since it reads a single number and copies nothing that can
// grow. A requirement without a priority gets 1.
std::expected<std::uint16_t, QORError> build_priority(const std::optional<ParseNode>& node,
                                                      const VariableTable& variables) {
  if (!node) {
    return 1;
  }
  switch (node->rule()) {
    // There is no zero check as there is for a SELECT quantity: a written 0 gives priority 0.
    case Rule::quantity_single: {
      auto number = parse_u16(node->text());
      if (!number) {
        return std::unexpected(make_number_error("selection could not fit as u16", number.error()));
      }
      return *number;
    }
    case Rule::variable: {
      auto found = lookup_variable(variables, *node);
      if (!found) {
        return std::unexpected(std::move(found.error()));
      }
      const VarValue& value = (*found)->value;
      const auto* quantity = std::get_if<Quantity>(&value.value);
      if (quantity == nullptr) {
        return std::unexpected(wrong_kind_error(*node, "quantity for priority", value));
      }
      // The form decides, not the numbers: a variable holding 2-2 is a Many and is refused,
      // although both its ends are equal.
      if (const auto* single = std::get_if<Single>(&quantity->value)) {
        return single->value;
      }
      return std::unexpected(make_located_error(
          *node,
          "priority must be a single number, not a range (`" + std::string(node->text()) + "`)"));
    }
    default:
      fail_unreachable("unexpected priority rule: ", node->rule());
  }
}

// A literal is not charged here, as its bytes already stand in the document. A variable's text is
// charged at each use, because a short document can repeat a long one: 1000 bytes used by 50
// requirements spend 50000.
std::expected<Text, QORError> build_description(const ParseNode& node, FileState& state) {
  switch (node.rule()) {
    case Rule::string:
      return build_text_literal(node);
    case Rule::variable: {
      auto found = lookup_variable(state.variables, node);
      if (!found) {
        return std::unexpected(std::move(found.error()));
      }
      const VarValue& value = (*found)->value;
      if (const auto* text = std::get_if<Text>(&value.value)) {
        // Charged before the copy is made, so a text that exceeds the budget is not copied.
        if (auto spent = state.budget.spend(node, text->size()); !spent) {
          return std::unexpected(std::move(spent.error()));
        }
        return *text;
      }
      return std::unexpected(wrong_kind_error(node, "string for description", value));
    }
    default:
      fail_unreachable("unexpected description rule: ", node.rule());
  }
}

// Built in the order priority, description, query, which decides the error
// reported when several parts are wrong.
std::expected<QORRequirement, QORError> build_requirement(const ParseNode& statement_node,
                                                          FileState& state) {
  ChildCursor children(statement_node);
  // The children have to be taken in tree order, query first, although they are built in another
  // order. Only the third may be absent, so it stays optional.
  ParseNode query_node = require_child(children.next(), statement_node);
  ParseNode description_node = require_child(children.next(), statement_node);
  std::optional<ParseNode> priority_node = children.next();

  auto priority = build_priority(priority_node, state.variables);
  if (!priority) {
    return std::unexpected(std::move(priority.error()));
  }
  auto description = build_description(description_node, state);
  if (!description) {
    return std::unexpected(std::move(description.error()));
  }
  // Passing true allows LIMIT and refuses a range from zero. By now the description has been
  // charged, so the query has only what is left of the budget.
  auto query = build_query(query_node, state.requirement_context(), true);
  if (!query) {
    return std::unexpected(std::move(query.error()));
  }
  // The cost and nesting depth of the query are dropped; they matter for values that variables
  // copy, and a requirement is not bound to one.
  return QORRequirement{std::move(query->query), std::move(*description), *priority};
}

}  // namespace

StatementBuilder::StatementBuilder(ExternalValues externals, std::size_t input_size,
                                   std::size_t minimum_expansion_limit)
    : budget_(input_size, minimum_expansion_limit), externals_(std::move(externals)) {}

std::expected<void, QORError> StatementBuilder::build(const ParseNode& statement,
                                                      QORQueryFile& document) {
  FileState state{variables_, budget_, externals_};
  // Must be copied before any building starts, since the builders spend from budget_ directly
  // through `state`.
  const ExpansionBudget budget_before = budget_;
  auto restore_on_failure = [&](std::expected<void, QORError> outcome) {
    if (!outcome) {
      // Read before the budget is put back, because the restored copy no longer shows that this
      // statement ran out.
      expansion_exhausted_ = budget_.exhausted();
      budget_ = budget_before;
    }
    return outcome;
  };
  switch (statement.rule()) {
    case Rule::EOI:
      return {};
    case Rule::extern_decl:
      // Not wrapped in restore_on_failure, because binding an extern value reads the budget's
      // limit but spends nothing.
      return bind_extern(statement, state);
    case Rule::var_assign:
      return restore_on_failure(bind_assignment(statement, state));
    case Rule::special_statement: {
      auto requirement = build_requirement(statement, state);
      if (!requirement) {
        return restore_on_failure(std::unexpected(std::move(requirement.error())));
      }
      // Appended only when all its parts were built, so a failed requirement leaves the document
      // as it was. What it spent stays spent.
      document.requirements.push_back(std::move(*requirement));
      return {};
    }
    default:
      fail_unreachable(
          "should have { SOI ~ extern_decl* ~ (var_assign | special_statement)* ~ EOI }, got ",
          statement.rule());
  }
}

void StatementBuilder::forget(std::string_view name) {
  variables_.forget(name);
}

// Tells whether the caller supplied a value, not whether the document declares it. The map is
// keyed by std::string with the default hash, so the view has to be turned into a string for the
// lookup.
bool StatementBuilder::has_external(std::string_view name) const {
  return externals_.contains(std::string(name));
}

}  // namespace zavuro
