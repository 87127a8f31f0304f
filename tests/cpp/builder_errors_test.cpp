/*
 * Checks which error a faulty document produces and how its context is layered. Most tests are
 * tables of documents with their expected chains: expect_chains sends each document through
 * chain_of, which parses it and flattens the error into strings from the outermost context to the
 * root cause. Many documents hold several mistakes at once, so the tables also fix the order in
 * which the parts are built. The last two tests compare whole printed reports instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "error_chain_description.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

using testing::describe_error;

// One document and its expected chain, outermost message first. An entry may end in the quoted
// source text after an @ sign. In these tables a zero-based offset follows where that text occurs
// more than once in the document. The view is not a copy, so the document must outlive the case;
// the string literals used here do.
struct ErrorCase {
  std::string_view document;
  std::vector<std::string> chain;
};

std::vector<std::string> chain_of(std::string_view document) {
  auto parsed = parse_file(document);
  if (parsed) {
    // A document that parses by mistake gives this one-entry chain, which matches no expected
    // chain and so shows up as an ordinary mismatch.
    return {"<no error>"};
  }
  return describe_error(parsed.error(), document);
}

void expect_chains(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    // A mismatch does not stop the loop, so one run reports all failing cases, each with its
    // document.
    EXPECT_EQ(chain_of(c.document), c.chain) << c.document;
  }
}

// The inner cause of the 16-bit overflow errors, in the form used by these chains. The printed
// report shows the same words without parentheses.
constexpr const char* kTooLarge = "(number too large to fit in target type)";

// Priority and description errors come without a wrapping message. A variable of the wrong kind is
// reported where it is used, not where it is assigned: with `$p = 1-2; ` taking 10 characters and
// the requirement up to its priority 31, the offset is 41. A range is refused as a priority even
// though it is a valid quantity value.
TEST(BuilderErrors, Requirements) {
  expect_chains({
      {R"(SELECT 1 FROM TAG("a") : "d" : 65536;)", {"selection could not fit as u16", kTooLarge}},
      {R"(SELECT 1 FROM TAG("a") : "d" : $p;)", {"undefined variable `$p` @ `$p`"}},
      {R"($p = 1-2; SELECT 1 FROM TAG("a") : "d" : $p;)",
       {"priority must be a single number, not a range (`$p`) @ `$p`@41"}},
      {R"($p = "x"; SELECT 1 FROM TAG("a") : "d" : $p;)",
       {"expected quantity for priority, found string (`$p`) @ `$p`@41"}},
      {R"($p = [TAG("x")]; SELECT 1 FROM TAG("a") : "d" : $p;)",
       {"expected quantity for priority, found selector list (`$p`) @ `$p`@48"}},
      {R"(SELECT 1 FROM TAG("a") : $d;)", {"undefined variable `$d` @ `$d`"}},
      {R"($d = 3; SELECT 1 FROM TAG("a") : $d;)",
       {"expected string for description, found quantity (`$d`) @ `$d`@33"}},
      {R"($d = MATH 1200; SELECT 1 FROM TAG("a") : $d;)",
       {"expected string for description, found class (`$d`) @ `$d`@41"}},
      {R"($d = TAG("x"); SELECT 1 FROM TAG("a") : $d;)",
       {"expected string for description, found selector (`$d`) @ `$d`@40"}},
  });
}

// Values in assignments have their own wording, "quantity" where a query says "selection". Zero is
// judged by value but quoted as written, so 000 is refused too. Equal ends such as 4-4 pass, which
// is why the second assignment in that case is the one that fails. For 5-3 the message reads 3<5
// and points at the upper end.
TEST(BuilderErrors, Values) {
  expect_chains({
      {"$a = 65536;", {"quantity could not fit as u16", kTooLarge}},
      {"$a = 0;", {"cannot assign zero as a quantity @ `0`"}},
      {"$a = 000;", {"cannot assign zero as a quantity @ `000`"}},
      {"$r = 5-3;", {"for any range n-k, k>=n must be true. 3<5 @ `3`"}},
      {"$r = 4-4; $r = 9-70000;", {"quantity could not fit as u16", kTooLarge}},
      // Both ends are converted before they are compared.
      {"$r = 70000-1;", {"quantity could not fit as u16", kTooLarge}},
  });
}

// Errors in a query's quantity are wrapped in "failed parsing quantity". Numbers are converted
// before any other check, so 0-70000 reports the overflow rather than the zero start, and 70000-1
// reports it rather than the reversed order. The range 0-2 is fine as a value and fails only when
// a top-level query uses it, so the error points at that use. LIMIT shares the message that speaks
// of SELECT.
TEST(BuilderErrors, Quantities) {
  expect_chains({
      {R"(SELECT 0 FROM TAG("a") : "d";)", {"failed parsing quantity", "cannot select zero @ `0`"}},
      {R"(SELECT 000 FROM TAG("a") : "d";)",
       {"failed parsing quantity", "cannot select zero @ `000`"}},
      {R"(SELECT 65536 FROM TAG("a") : "d";)",
       {"failed parsing quantity", "selection could not fit as u16", kTooLarge}},
      {R"(SELECT 0-3 FROM TAG("a") : "d";)",
       {"failed parsing quantity",
        "cannot select a range starting from zero on a top-level SELECT @ `0`"}},
      {R"(LIMIT 0-3 FROM TAG("a") : "d";)",
       {"failed parsing quantity",
        "cannot select a range starting from zero on a top-level SELECT @ `0`"}},
      {R"(SELECT 0-70000 FROM TAG("a") : "d";)",
       {"failed parsing quantity", "selection could not fit as u16", kTooLarge}},
      {R"(SELECT 70000-1 FROM TAG("a") : "d";)",
       {"failed parsing quantity", "selection could not fit as u16", kTooLarge}},
      {R"(SELECT 5-3 FROM TAG("a") : "d";)",
       {"failed parsing quantity", "for any SELECT n-k statements, k>=n must be true. 3<5 @ `3`"}},
      {R"($q = 0-2; SELECT $q FROM TAG("a") : "d";)",
       {"failed parsing quantity",
        "cannot select a range starting from zero on a top-level SELECT @ `$q`@17"}},
      {R"($q = "s"; SELECT $q FROM TAG("a") : "d";)",
       {"failed parsing quantity", "expected quantity, found string (`$q`) @ `$q`@17"}},
      {R"($q = ECON 1100; SELECT $q FROM TAG("a") : "d";)",
       {"failed parsing quantity", "expected quantity, found class (`$q`) @ `$q`@23"}},
      {R"(SELECT $q FROM TAG("a") : "d";)",
       {"failed parsing quantity", "undefined variable `$q` @ `$q`"}},
  });
}

// The outer query adds "failed parsing selector" and the nested one adds "could not parse nested
// query". A list in an assignment has no outer query, so its chain lacks the first of these.
TEST(BuilderErrors, LimitOnlyAtTopLevel) {
  expect_chains({
      {R"(SELECT 1 FROM LIMIT 2 FROM CLASS(MATH 1200) : "d";)",
       {"failed parsing selector", "could not parse nested query",
        "LIMIT must be a top-level query @ `LIMIT`"}},
      // The keyword is checked before the quantity.
      {R"(SELECT 1 FROM LIMIT 0 FROM TAG("a") : "d";)",
       {"failed parsing selector", "could not parse nested query",
        "LIMIT must be a top-level query @ `LIMIT`"}},
      // Inside a value nothing is top-level, and no query wraps the list.
      {R"($v = [TAG("a"), LIMIT 1 FROM TAG("b")];)",
       {"could not parse nested query", "LIMIT must be a top-level query @ `LIMIT`"}},
  });
}

// The first bad selector in a list ends the work, so $other is not mentioned after $undefined.
// Each level of nesting adds two messages: the case with 5-3 sits two levels down, which gives
// four of them, then the quantity wrapper and the cause, six entries in all.
TEST(BuilderErrors, Selectors) {
  // The suggestion is asked of the same lookup instead of being written out, so the expected text
  // follows the department catalog if that changes. The question mark stands in when there is no
  // suggestion.
  std::string qqqq_message =
      "this department does not exist in Zorv's course catalog (Did you mean: " +
      std::string(suggest_department("QQQQ").value_or("?")) + ") @ `QQQQ`";
  expect_chains({
      {R"($n = 3; SELECT 1 FROM $n : "d";)",
       {"failed parsing selector", "expected selector, found quantity (`$n`) @ `$n`@22"}},
      {R"($t = "x"; SELECT 1 FROM [TAG("a"), $t] : "d";)",
       {"failed parsing selector", "expected selector, found string (`$t`) @ `$t`@35"}},
      {R"(SELECT 1 FROM [TAG("W"), $undefined, $other] : "d";)",
       {"failed parsing selector", "undefined variable `$undefined` @ `$undefined`"}},
      {R"(SELECT 1 FROM CLASS(QQQQ 1200) : "d";)", {"failed parsing selector", qqqq_message}},
      {R"(SELECT 1 FROM [TAG("a"), QQQQ 1200] : "d";)", {"failed parsing selector", qqqq_message}},
      {R"(SELECT 1 FROM MA 1200 : "d";)",
       {"failed parsing selector",
        "departments must be 3-4 uppercase ASCII character symbols @ `MA`"}},
      {R"(SELECT 1 FROM [SELECT 0 FROM TAG("W")] : "d";)",
       {"failed parsing selector", "could not parse nested query", "failed parsing quantity",
        "cannot select zero @ `0`"}},
      {R"(SELECT 1 FROM SELECT 1 FROM SELECT 5-3 FROM TAG("W") : "d";)",
       {"failed parsing selector", "could not parse nested query", "failed parsing selector",
        "could not parse nested query", "failed parsing quantity",
        "for any SELECT n-k statements, k>=n must be true. 3<5 @ `3`"}},
      // The quantity is built first, so a bad selector after it goes unseen.
      {R"(SELECT 0 FROM CLASS(QQQQ 1200) : "d";)",
       {"failed parsing quantity", "cannot select zero @ `0`"}},
      {R"($v = [TAG("a"), $missing];)", {"undefined variable `$missing` @ `$missing`"}},
  });
}

// A wrong number of arguments and a wrong kind give the same message, and the quoted text is the
// whole call. Names work in all upper or all lower case, but the message uses the upper-case form,
// as with dist. Mixed case such as Tag is an unknown name and gets a suggestion. A variable
// holding a string or class is accepted as an argument; one holding a quantity, selector or list
// is refused before the function is looked at.
TEST(BuilderErrors, FunctionCalls) {
  std::string qqqq_message =
      "this department does not exist in Zorv's course catalog (Did you mean: " +
      std::string(suggest_department("QQQQ").value_or("?")) + ") @ `QQQQ`";
  // Shared by the three CLASS cases, which differ only in the quoted call added after it.
  const std::string class_message =
      "CLASS function must take one <CLASS> argument of the form `DEPARTMENT_ID CLASS_ID`";
  expect_chains({
      {R"(SELECT 1 FROM CLASS(MATH 1200, MATH 1300) : "d";)",
       {"failed parsing selector", class_message + " @ `CLASS(MATH 1200, MATH 1300)`"}},
      {R"(SELECT 1 FROM CLASS("MATH 1200") : "d";)",
       {"failed parsing selector", class_message + " @ `CLASS(\"MATH 1200\")`"}},
      {R"($t = "x"; SELECT 1 FROM CLASS($t) : "d";)",
       {"failed parsing selector", class_message + " @ `CLASS($t)`"}},
      {R"(SELECT 1 FROM PLACEMENT(MATH 1200) : "d";)",
       {"failed parsing selector",
        "PLACEMENT function must take one <STRING> argument of the form `\"abcXYZ123\"` @ "
        "`PLACEMENT(MATH 1200)`"}},
      {R"(SELECT 1 FROM TAG("a", "b") : "d";)",
       {"failed parsing selector",
        "TAG function must take one <STRING> argument of the form `\"abcXYZ123\"` @ "
        "`TAG(\"a\", \"b\")`"}},
      {R"(SELECT 1 FROM dist(MATH 1200) : "d";)",
       {"failed parsing selector",
        "DIST function must take one <STRING> argument of the form `\"abcXYZ123\"` @ "
        "`dist(MATH 1200)`"}},
      {R"(SELECT 1 FROM RANGE(MATH 1000) : "d";)",
       {"failed parsing selector",
        "RANGE function must take two <CLASS>, <CLASS> arguments of the form "
        "`DEPARTMENT_ID CLASS_ID` @ `RANGE(MATH 1000)`"}},
      {R"(SELECT 1 FROM TAG_DEPT("W") : "d";)",
       {"failed parsing selector",
        "TAG_DEPT function must take two <STRING>, <STRING> arguments of the form "
        "`\"QZ TAG\"`, `\"Zorv Major Code\"` @ `TAG_DEPT(\"W\")`"}},
      {R"(SELECT 1 FROM DIST_DEPT("a", MATH 1000) : "d";)",
       {"failed parsing selector",
        "DIST_DEPT function must take two <STRING>, <STRING> arguments of the form "
        "`\"QZ dist\"`, `\"Zorv Major Code\"` @ `DIST_DEPT(\"a\", MATH 1000)`"}},
      {R"(SELECT 1 FROM RANGE_DIST(MATH 1000, MATH 2000) : "d";)",
       {"failed parsing selector",
        "RANGE_DIST function must take three <CLASS>, <CLASS>, <STRING> arguments @ "
        "`RANGE_DIST(MATH 1000, MATH 2000)`"}},
      {R"(SELECT 1 FROM RANGE_TAG("W", MATH 1000, MATH 2000) : "d";)",
       {"failed parsing selector",
        "RANGE_TAG function must take three <CLASS>, <CLASS>, <STRING> arguments @ "
        "`RANGE_TAG(\"W\", MATH 1000, MATH 2000)`"}},
      // Only three arguments are kept, but a fourth still makes the call not fit.
      {R"(SELECT 1 FROM RANGE_TAG(MATH 1000, MATH 2000, "W", "X") : "d";)",
       {"failed parsing selector",
        "RANGE_TAG function must take three <CLASS>, <CLASS>, <STRING> arguments @ "
        "`RANGE_TAG(MATH 1000, MATH 2000, \"W\", \"X\")`"}},
      {R"(SELECT 1 FROM Tag("W") : "d";)",
       {"failed parsing selector", "not a valid query (Did you mean: TAG) @ `Tag`"}},
      {R"(SELECT 1 FROM RANGETAG(MATH 1000, MATH 2000, "W") : "d";)",
       {"failed parsing selector", "not a valid query (Did you mean: RANGE_TAG) @ `RANGETAG`"}},
      {R"($n = 3; SELECT 1 FROM CLASS($n) : "d";)",
       {"failed parsing selector",
        "expected string or class argument, found quantity (`$n`) @ `$n`@28"}},
      {R"($l = [TAG("a")]; SELECT 1 FROM TAG($l) : "d";)",
       {"failed parsing selector",
        "expected string or class argument, found selector list (`$l`) @ `$l`@35"}},
      {R"($s = TAG("a"); SELECT 1 FROM TAG($s) : "d";)",
       {"failed parsing selector",
        "expected string or class argument, found selector (`$s`) @ `$s`@33"}},
      // Arguments are evaluated, in order, before the name and the count.
      {R"(SELECT 1 FROM FOO(QQQQ 1200) : "d";)", {"failed parsing selector", qqqq_message}},
      {R"(SELECT 1 FROM CLASS("a", $u, QQQQ 1200) : "d";)",
       {"failed parsing selector", "undefined variable `$u` @ `$u`"}},
      {R"(SELECT 1 FROM TAG(ECON 1100, QQQQ 1200, $u) : "d";)",
       {"failed parsing selector", qqqq_message}},
      // In a value, a function call's errors come without a wrapping.
      {R"($v = TAG(MATH 1200);)",
       {"TAG function must take one <STRING> argument of the form `\"abcXYZ123\"` @ "
        "`TAG(MATH 1200)`"}},
  });
}

// Starts with a document that is wrong in its priority, description and quantity, then repairs one
// part at a time. Each repair uncovers the next error: priority first, then description, then the
// query. Building the parts in another order would change which error is reported.
TEST(BuilderErrors, RequirementPartsAreBuiltPriorityThenDescriptionThenQuery) {
  expect_chains({
      {R"(SELECT 0 FROM TAG("a") : $d : $p;)", {"undefined variable `$p` @ `$p`"}},
      {R"(SELECT 0 FROM TAG("a") : $d : 70000;)", {"selection could not fit as u16", kTooLarge}},
      {R"(SELECT 0 FROM TAG("a") : $d : 1;)", {"undefined variable `$d` @ `$d`"}},
      {R"(SELECT 0 FROM TAG("a") : "d" : 1;)",
       {"failed parsing quantity", "cannot select zero @ `0`"}},
  });
}

// The right side is evaluated before the name is bound, so a first assignment that mentions itself
// fails, while a later one may read the earlier value. The offset tells the two uses apart: in `$s
// = [$s` the one at 6 is the failing read, not the target at 0.
TEST(BuilderErrors, VariablesResolveOnlyAgainstEarlierBindings) {
  expect_chains({
      // A first assignment cannot refer to the name it binds.
      {R"($s = [$s, TAG("W")];)", {"undefined variable `$s` @ `$s`@6"}},
      {R"($t = TAG($t);)", {"undefined variable `$t` @ `$t`@9"}},
      {R"($q = [SELECT $q FROM TAG("a")];)",
       {"could not parse nested query", "failed parsing quantity",
        "undefined variable `$q` @ `$q`@13"}},
      // A binding is not visible before its assignment.
      {R"(SELECT 1 FROM $late : "d"; $late = [TAG("a")];)",
       {"failed parsing selector", "undefined variable `$late` @ `$late`"}},
      // Names compare byte for byte.
      {R"($a = 1; SELECT $A FROM TAG("x") : "d";)",
       {"failed parsing quantity", "undefined variable `$A` @ `$A`"}},
  });
}

// parse_file is given no external values here, so a declaration alone is an error even if the name
// is never used. With two such declarations, the first is the one reported.
TEST(BuilderErrors, ExternsMustBeProvided) {
  expect_chains({
      {"extern $a;", {"extern variable `$a` was declared but not provided by the caller @ `$a`"}},
      {"extern $a; extern $b;",
       {"extern variable `$a` was declared but not provided by the caller @ `$a`"}},
  });
}

TEST(BuilderErrors, SyntaxErrorsNeverReachTheBuilders) {
  // Semantically wrong too (zero, unknown department), but only the syntax
  // error is reported.
  std::string_view document = R"(SELECT 0 FROM CLASS(QQQQ 1234) : "x")";
  // The statement also lacks its closing semicolon, unlike the accepted documents.
  auto parsed = parse_file(document);
  ASSERT_FALSE(parsed);
  // A syntax error has no outer context, so the report is the bare snippet with no "Caused by"
  // part. Columns count from one: 20 characters stand before QQQQ, which gives 1:21, and the
  // marker is four wide like the name.
  EXPECT_EQ(report_text(parsed.error()),
            " --> 1:21\n"
            "  |\n"
            "1 | SELECT 0 FROM CLASS(QQQQ 1234) : \"x\"\n"
            "  |                     ^---\n"
            "  |\n"
            "  = expected variable or <STRING> primitive");
}

// Covers three layouts: one cause with a source snippet, several causes without one, and a snippet
// that runs over two lines.
TEST(BuilderErrors, ReportTextsOfWrappedErrors) {
  // Both variables are undefined, but the quantity is built before the selectors, so only $n is
  // reported.
  auto wrapped = parse_file(R"(SELECT $n FROM $s : "d";)");
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(report_text(wrapped.error()),
            "failed parsing quantity\n"
            "\n"
            "Caused by:\n"
            "     --> 1:8\n"
            "      |\n"
            "    1 | SELECT $n FROM $s : \"d\";\n"
            "      |        ^^\n"
            "      |\n"
            "      = undefined variable `$n`");

  auto numbered = parse_file(R"(SELECT 65536 FROM TAG("a") : "d";)");
  ASSERT_FALSE(numbered);
  // With two causes the entries are numbered from 0, whereas a single cause is just indented.
  // Neither overflow message has a source position, so no snippet is printed.
  EXPECT_EQ(report_text(numbered.error()),
            "failed parsing quantity\n"
            "\n"
            "Caused by:\n"
            "    0: selection could not fit as u16\n"
            "    1: number too large to fit in target type");

  // The marked call begins on one line and ends on the next, so the report prints both lines above
  // a single marker row.
  auto multiline = parse_file("SELECT 1 FROM RANGE(MATH 1234,\n    MATH 2000, \"x\") : \"d\";\n");
  ASSERT_FALSE(multiline);
  EXPECT_EQ(report_text(multiline.error()),
            "failed parsing selector\n"
            "\n"
            "Caused by:\n"
            "     --> 1:15\n"
            "      |\n"
            "    1 | SELECT 1 FROM RANGE(MATH 1234,\n"
            "    2 |     MATH 2000, \"x\") : \"d\";\u240A\n"
            "      |               ^---^\n"
            "      |\n"
            "      = RANGE function must take two <CLASS>, <CLASS> arguments of the form "
            "`DEPARTMENT_ID CLASS_ID`");
}

}  // namespace
}  // namespace zavuro
