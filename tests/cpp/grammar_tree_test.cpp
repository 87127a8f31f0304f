/*
 * Pins down the trees the grammar builds, by comparing them as strings and by checking the exact
 * stretch of input a node covers. Shape tests render a whole tree through parsed_sexpr and compare
 * it with a written-out S-expression, either for one larger document or for a table of small
 * inputs. Inner nodes appear there without their text, so the span tests look up the first node of
 * a rule and compare what it consumed, blanks and comments included. A change of the grammar that
 * adds, drops or renames a node shows up here first as a differing string.
 */
#include <gtest/gtest.h>

#include <string>

#include "grammar/parser.hpp"
#include "grammar_test_support.hpp"

namespace zavuro {
namespace {

std::string parsed_sexpr(Rule entry, std::string_view input) {
  auto tree = parse(entry, input);
  if (!tree) {
    // No rendered tree can equal this, since a rendering begins with a rule name. The kind of
    // failure is dropped, so a case that expects a tree just shows a mismatch.
    return "<no match>";
  }
  return testing::sexpr(*tree);
}

TEST(GrammarTree, AcceptedDocumentHasExpectedShape) {
  const std::string document =
      "// major requirements\n"
      "extern $electives;\n"
      "$core = [CLASS(MATH 1200), CLASS(MATH 1210L)];\n"
      "$intro = \"a \"\"b\"\" c\";\n"
      "SELECT 2 FROM $core : $intro : 1;\n"
      "SELECT 1-2 FROM [TAG(\"W\"), RANGE(MATH 1000, MATH 2000)] : \"x\";\n"
      "LIMIT 1 FROM SELECT 3 FROM $electives : \"y\";\n";
  // The subtree for the word CLASS as the name of a query, spliced into the expected string twice.
  const std::string klass = "query_name(class[CLASS])";
  // Keywords such as SELECT and FROM have nodes, while extern, colons, commas, brackets and
  // comments leave none. The description and the priority follow the statement directly, without a
  // node around them. In the last statement, "y" stands beside the outer LIMIT statement and not
  // inside the nested SELECT, because a nested query takes no description.
  const std::string expected =
      "file("
      "extern_decl(variable[$electives]) "
      "var_assign(variable[$core] var_value(selector_list("
      "selector_single(XYZ(" +
      klass +
      " query_argument(class_argument(department_id[MATH] class_id[1200])))) "
      "selector_single(XYZ(" +
      klass +
      " query_argument(class_argument(department_id[MATH] class_id[1210L]))))))) "
      "var_assign(variable[$intro] var_value(string[\"a \"\"b\"\" c\"])) "
      "special_statement(statement(select[SELECT] quantity(quantity_single[2]) from[FROM] "
      "selector(selector_single(variable[$core]))) variable[$intro] quantity_single[1]) "
      "special_statement(statement(select[SELECT] "
      "quantity(quantity_many(quantity_single[1] quantity_single[2])) from[FROM] "
      "selector(selector_list("
      "selector_single(XYZ(query_name(tag[TAG]) query_argument(string[\"W\"]))) "
      "selector_single(XYZ(query_name(range[RANGE]) "
      "query_argument(class_argument(department_id[MATH] class_id[1000])) "
      "query_argument(class_argument(department_id[MATH] class_id[2000]))))))) "
      "string[\"x\"]) "
      "special_statement(statement(limit[LIMIT] quantity(quantity_single[1]) from[FROM] "
      "selector(selector_single(statement(select[SELECT] quantity(quantity_single[3]) "
      "from[FROM] selector(selector_single(variable[$electives]))))))"
      " string[\"y\"]) "
      "EOI[])";
  EXPECT_EQ(parsed_sexpr(Rule::file, document), expected);
}

// The entry rule matters as much as the input: Rule::file has to reach the end of the text and
// adds an EOI node, while Rule::var_value stops where its value ends.
struct TreeCase {
  Rule entry;
  std::string input;
  std::string tree;
};

// GoogleTest finds this through the namespace of the type. Without it, a failing case would be
// printed as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) {
  *os << c.input;
}

// Empty on purpose of use: it only ties the two tables below to the same test body.
class GrammarTreeShape : public ::testing::TestWithParam<TreeCase> {};

TEST_P(GrammarTreeShape, Matches) {
  EXPECT_EQ(parsed_sexpr(GetParam().entry, GetParam().input), GetParam().tree);
}

// The subtree for MATH 1234, shared by the cases below. It is the same with or without a blank in
// the source, as the input "MATH1234" shows.
const std::string kMath1234 = "class_argument(department_id[MATH] class_id[1234])";

// A value need not use up its input: "1 trailing words" gives the quantity 1 and leaves the rest.
// A range allows no blanks around its dash, so "1-3" is a quantity_many with two numbers, while "1
// - 3" ends after the 1.
INSTANTIATE_TEST_SUITE_P(
    CallerValues, GrammarTreeShape,
    ::testing::Values(
        TreeCase{Rule::var_value, "1", "var_value(quantity_single[1])"},
        TreeCase{Rule::var_value, "1-3",
                 "var_value(quantity_many(quantity_single[1] quantity_single[3]))"},
        TreeCase{Rule::var_value, "\"text\"", "var_value(string[\"text\"])"},
        TreeCase{Rule::var_value, "MATH 1234", "var_value(" + kMath1234 + ")"},
        TreeCase{Rule::var_value, "CLASS(MATH 1234)",
                 "var_value(XYZ(query_name(class[CLASS]) query_argument(" + kMath1234 + ")))"},
        TreeCase{Rule::var_value, "[CLASS(MATH 1234)]",
                 "var_value(selector_list(selector_single(XYZ(query_name(class[CLASS]) "
                 "query_argument(" +
                     kMath1234 + ")))))"},
        TreeCase{Rule::var_value, "1 - 3", "var_value(quantity_single[1])"},
        TreeCase{Rule::var_value, "1 trailing words", "var_value(quantity_single[1])"},
        // Outside a statement a list is still spaced inside.
        TreeCase{Rule::var_value, "[ $a ,// c\n $b ]",
                 "var_value(selector_list(selector_single(variable[$a]) "
                 "selector_single(variable[$b])))"}));

// Each tree ends in EOI[], even for empty input or a lone comment. With variables for both
// description and priority, as in "$d : $p", the two nodes have the same rule and just their order
// tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Documents, GrammarTreeShape,
    ::testing::Values(
        TreeCase{Rule::file, "", "file(EOI[])"},
        TreeCase{Rule::file, " \t\r\n// only a comment", "file(EOI[])"},
        TreeCase{Rule::file, "extern$a;extern $b;",
                 "file(extern_decl(variable[$a]) extern_decl(variable[$b]) EOI[])"},
        TreeCase{Rule::file, "$x=1;SELECT 1 FROM $x:\"x\";",
                 "file(var_assign(variable[$x] var_value(quantity_single[1])) "
                 "special_statement(statement(select[SELECT] quantity(quantity_single[1]) "
                 "from[FROM] selector(selector_single(variable[$x]))) string[\"x\"]) EOI[])"},
        // Keywords need no space after them.
        TreeCase{Rule::file, "SELECT1FROMCLASS(MATH1234):\"x\";",
                 "file(special_statement(statement(select[SELECT] quantity(quantity_single[1]) "
                 "from[FROM] selector(selector_single(XYZ(query_name(class[CLASS]) "
                 "query_argument(" +
                     kMath1234 + "))))) string[\"x\"]) EOI[])"},
        TreeCase{Rule::file, "SELECT $n FROM $s : $d : $p;",
                 "file(special_statement(statement(select[SELECT] quantity(variable[$n]) "
                 "from[FROM] selector(selector_single(variable[$s]))) variable[$d] variable[$p]) "
                 "EOI[])"},
        // A nested query inside a list ends at its own selector.
        TreeCase{Rule::file, "$l = [SELECT 1 FROM MATH 1234, MATH 2000];",
                 "file(var_assign(variable[$l] var_value(selector_list("
                 "selector_single(statement(select[SELECT] quantity(quantity_single[1]) "
                 "from[FROM] selector(selector_single(" +
                     kMath1234 +
                     ")))) "
                     "selector_single(class_argument(department_id[MATH] class_id[2000]))))) "
                     "EOI[])"},
        // SELECT as a selector that cannot start a query becomes a class argument.
        TreeCase{Rule::file, "SELECT 1 FROM SELECT 1234 : \"x\";",
                 "file(special_statement(statement(select[SELECT] quantity(quantity_single[1]) "
                 "from[FROM] selector(selector_single(class_argument(bad_department_id[SELECT] "
                 "class_id[1234])))) string[\"x\"]) EOI[])"}));

// The rule picks the node and text is the exact stretch it must cover. Where a rule occurs more
// than once, the first in pre-order counts, so an input has to place the wanted node first.
struct SpanCase {
  std::string input;
  Rule rule;
  std::string text;
};

// Some cases share an input and differ in the rule, so the printed text alone does not identify a
// case; the index in the test's name does.
void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.input;
}

// The text of the first node of `rule` in pre-order.
std::string first_text(const ParseTree& tree, Rule rule) {
  // Ascending indexes are pre-order, so a parent is met before its descendants and an outer node
  // wins over a nested one of the same rule.
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    if (tree.record(index).rule == rule) {
      return std::string(ParseNode(&tree, index).text());
    }
  }
  return "<absent>";
}

class GrammarSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(GrammarSpan, NodeTextIsWhatItsRuleConsumed) {
  auto tree = parse(Rule::file, GetParam().input);
  // Must stop the test on failure, because the tree is read right after it.
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(first_text(*tree, GetParam().rule), GetParam().text);
}

// With a priority, a special_statement ends at the priority's last digit; the blank before the
// semicolon stays outside. A var_assign leaves out the blanks around it and the semicolon, while
// file covers them all. In the string cases, a backslash does not escape the closing quote, and
// "//" between quotes starts no comment.
INSTANTIATE_TEST_SUITE_P(
    Spans, GrammarSpan,
    ::testing::Values(
        // Without a priority the skip before the missing priority is kept.
        SpanCase{"SELECT 1 FROM $a : \"d\" // c\n ;", Rule::special_statement,
                 "SELECT 1 FROM $a : \"d\" // c\n "},
        SpanCase{"SELECT 1 FROM $a : \"d\" : 2 ;", Rule::special_statement,
                 "SELECT 1 FROM $a : \"d\" : 2"},
        SpanCase{"SELECT 1 FROM $a : \"d\" ;", Rule::statement, "SELECT 1 FROM $a"},
        SpanCase{"  $a = [ $b ] ;", Rule::var_assign, "$a = [ $b ]"},
        SpanCase{"  $a = [ $b ] ;", Rule::file, "  $a = [ $b ] ;"},
        SpanCase{"SELECT 1 FROM TAG( \"a\" , MATH   1234L ) : \"\" ;", Rule::XYZ,
                 "TAG( \"a\" , MATH   1234L )"},
        SpanCase{"SELECT 1 FROM TAG( \"a\" , MATH   1234L ) : \"\" ;", Rule::class_argument,
                 "MATH   1234L"},
        SpanCase{"$s = \"a\"\"b\";", Rule::string, "\"a\"\"b\""},
        SpanCase{"$s = \"\";", Rule::string, "\"\""},
        SpanCase{"$s = \"a\\\";", Rule::string, "\"a\\\""},
        SpanCase{"$s = \"// é\";", Rule::string, "\"// é\""},
        SpanCase{"$q = 007;", Rule::quantity_single, "007"},
        SpanCase{"$a_1 = 1;", Rule::variable, "$a_1"}, SpanCase{"$_ = 1;", Rule::variable, "$_"}));

// The comment has no line feed, so the end of the input closes it. The input is 23 bytes long, and
// EOI must start and end at 23, behind the comment and not behind the semicolon at 9.
TEST(GrammarTree, EndOfInputIsLastChildWithEmptySpanAtEnd) {
  const std::string input = "extern $a;  // trailing";
  auto tree = parse(Rule::file, input);
  ASSERT_TRUE(tree.has_value());
  ParseNode file = *tree->top_level().begin();
  EXPECT_EQ(file.start(), 0u);
  EXPECT_EQ(file.end(), input.size());
  // Starting from the file node means that a file without children would fail the check for EOI
  // below.
  ParseNode last = file;
  for (ParseNode child : file.children()) {
    last = child;
  }
  EXPECT_EQ(last.rule(), Rule::EOI);
  EXPECT_EQ(last.start(), input.size());
  EXPECT_EQ(last.end(), input.size());
}

}  // namespace
}  // namespace zavuro
