/*
 * Pins down how single tokens are read: query names, department codes, class numbers, quantities,
 * strings, whitespace and comments. Accepted inputs are parsed and their tree, written out as
 * text, is compared with the expected one; rejected inputs are compared by failure position and
 * expected rules. Most tokens enter through var_value, which may stop before the end of the input,
 * so a row can match while bytes are left over. Whitespace, comments and statement keywords need
 * the file rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "grammar/parser.hpp"
#include "grammar_test_support.hpp"

namespace zavuro {
namespace {

struct TokenCase {
  std::string value;
  // Expected text of the tree: inner nodes put their children in parentheses, leaves show the
  // matched bytes in square brackets.
  std::string tree;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.value;
}

class GrammarToken : public ::testing::TestWithParam<TokenCase> {};

// Parsed as a caller-supplied value, which reaches every token rule but the
// keywords of statements.
TEST_P(GrammarToken, ParsesAsValue) {
  auto tree = parse(Rule::var_value, GetParam().value);
  // Has to be an ASSERT, because the next line dereferences the tree.
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(testing::sexpr(*tree), GetParam().tree);
}

// Expects the argument to be the variable $a, so inputs paired with this helper have to end in
// "($a)". For example, call("tag[tag]") gives var_value(XYZ(query_name(tag[tag])
// query_argument(variable[$a]))).
std::string call(std::string_view name_node) {
  return "var_value(XYZ(query_name(" + std::string(name_node) + ") query_argument(variable[$a])))";
}

// The department is passed as a finished node, so one helper serves both department_id and
// bad_department_id, while class_id is only the matched text.
std::string class_value(std::string_view department, std::string_view class_id) {
  return "var_value(class_argument(" + std::string(department) + " class_id[" +
         std::string(class_id) + "]))";
}

// A keyword counts only when it is all upper or all lower case and the name ends right after it;
// other names become bad_query and still parse. So "Class" and "CLASSES" are both bad_query. A
// name may begin with a digit: "2x($a)" is read as a call, not as the quantity 2.
INSTANTIATE_TEST_SUITE_P(
    QueryNames, GrammarToken,
    ::testing::Values(TokenCase{"CLASS($a)", call("class[CLASS]")},
                      TokenCase{"class($a)", call("class[class]")},
                      TokenCase{"Class($a)", call("bad_query[Class]")},
                      TokenCase{"CLASSES($a)", call("bad_query[CLASSES]")},
                      TokenCase{"TAG_DEPT($a)", call("tag_dept[TAG_DEPT]")},
                      TokenCase{"tag($a)", call("tag[tag]")},
                      TokenCase{"DIST_DEPT($a)", call("dist_dept[DIST_DEPT]")},
                      TokenCase{"dist($a)", call("dist[dist]")},
                      TokenCase{"RANGE_TAG($a)", call("range_tag[RANGE_TAG]")},
                      TokenCase{"range_dist($a)", call("range_dist[range_dist]")},
                      TokenCase{"RANGE($a)", call("range[RANGE]")},
                      TokenCase{"PLACEMENT($a)", call("placement[PLACEMENT]")},
                      TokenCase{"RANGE_TAGS($a)", call("bad_query[RANGE_TAGS]")},
                      // The keyword choice is not retried after the lookahead fails.
                      TokenCase{"TAG_DEPTX($a)", call("bad_query[TAG_DEPTX]")},
                      TokenCase{"TAG_($a)", call("bad_query[TAG_]")},
                      TokenCase{"range9($a)", call("bad_query[range9]")},
                      TokenCase{"dist_dept($a)", call("dist_dept[dist_dept]")},
                      TokenCase{"RANGE_DIST($a)", call("range_dist[RANGE_DIST]")},
                      TokenCase{"range_Tag($a)", call("bad_query[range_Tag]")},
                      TokenCase{"2x($a)", call("bad_query[2x]")}));

// Four characters, each an upper-case letter or "&", make a department_id; the codes of one, two,
// five or more letters here become bad_department_id. Blanks before the number are optional and
// may repeat, and an upper-case L belongs to the class_id.
INSTANTIATE_TEST_SUITE_P(
    ClassArguments, GrammarToken,
    ::testing::Values(TokenCase{"MATH1234", class_value("department_id[MATH]", "1234")},
                      TokenCase{"MATH   1234L", class_value("department_id[MATH]", "1234L")},
                      TokenCase{"M&E 1234", class_value("department_id[M&E]", "1234")},
                      TokenCase{"&&&& 1234", class_value("department_id[&&&&]", "1234")},
                      TokenCase{"MATHS 1234", class_value("bad_department_id[MATHS]", "1234")},
                      TokenCase{"MATHEMATICS1234",
                                class_value("bad_department_id[MATHEMATICS]", "1234")},
                      TokenCase{"MA 1234", class_value("bad_department_id[MA]", "1234")},
                      TokenCase{"m 1234", class_value("bad_department_id[m]", "1234")},
                      // The fifth digit and a lower-case l are left for the caller.
                      TokenCase{"MATH 12345", class_value("department_id[MATH]", "1234")},
                      TokenCase{"MATH 1234l", class_value("department_id[MATH]", "1234")}));

// String leaves keep their quotes. A backslash does not escape: the third input ends at the quote
// right after it, and the rest stays unread. Four quotes in a row form one string.
INSTANTIATE_TEST_SUITE_P(Literals, GrammarToken,
                         ::testing::Values(TokenCase{"99999", "var_value(quantity_single[99999])"},
                                           TokenCase{"\"\"\"\"", "var_value(string[\"\"\"\"])"},
                                           TokenCase{"\"a\\\" b\"", "var_value(string[\"a\\\"])"},
                                           TokenCase{"\"naïve ü\"",
                                                     "var_value(string[\"naïve ü\"])"}));

// The entry rule is part of the row because keywords and leading whitespace can only be tested
// through file, while class codes go through var_value.
struct RejectCase {
  Rule entry;
  std::string input;
  std::size_t position;
  std::vector<Rule> expected;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.input;
}

class GrammarLexicalReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(GrammarLexicalReject, FailsAtToken) {
  const ParseFailure failure = testing::parse_failure(GetParam().entry, GetParam().input);
  EXPECT_EQ(failure.position, GetParam().position);
  EXPECT_EQ(failure.expected, GetParam().expected);
}

using enum Rule;

// In "SELECT $a-b" the variable takes offsets 7 and 8, so FROM is wanted at 9, where the "-"
// stands. In "SELECT 1- 3" the "-" at 8 does start a range, and the blank at 9 is no digit. The
// no-break space is a separate literal because the "e" of extern is a hex digit and would
// otherwise extend the \xA0 escape.
INSTANTIATE_TEST_SUITE_P(Tokens, GrammarLexicalReject,
                         ::testing::Values(
                             // Mixed-case codes of three or four letters: bad_department_id takes
                             // two letters and no course number follows.
                             RejectCase{var_value, "Math 1234", 2, {class_id}},
                             RejectCase{var_value, "math 1234", 2, {class_id}},
                             // Only blank, tab, CR and LF are whitespace.
                             RejectCase{file, "\fextern $a;", 0, {Rule::file}},
                             RejectCase{file,
                                        "\xC2\xA0"
                                        "extern $a;",
                                        0,
                                        {Rule::file}},
                             // Keywords of statements are upper case only.
                             RejectCase{file, "SELECT 1 from $a : \"x\";", 9, {from}},
                             RejectCase{file, "Extern $a;", 0, {Rule::file}},
                             // "-" ends a variable; a range needs its digits on both sides.
                             RejectCase{file, "SELECT $a-b FROM $c : \"x\";", 9, {from}},
                             RejectCase{
                                 file, "SELECT 1- 3 FROM $c : \"x\";", 9, {quantity_single}}));

// The first comment swallows the carriage return and stops at the line feed; the second has no
// line feed and ends with the input. Neither leaves a node in the tree.
TEST(GrammarLexical, CommentRunsToLineFeedIncludingCarriageReturn) {
  auto tree = parse(Rule::file, "extern $a; // note\r\nextern $b;// last");
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(testing::sexpr(*tree),
            "file(extern_decl(variable[$a]) extern_decl(variable[$b]) EOI[])");
}

// Comments and strings take whole characters, so a stray lead byte takes the
// bytes after it with it, even a line feed or a quote.
TEST(GrammarLexical, LeadBytesCarryTheFollowingBytesIntoCommentsAndStrings) {
  struct Case {
    Rule entry;
    std::string input;
    std::string tree;  // empty when the parse fails
  };
  // \xE0 announces three bytes, so it takes the line feed and the "e" of the first extern; the
  // comment then runs on to the next line feed and only $b is declared. \xF0 takes all three line
  // feeds. In strings, \xC3 takes the quote after it, so a second quote is needed to close. \xE2
  // carries a CR and LF into a string, but fails when only one byte follows.
  const Case cases[] = {
      {Rule::file, "//\xE0\nextern $a;\nextern $b;", "file(extern_decl(variable[$b]) EOI[])"},
      {Rule::file, "// \xF0\n\n\nextern $a;", "file(EOI[])"},
      {Rule::file, "extern $a; //\xC3", "file(extern_decl(variable[$a]) EOI[])"},
      {Rule::var_value, "\"\xC3\"\"", "var_value(string[\"\xC3\"\"])"},
      {Rule::var_value, "\"\xC3\"", ""},
      {Rule::var_value, "\"\xE2\r\n\"", "var_value(string[\"\xE2\r\n\"])"},
      {Rule::var_value, "\"a\xE2\"", ""},
  };
  for (const Case& c : cases) {
    auto tree = parse(c.entry, c.input);
    // A failed parse is turned into an empty string, which cannot equal a tree's text, since that
    // begins with a rule name.
    EXPECT_EQ(tree ? testing::sexpr(*tree) : "", c.tree) << c.input;
  }
}

}  // namespace
}  // namespace zavuro
