/*
 * Checks what a valid document turns into: its requirements, with variables replaced by their
 * values, lists flattened and defaults filled in. Small helpers build the expected model objects
 * by hand, and parse_ok turns text into the actual ones. The tests then compare the two, covering
 * rebinding, nesting, externs and the largest and smallest accepted numbers. Size checks use
 * ASSERT so that the indexing after them stays in range.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

Class course(std::string department, std::uint16_t number, bool lab = false) {
  return Class{std::move(department), number, lab};
}

// Wraps the class in a Selector, the form in which it appears in a query's list.
Selector class_selector(std::string department, std::uint16_t number, bool lab = false) {
  return Selector{course(std::move(department), number, lab)};
}

QORQuery query(Quantity quantity, QueryType type, std::vector<Selector> selectors) {
  return QORQuery{quantity, type, std::move(selectors)};
}

// A failed parse is recorded with its full report and an empty document is returned, so the caller
// goes on. Callers that index into the requirements must therefore assert their number first.
QORQueryFile parse_ok(std::string_view text, ExternalValues externals = {}) {
  auto parsed = parse_file_with_externals(text, std::move(externals));
  if (!parsed) {
    ADD_FAILURE() << report_text(parsed.error());
    return {};
  }
  return std::move(*parsed);
}

// A document that uses every selector function (both spellings of a name),
// every value kind, every place a variable may stand and an extern.
constexpr std::string_view kEverything = R"(// degree requirements
extern $ext;
$core = [CLASS(MATH 1200), CLASS(MATH 1210L)];
$intro = "a ""b"" c";
$n = 2;
$from_zero = 0-3;
$priority = 7;
$econ = ECON 1100;
$tag_dept = TAG_DEPT("W", "MATH");
$tag = "W";
SELECT $n FROM $core : $intro : $priority;
LIMIT 1-2 FROM [PLACEMENT("calc"), tag($tag), DIST("SS"), DIST_DEPT("SS", "ECON"),
                RANGE(MATH 1000, $econ)] : "second" : 0;
SELECT 1 FROM [range_dist(MATH 1000, MATH 2000, "QR"), RANGE_TAG($econ, ECON 2000, $tag),
               $tag_dept, $econ, MATH 1200L, SELECT $from_zero FROM $ext] : "";
$core = [$core, TAG("late")];
SELECT 3-3 FROM $core : "rebound";
)";

TEST(BuilderDocument, BuildsEveryFormIntoTheExpectedDocument) {
  // The extern's value is parsed from text on its own, outside any document, and handed over as a
  // finished list.
  auto external = parse_var_value(R"([TAG("E"), ECON 3000])");
  ASSERT_TRUE(external) << report_text(external.error());
  ExternalValues externals;
  // The key includes the dollar sign, just as the document writes the name.
  externals.emplace("$ext", std::move(*external));

  // Listed in document order. The doubled quotes in $intro become single ones, the lower-case
  // function names match their upper-case forms, and a requirement without a priority gets 1. The
  // last one still sees MATH 1200 and MATH 1210L because the new $core starts from the old one.
  QORQueryFile expected;
  expected.requirements.push_back(
      QORRequirement{query(Quantity{Single{2}}, QueryType::Select,
                           {class_selector("MATH", 1200), class_selector("MATH", 1210, true)}),
                     "a \"b\" c", 7});
  expected.requirements.push_back(
      QORRequirement{query(Quantity{Many{1, 2}}, QueryType::Limit,
                           {Selector{Placement{"calc"}}, Selector{Tag{"W"}}, Selector{Dist{"SS"}},
                            Selector{DistCode{"SS", "ECON"}},
                            Selector{Range{course("MATH", 1000), course("ECON", 1100)}}}),
                     "second", 0});
  expected.requirements.push_back(
      QORRequirement{query(Quantity{Single{1}}, QueryType::Select,
                           {Selector{RangeDist{course("MATH", 1000), course("MATH", 2000), "QR"}},
                            Selector{RangeTag{course("ECON", 1100), course("ECON", 2000), "W"}},
                            Selector{TagCode{"W", "MATH"}}, class_selector("ECON", 1100),
                            class_selector("MATH", 1200, true),
                            Selector{query(Quantity{Many{0, 3}}, QueryType::Select,
                                           {Selector{Tag{"E"}}, class_selector("ECON", 3000)})}}),
                     "", 1});
  expected.requirements.push_back(
      QORRequirement{query(Quantity{Many{3, 3}}, QueryType::Select,
                           {class_selector("MATH", 1200), class_selector("MATH", 1210, true),
                            Selector{Tag{"late"}}}),
                     "rebound", 1});

  QORQueryFile built = parse_ok(kEverything, std::move(externals));
  EXPECT_EQ(built.version, zavuro::kVersion);
  ASSERT_EQ(built.requirements.size(), expected.requirements.size());
  // Comparing one by one names the requirement that differs.
  for (std::size_t i = 0; i < expected.requirements.size(); ++i) {
    EXPECT_EQ(built.requirements[i], expected.requirements[i]) << "requirement " << i;
  }
}

// Each requirement takes the value that $x holds at that point, so the later assignment of 2
// leaves the first priority at 1.
TEST(BuilderDocument, RebindingAffectsOnlyLaterRequirements) {
  QORQueryFile built = parse_ok(
      "$x = 1; SELECT 1 FROM CLASS(MATH 1234) : \"a\" : $x;"
      "$x = 2; SELECT 1 FROM CLASS(MATH 1234) : \"b\" : $x;");
  ASSERT_EQ(built.requirements.size(), 2u);
  EXPECT_EQ(built.requirements[0].priority, 1);
  EXPECT_EQ(built.requirements[1].priority, 2);
}

// The right side is evaluated before the name is rebound. $s goes from [x] to [x, W] and then to
// [x, W, x, W]: lists are spliced in, and duplicates are kept. The first requirement keeps its
// [x].
TEST(BuilderDocument, ReassignmentReadsThePreviousValue) {
  QORQueryFile built = parse_ok(
      "$s = [TAG(\"x\")];\n"
      "SELECT 1 FROM $s : \"before\";\n"
      "$s = [$s, TAG(\"W\")];\n"
      "$s = [$s, $s];\n"
      "SELECT 1 FROM $s : \"after\";");
  ASSERT_EQ(built.requirements.size(), 2u);
  EXPECT_EQ(built.requirements[0].query.selector, (std::vector<Selector>{Selector{Tag{"x"}}}));
  // The outer parentheses stop the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(built.requirements[1].query.selector,
            (std::vector<Selector>{Selector{Tag{"x"}}, Selector{Tag{"W"}}, Selector{Tag{"x"}},
                                   Selector{Tag{"W"}}}));
}

// A list variable is spliced into the list around it, while a nested SELECT stays one selector
// with its own list. The five written parts here thus become five selectors: one class, two from
// $pair and two queries. A range from zero is allowed when nested, and 0050 is read as 50.
TEST(BuilderDocument, NestedQueriesAndListsFlattenAsWritten) {
  QORQueryFile built = parse_ok(
      "$pair = [CLASS(ECON 1100), CLASS(ECON 1200)];\n"
      "SELECT 1 FROM [CLASS(MATH 1200), $pair, SELECT 0-0 FROM [TAG(\"W\"), $pair], "
      "SELECT 1 FROM SELECT 2 FROM MATH 0050] : \"d\";");
  ASSERT_EQ(built.requirements.size(), 1u);
  std::vector<Selector> expected = {
      class_selector("MATH", 1200),
      class_selector("ECON", 1100),
      class_selector("ECON", 1200),
      Selector{
          query(Quantity{Many{0, 0}}, QueryType::Select,
                {Selector{Tag{"W"}}, class_selector("ECON", 1100), class_selector("ECON", 1200)})},
      Selector{query(
          Quantity{Single{1}}, QueryType::Select,
          {Selector{query(Quantity{Single{2}}, QueryType::Select, {class_selector("MATH", 50)})}})},
  };
  EXPECT_EQ(built.requirements[0].query.selector, expected);
}

TEST(BuilderDocument, DocumentsWithoutRequirementsStillBuildTheirValues) {
  // Since parse_ok reports failures itself, an empty result from a failed parse cannot pass
  // unnoticed.
  EXPECT_TRUE(parse_ok("").requirements.empty());
  EXPECT_TRUE(parse_ok("  // only a comment\n\n").requirements.empty());
  EXPECT_TRUE(parse_ok("$a = 1; $b = [TAG(\"x\")];").requirements.empty());
  // Values are built, and may fail, even when nothing uses them.
  EXPECT_FALSE(parse_file("$a = 0;"));
}

// A bare class is already a selector, so both spellings give the same result, and the repeat is
// not removed.
TEST(BuilderDocument, ClassVariableWorksAsSelectorAndAsArgument) {
  QORQueryFile built = parse_ok("$cls = MATH 1200; SELECT 1 FROM [$cls, CLASS($cls)] : \"d\";");
  ASSERT_EQ(built.requirements.size(), 1u);
  EXPECT_EQ(built.requirements[0].query.selector,
            (std::vector<Selector>{class_selector("MATH", 1200), class_selector("MATH", 1200)}));
}

// The ends are neither swapped nor rejected, although the first has the higher number and the
// departments differ.
TEST(BuilderDocument, RangeKeepsItsEndsAsWritten) {
  QORQueryFile built = parse_ok("SELECT 1 FROM RANGE(MATH 2000, ECON 1000) : \"d\";");
  ASSERT_EQ(built.requirements.size(), 1u);
  EXPECT_EQ(built.requirements[0].query.selector,
            (std::vector<Selector>{Selector{Range{course("MATH", 2000), course("ECON", 1000)}}}));
}

// 65535 is the largest value a 16-bit unsigned number holds. The range 0-65535 is used in a nested
// SELECT because a top-level quantity may not start from zero, whereas a priority of 0 is
// accepted.
TEST(BuilderDocument, BoundaryNumbersAreAccepted) {
  QORQueryFile built = parse_ok(
      "$q = 65535; $r = 0-65535;\n"
      "SELECT 65535 FROM TAG(\"a\") : \"a\" : 65535;\n"
      "SELECT 1 FROM SELECT $r FROM TAG(\"a\") : \"b\" : 0;\n"
      "SELECT $q FROM TAG(\"a\") : \"c\";");
  ASSERT_EQ(built.requirements.size(), 3u);
  EXPECT_EQ(built.requirements[0].query.quantity, Quantity{Single{65535}});
  EXPECT_EQ(built.requirements[0].priority, 65535);
  EXPECT_EQ(built.requirements[1].priority, 0);
  // std::get throws if the selector holds something other than a query, which also fails the test.
  EXPECT_EQ(std::get<QORQuery>(built.requirements[1].query.selector[0].value).quantity,
            (Quantity{Many{0, 65535}}));
  EXPECT_EQ(built.requirements[2].query.quantity, Quantity{Single{65535}});
}

}  // namespace
}  // namespace zavuro
