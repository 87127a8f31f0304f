/*
 * Checks how build_class_argument turns a department and a class id node into a Class, and which
 * error wins when something is wrong. Each test lays out a flat tree, one root with leaf children,
 * over a short input and passes its top node to the builder. Failures are compared either as whole
 * plain or number errors, or through the single located diagnostic with its message and span.
 * Together the tests fix the order of checks: department shape, presence of the class id, number
 * conversion, then catalog lookup.
 */
#include "parser/class_argument.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/internal_fault.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

using Span = std::pair<std::uint32_t, std::uint32_t>;

// A tree holding one node of `rule` over the whole input, with leaf children of
// the given rules and spans.
ParseTree tree_with_children(std::string_view input,
                             const std::vector<std::pair<Rule, Span>>& children,
                             Rule rule = Rule::class_argument) {
  const auto child_count = static_cast<std::uint32_t>(children.size());
  std::vector<NodeRecord> nodes;
  // The root is record 0 and its subtree ends one past the last child, at child_count + 1.
  nodes.push_back(NodeRecord{rule, 0, static_cast<std::uint32_t>(input.size()), child_count + 1});
  for (std::uint32_t i = 0; i < child_count; ++i) {
    const auto& [child_rule, span] = children[i];
    // Child i sits at index i + 1 and has no children, so its subtree ends at i + 2. With two
    // children the ends are 3 for the root, then 2 and 3.
    nodes.push_back(NodeRecord{child_rule, span.first, span.second, i + 2});
  }
  return ParseTree(input, std::move(nodes));
}

// "DEPT<blanks>ID": the department is the first word, the class id the last.
ParseTree class_argument_tree(std::string_view input, Rule department_rule = Rule::department_id) {
  // The department ends at the first blank or digit, so inputs without a blank work too.
  // "MATH1200" gives [0, 4) and [4, 8), while "MATH   0120" gives [0, 4) and [7, 11). The input
  // must contain a digit, or npos would be cast to a huge offset.
  const auto department_end = static_cast<std::uint32_t>(input.find_first_of(" 0123456789"));
  const auto class_id_start = static_cast<std::uint32_t>(input.find_first_of("0123456789"));
  return tree_with_children(
      input, {{department_rule, {0, department_end}},
              {Rule::class_id, {class_id_start, static_cast<std::uint32_t>(input.size())}}});
}

// The node refers to the tree, so callers keep the tree in a named local.
std::expected<Class, QORError> build(const ParseTree& tree) {
  return build_class_argument(*tree.top_level().begin());
}

// Returns a reference, so the caller must keep the error alive while using it.
const Diagnostic& only_diagnostic(const QORError& error) {
  EXPECT_EQ(error.links().size(), 1u);
  const auto* located = std::get_if<LocatedLink>(&error.links().front());
  if (located == nullptr) {
    // Throws because a fatal gtest assertion needs a void function, and going on would dereference
    // null.
    throw std::logic_error("the error is not located");
  }
  return located->diagnostic;
}

TEST(ClassArgumentTest, BuildsTheClass) {
  struct Case {
    std::string_view input;
    Class expected;
  };
  // A trailing L sets the lab flag and is not part of the number. Leading zeros do not change the
  // value, so "0120" is 120, and "0000" is accepted as 0.
  const Case kCases[] = {
      {"MATH 1200", {"MATH", 1200, false}}, {"MATH 1200L", {"MATH", 1200, true}},
      {"MATH1200", {"MATH", 1200, false}},  {"MATH   0120", {"MATH", 120, false}},
      {"MATH 0000", {"MATH", 0, false}},    {"C&I 9999L", {"C&I", 9999, true}},
      {"ACC 1000", {"ACC", 1000, false}},
  };
  for (const Case& c : kCases) {
    const ParseTree tree = class_argument_tree(c.input);
    const auto result = build(tree);
    // Must be fatal, since the next line dereferences the result. The report is only made on
    // failure, when there is an error to read.
    ASSERT_TRUE(result.has_value()) << c.input << ": " << report_text(result.error());
    EXPECT_EQ(*result, c.expected) << c.input;
  }
}

// The class ids are all valid, so only the department node's rule can cause the error. The inputs
// are too short, too long and lower case, and the span must cover the department alone.
TEST(ClassArgumentTest, RejectsMalformedDepartmentOnItsNode) {
  for (std::string_view input : {"MA 1200", "MATHS 1200", "mathematics1200"}) {
    const ParseTree tree = class_argument_tree(input, Rule::bad_department_id);
    const auto result = build(tree);
    ASSERT_FALSE(result.has_value()) << input;
    const Diagnostic& diagnostic = only_diagnostic(result.error());
    EXPECT_EQ(diagnostic.message, "departments must be 3-4 uppercase ASCII character symbols");
    EXPECT_EQ(diagnostic.start, 0u);
    EXPECT_EQ(diagnostic.end, input.find_first_of(" 0123456789")) << input;
  }
}

TEST(ClassArgumentTest, RejectsUnknownDepartmentWithSuggestion) {
  const std::string input = "MTH 1200";
  const ParseTree tree = class_argument_tree(input);
  const auto result = build(tree);
  ASSERT_FALSE(result.has_value());
  const Diagnostic& diagnostic = only_diagnostic(result.error());
  EXPECT_EQ(diagnostic.message,
            "this department does not exist in Zorv's course catalog (Did you mean: MATH)");
  EXPECT_EQ(diagnostic.start, 0u);
  EXPECT_EQ(diagnostic.end, 3u);
}

// The expected suggestion is asked from suggest_department itself, so the test does not depend on
// which code the catalog offers.
TEST(ClassArgumentTest, SuggestionForAnUnrelatedCodeComesFromTheCatalog) {
  const ParseTree tree = class_argument_tree("QQQQ 1200L");
  const auto result = build(tree);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(only_diagnostic(result.error()).message,
            "this department does not exist in Zorv's course catalog (Did you mean: " +
                std::string(*suggest_department("QQQQ")) + ")");
}

TEST(ClassArgumentTest, LowerCaseCodeIsUnknown) {
  // The grammar never yields such a department_id; the catalog lookup must
  // still compare exactly.
  const ParseTree tree = class_argument_tree("math 1200");
  const auto result = build(tree);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(only_diagnostic(result.error()).message,
            "this department does not exist in Zorv's course catalog (Did you mean: MATH)");
}

TEST(ClassArgumentTest, MissingChildrenArePlainErrors) {
  const ParseTree no_children = tree_with_children("", {});
  EXPECT_EQ(build(no_children).error(), make_plain_error("expected department_id"));

  // MATH is well formed and known, so the absent class id is the only thing left to report.
  const ParseTree no_class_id = tree_with_children("MATH", {{Rule::department_id, {0, 4}}});
  EXPECT_EQ(build(no_class_id).error(), make_plain_error("expected class_id"));

  // The department is checked for shape before the class id is looked for.
  const ParseTree bad_and_no_class_id =
      tree_with_children("MA", {{Rule::bad_department_id, {0, 2}}});
  EXPECT_EQ(only_diagnostic(build(bad_and_no_class_id).error()).message,
            "departments must be 3-4 uppercase ASCII character symbols");
}

TEST(ClassArgumentTest, ClassIdThatDoesNotConvertIsReportedBeforeTheDepartment) {
  struct Case {
    std::string_view input;
    NumberFormatFailure reason;
  };
  // 99999 exceeds 65535, the largest u16. "L" alone is taken as the lab marker and leaves no
  // digits, and "12LL" loses one L and still holds another. The QQQQ rows also have an unknown
  // department, which shows that conversion comes before the lookup.
  const Case kCases[] = {
      {"MATH 99999", NumberFormatFailure::TooLarge},
      {"QQQQ 99999", NumberFormatFailure::TooLarge},
      {"QQQQ L", NumberFormatFailure::Empty},
      {"MATH 12LL", NumberFormatFailure::InvalidDigit},
  };
  for (const Case& c : kCases) {
    // Found from the blank and not from the first digit, because "QQQQ L" has no digit. That is
    // why class_argument_tree is not used here.
    const auto class_id_start = static_cast<std::uint32_t>(c.input.find(' ') + 1);
    const ParseTree tree = tree_with_children(
        c.input, {{Rule::department_id, {0, 4}},
                  {Rule::class_id, {class_id_start, static_cast<std::uint32_t>(c.input.size())}}});
    const auto result = build(tree);
    ASSERT_FALSE(result.has_value()) << c.input;
    EXPECT_EQ(result.error(), make_number_error("could not parse class_id into u16", c.reason))
        << c.input;
  }
}

// Both children are valid, so the root's rule alone triggers the fault. It is thrown and not
// returned as an error.
TEST(ClassArgumentTest, NodeOfAnotherRuleIsAnInternalFault) {
  const ParseTree tree = tree_with_children(
      "MATH 1200", {{Rule::department_id, {0, 4}}, {Rule::class_id, {5, 9}}}, Rule::var_value);
  EXPECT_THROW(build(tree), InternalFault);
}

}  // namespace
}  // namespace zavuro
