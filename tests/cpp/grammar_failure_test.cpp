/*
 * Checks where the parser reports a syntax error and which rules it names as expected there. A
 * parameterised test parses each broken input from its entry rule and compares the failure record
 * with the row. That record holds the furthest failure the parser tracks, not the furthest byte it
 * reached: a missing literal such as ":" or ";" leaves no entry, so the position can lie well
 * before the mistake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/parser.hpp"
#include "grammar_test_support.hpp"

namespace zavuro {
namespace {

struct FailureCase {
  Rule entry;
  std::string input;
  // Zero-based byte offset into input; it equals the input's size when the failure is at the end,
  // as 19 does for "SELECT 1 FROM CLASS".
  std::size_t position;
  // Compared as a whole vector, so the order of the rules counts too.
  std::vector<Rule> expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.input;
}

class GrammarFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GrammarFailure, ReportsFurthestTrackedFailure) {
  const FailureCase& c = GetParam();
  const ParseFailure failure = testing::parse_failure(c.entry, c.input);
  EXPECT_EQ(failure.position, c.position);
  EXPECT_EQ(failure.expected, c.expected);
  EXPECT_TRUE(failure.unexpected.empty());
}

using enum Rule;

// In the first row the class argument starts at 14 + 6 = 20 and matches. The missing ":" is not
// tracked, so the record stays at 20, where variable and string failed before the class matched.
// With " : 5;" the description starts at 33 and its own alternatives fail there, which is further.
// A missing ";" after "extern $a" leaves only the file rule at 0.
INSTANTIATE_TEST_SUITE_P(
    Documents, GrammarFailure,
    ::testing::Values(
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 1234);", 20, {variable, string}},
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 1234) : \"x\"", 20, {variable, string}},
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 1234) : 5;", 33, {variable, string}},
        FailureCase{file,
                    "SELECT 1 FROM CLASS(MATH 1234) : \"x\" : \"y\";",
                    39,
                    {variable, quantity_single}},
        FailureCase{file, "select 1 FROM CLASS(MATH 1234) : \"x\";", 0, {Rule::file}},
        FailureCase{file, "SELECT FROM CLASS(MATH 1234) : \"x\";", 7, {quantity}},
        FailureCase{file, "SELECT 1 - 3 FROM TAG(\"a\") : \"x\";", 9, {from}},
        FailureCase{file, "SELECT 1 FROM : \"x\";", 14, {selector}},
        FailureCase{file, "SELECT 1 FROM [] : \"x\";", 15, {selector_single}},
        FailureCase{file, "SELECT 1 FROM [CLASS(MATH 1234),] : \"x\";", 32, {selector_single}},
        FailureCase{file, "SELECT 1 FROM [[CLASS(MATH 1234)]] : \"x\";", 15, {selector_single}},
        FailureCase{file, "SELECT 1 FROM CLASS() : \"x\";", 20, {query_argument}},
        FailureCase{file, "SELECT 1 FROM CLASS(math 1234) : \"x\";", 22, {class_id}},
        FailureCase{file,
                    "SELECT 1 FROM CLASS(MATH 1234) : \"x\";\nextern $a;",
                    38,
                    {EOI, variable, statement}},
        FailureCase{
            file, "SELECT 1 FROM CLASS(MATH 1234) : \"x\";;", 37, {EOI, variable, statement}},
        FailureCase{file, "$x = 1", 5, {quantity_many, XYZ, selector_list}},
        FailureCase{file, "$y = $x;", 5, {Rule::var_value}},
        FailureCase{file, "$x = SELECT 1 FROM CLASS(MATH 1234);", 12, {class_id}},
        FailureCase{file, "extern a;", 7, {variable}},
        FailureCase{file, "extern $a", 0, {Rule::file}},
        // A priority cannot be a range: it takes 1, and the furthest tracked
        // failure is the class argument's alternatives before it matched.
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 1234) : \"x\" : 1-2;", 20, {variable, string}},
        // Lexical faults that surface through a document.
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 123) : \"x\";", 25, {class_id}},
        FailureCase{file, "SELECT 1 FROM CLASS(MATH\t1234) : \"x\";", 24, {class_id}},
        FailureCase{file, "SELECT 1 FROM CLASS(MATH 1234l) : \"x\";", 20, {variable, string}},
        FailureCase{file, "SELECT 1 FROM TAG(\"a\nb\") : \"x\";", 18, {query_argument}},
        FailureCase{file, "SELECT 1 FROM TAG(\"a\rb\") : \"x\";", 18, {query_argument}},
        FailureCase{file, "/* c */ SELECT 1 FROM $a : \"x\";", 0, {Rule::file}},
        FailureCase{file, "$a = $1x;", 5, {Rule::var_value}},
        // A query name without "(" is tried as a class argument, which gets
        // further: CLAS takes four letters, then CLASS five.
        FailureCase{file, "SELECT 1 FROM CLASS", 19, {class_id}},
        FailureCase{file, "SELECT 1 FROM x;", 15, {class_id}},
        // The end of a range inside the compound quantity_many is tracked.
        FailureCase{file, "$x = 1-;", 7, {quantity_single}},
        FailureCase{file, "SELECT 1 FROM $a : \"x\" : ", 25, {variable, quantity_single}},
        FailureCase{file, "SELECT 1 FROM TAG(\"a\",) : \"x\";", 22, {query_argument}},
        // The list's missing "]" is a literal; what remains is the nested
        // query's selector, where selector_list and statement failed before
        // the variable matched.
        FailureCase{file, "$x = [SELECT 1 FROM $a;", 20, {selector_list, statement}}));

// Leading whitespace is not skipped at this entry, so " 1" fails at 0. In "[$a," the comma is at 3
// and the next selector is wanted at 4. In the last row SELECT is read as the letters of a class
// argument, and the class number fails at 7.
INSTANTIATE_TEST_SUITE_P(
    CallerValues, GrammarFailure,
    ::testing::Values(FailureCase{Rule::var_value, " 1", 0, {Rule::var_value}},
                      FailureCase{Rule::var_value, "$x", 0, {Rule::var_value}},
                      FailureCase{Rule::var_value, "", 0, {Rule::var_value}},
                      FailureCase{Rule::var_value, "[$a,", 4, {selector_single}},
                      FailureCase{
                          Rule::var_value, "SELECT 1 FROM CLASS(MATH 1234)", 7, {class_id}}));

}  // namespace
}  // namespace zavuro
