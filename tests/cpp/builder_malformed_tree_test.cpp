/*
 * Feeds hand-built, ill-formed parse trees to the builders and compares each outcome with a fixed
 * list of strings. A nested Shape is flattened into node records, wrapped in a ParseTree, and the
 * top node goes to one Builder through run. Returned errors, internal faults and success all
 * become strings, so a single table can hold cases of either kind. In that table a missing child
 * gives a returned error, while a child of the wrong rule gives an internal fault.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/internal_fault.hpp"
#include "error_chain_description.hpp"
#include "parser/builders.hpp"
#include "tree/parse_tree.hpp"

// The grammar never produces these trees; the builders still answer them with
// their guard errors or internal faults, whose texts are fixed.
namespace zavuro {
namespace {

using testing::describe_error;

// A node over [0, end) of the input "1".
struct Shape {
  Rule rule;
  std::vector<Shape> children;
  // Stays 0 in shapes whose text does not matter, which makes them empty spans at the start of the
  // input.
  std::uint32_t end = 0;
};

// Appends the shape and its descendants in preorder, so a parent always comes before its children.
// The node is remembered by index and not by reference, because the recursive calls grow the
// vector and may move its elements.
void flatten(const Shape& shape, std::vector<NodeRecord>& records) {
  std::size_t index = records.size();
  // The last field is a placeholder until the whole subtree has been appended.
  records.push_back({shape.rule, 0, shape.end, 0});
  for (const Shape& child : shape.children) {
    flatten(child, records);
  }
  // The end is one past the last descendant. For kOne the records are quantity at 0 and
  // quantity_single at 1, and both get subtree_end 2.
  records[index].subtree_end = static_cast<std::uint32_t>(records.size());
}

ParseTree tree_of(const Shape& shape) {
  std::vector<NodeRecord> records;
  flatten(shape, records);
  return ParseTree("1", std::move(records));
}

using Builder = std::function<std::vector<std::string>(const ParseNode&, const BuildContext&)>;

// Brings the different result types of the builders to one comparable form. No case expects
// "<built>", so a builder that accepts a malformed tree fails its row. The text given to
// describe_error must be the same "1" that tree_of uses.
template <typename Result>
std::vector<std::string> outcome(const std::expected<Result, QORError>& result) {
  if (result) {
    return {"<built>"};
  }
  return describe_error(result.error(), "1");
}

const Builder kFile = [](const ParseNode& node, const BuildContext&) {
  return outcome(build_file(node, {}, node.tree().input().size()));
};
const Builder kQuery = [](const ParseNode& node, const BuildContext& context) {
  return outcome(build_query(node, context, true));
};
const Builder kValue = [](const ParseNode& node, const BuildContext& context) {
  return outcome(build_var_value(node, context));
};
const Builder kSingle = [](const ParseNode& node, const BuildContext& context) {
  return outcome(build_selector_single(node, context));
};
const Builder kFunction = [](const ParseNode& node, const BuildContext& context) {
  return outcome(build_function_selector(node, context));
};

// Runs the builder with no variables defined and a budget of 0. The tree is a local that the node
// refers to, so the outcome must be plain strings that survive it.
std::vector<std::string> run(const Builder& builder, const Shape& shape) {
  ParseTree tree = tree_of(shape);
  VariableTable variables;
  ExpansionBudget budget(0);
  const BuildContext context{variables, budget};
  try {
    return builder(*tree.top_level().begin(), context);
  } catch (const InternalFault& fault) {
    // The prefix keeps a thrown fault apart from a returned error with the same words.
    return {"fault: " + std::string(fault.what())};
  }
}

const Shape kSelect{Rule::select, {}};
const Shape kFrom{Rule::from, {}};
// Covers the input "1", so the quantity builds and the cases that use it get as far as the from
// and selector checks.
const Shape kOne{Rule::quantity, {{Rule::quantity_single, {}, 1}}, 1};
const Shape kString{Rule::string, {}};

struct Case {
  const char* name;
  const Builder& builder;
  Shape tree;
  std::vector<std::string> expected;
};

TEST(BuilderMalformedTree, GuardsAndFaults) {
  // Includes the "fault: " prefix that run adds, so rows built on it expect a throw.
  const std::string unreachable = "fault: internal error: entered unreachable code: ";
  // The rows from "no select" to "no selector" add one child at a time, so each guard is reached
  // in turn. The rows about a bad quantity or selector supply all the other parts, so no
  // missing-part guard can answer instead. Where two strings are expected, the outer context comes
  // before its cause.
  const Case cases[] = {
      {"file child",
       kFile,
       {Rule::file, {kString}},
       {unreachable +
        "should have { SOI ~ extern_decl* ~ (var_assign | special_statement)* ~ EOI }, got "
        "string"}},
      {"empty extern",
       kFile,
       {Rule::file, {{Rule::extern_decl, {}}}},
       {"expected variable in extern_decl"}},
      {"empty assignment",
       kFile,
       {Rule::file, {{Rule::var_assign, {}}}},
       {"expected variable in var_assign"}},
      {"assignment without value",
       kFile,
       {Rule::file, {{Rule::var_assign, {{Rule::variable, {}}}}}},
       {"expected var_value in var_assign"}},
      {"priority rule",
       kFile,
       {Rule::file, {{Rule::special_statement, {{Rule::statement, {}}, kString, kString}}}},
       {unreachable + "unexpected priority rule: string"}},
      {"description rule",
       kFile,
       {Rule::file, {{Rule::special_statement, {{Rule::statement, {}}, kFrom}}}},
       {unreachable + "unexpected description rule: from"}},
      {"empty value", kValue, {Rule::var_value, {}}, {"expected value in var_value"}},
      {"value rule",
       kValue,
       {Rule::var_value, {{Rule::variable, {}}}},
       {unreachable + "unexpected var_value inner: variable"}},
      {"no select",
       kQuery,
       {Rule::statement, {}},
       {"should have { select ~ quantity ~ from ~ selector ~ semicolon }, missing select"}},
      {"no quantity",
       kQuery,
       {Rule::statement, {kSelect}},
       {"should have { select ~ quantity ~ from ~ selector ~ semicolon }, missing quantity"}},
      {"no from",
       kQuery,
       {Rule::statement, {kSelect, kOne}},
       {"should have { select ~ quantity ~ from ~ selector ~ semicolon }, missing from"}},
      {"no selector",
       kQuery,
       {Rule::statement, {kSelect, kOne, kFrom}},
       {"should have { select ~ quantity ~ from ~ selector ~ semicolon }, missing selector"}},
      {"keyword rule", kQuery, {Rule::statement, {kFrom}}, {unreachable + "from"}},
      {"empty quantity",
       kQuery,
       {Rule::statement, {kSelect, {Rule::quantity, {}}, kFrom, {Rule::selector, {}}}},
       {"failed parsing quantity",
        "should have { quantity_single | quantity_multiple | variable }"}},
      {"quantity rule",
       kQuery,
       {Rule::statement, {kSelect, {Rule::quantity, {kString}}, kFrom, {Rule::selector, {}}}},
       {unreachable + "should have { quantity_many | quantity_single | variable }, got string"}},
      {"empty selector",
       kQuery,
       {Rule::statement, {kSelect, kOne, kFrom, {Rule::selector, {}}}},
       {"failed parsing selector", "should have { selector_list | selector_single }"}},
      {"selector rule",
       kQuery,
       {Rule::statement, {kSelect, kOne, kFrom, {Rule::selector, {kString}}}},
       {unreachable + "should have { selector_list | selector_single }"}},
      {"empty single selector",
       kSingle,
       {Rule::selector_single, {}},
       {"should have { statement | XYZ | class_argument | variable }"}},
      {"single selector rule",
       kSingle,
       {Rule::selector_single, {kString}},
       {unreachable + "should have { statement | XYZ | class_argument | variable }, got string"}},
      {"empty call", kFunction, {Rule::XYZ, {}}, {"XYZ should have query_name"}},
      {"argument rule",
       kFunction,
       {Rule::XYZ,
        {{Rule::query_name, {{Rule::tag, {}}}},
         {Rule::query_argument, {{Rule::quantity_single, {}}}}}},
       {unreachable + "should have { string | class_argument | variable }, got quantity_single"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.builder, c.tree), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zavuro
