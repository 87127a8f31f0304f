// What the audit answers on small hand-made cases: each shows a rule of the
// definition, the value or the tie-break that a plausible wrong solver would
// break.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit_reference.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

// Runs small requirement texts against small student records and compares the audit's answers with
// answers worked out by hand. audit_text parses a text, runs the audit, has evaluate recompute the
// value, and hands document and result back as one object from which the tests read flags, units
// and counts. Short constructs go through a table of rows that a brute-force reference must also
// confirm; longer interactions have tests of their own. Item ids are positions in the record, and
// node ids run through the text from the top, a parent before its groups, so reordering either
// changes the expected numbers. The last two tests call the audit library directly, to try a zero
// step budget and hand-built evaluations.
struct Audited {
  QORQueryFile document;
  audit::AuditResult result;

  // Per requirement: whether its root is satisfied (false for a LIMIT).
  std::vector<bool> satisfied() const {
    std::vector<bool> out;
    for (const audit::NodeId root : result.instance.requirement_root) {
      // The kNoNode test has to come first: a LIMIT has no root node, and its marker must not be
      // used as an index. The LIMIT still gets an entry, so positions here follow the requirements
      // in the text.
      out.push_back(root != audit::kNoNode && result.evaluation.satisfied[root]);
    }
    return out;
  }
  // The reference points into this object, so the Audited must outlive it. Courses that meet a
  // nested group are listed at the group's node, not here: with Spanish completed, node 0 has no
  // units and node 1 has {0, 1}.
  const std::vector<audit::ItemId>& units(audit::NodeId node) const {
    return result.evaluation.own_units[node];
  }
  // A met group is one unit of its parent, so the count can exceed the number of own units. One
  // natural science plus a met lab group gives count 2 with a single own unit.
  std::size_t count(audit::NodeId node) const { return result.evaluation.count[node]; }
};

Audited audit_text(const std::string& text, const audit::StudentRecord& record,
                   bool share = false) {
  // Parsing stands outside the try, so an exception from a malformed text leaves this function
  // instead of being turned into an empty result.
  Audited audited{parse_document(text), {}};
  try {
    audited.result = audit::run_audit(audited.document, record, {.share = share});
  } catch (const std::exception& fault) {
    ADD_FAILURE() << "run_audit threw: " << fault.what();
    // After a throw the test still goes on to index by node id. Building the instance again tells
    // how many nodes there are, so that the empty evaluation can be given the right size.
    audited.result.instance = audit::build_instance(audited.document, record);
    const std::size_t nodes = audited.result.instance.nodes.size();
    // The order is own units, counts, satisfied flags, limit use. The first three need one entry
    // per node, or units(0) and count(0) would read past the end; limit use is left empty because
    // the tests compare it as a whole.
    audited.result.evaluation = {std::vector<std::vector<audit::ItemId>>(nodes),
                                 std::vector<std::size_t>(nodes),
                                 std::vector<bool>(nodes),
                                 {}};
    return audited;
  }
  EXPECT_TRUE(audited.result.optimal);
  // evaluate returns an optional, so this one comparison fails both when the evaluation breaks a
  // rule and when its value differs from the one the solver reported. It must be given the same
  // share flag as the run, since sharing changes which evaluations are valid.
  EXPECT_EQ(audit::evaluate(audited.result.instance, audited.result.evaluation, share),
            audited.result.value);
  return audited;
}

// B needs both PHIL 1010 and PHIL 1030, items 0 and 2. If A took item 0, the first course that
// fits it, B would be left with one of two; A has to take item 1 instead.
TEST(AuditSolver, GreedyTrapIsSatisfied) {
  const Audited audited = audit_text(R"(
SELECT 1 FROM [PHIL 1010, PHIL 1020] : "A";
SELECT 2 FROM [PHIL 1010, PHIL 1030] : "B";
)",
                                     make_record({{"PHIL 1010"}, {"PHIL 1020"}, {"PHIL 1030"}}));
  EXPECT_TRUE(audited.result.satisfied);
  EXPECT_EQ(audited.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(audited.units(1), (std::vector<audit::ItemId>{0, 2}));
}

// One row: a document and a record, and what the definition implies for
// them, derived by hand. Counts and own units are given for the nodes whose
// answer the definition fixes.
struct SolverCase {
  std::string name;
  std::string document;
  audit::StudentRecord record;
  std::vector<bool> satisfied;  // per node
  // A node left out of this map or the next is not checked, so a row can stay silent where the
  // definition allows more than one answer. The defaults let a row stop after the satisfied flags.
  std::map<audit::NodeId, std::size_t> count = {};
  std::map<audit::NodeId, std::vector<audit::ItemId>> units = {};
  std::optional<std::size_t> group_progress = std::nullopt;
};

// The root needs one unit, and half a sequence is not a unit: SPAN 2010 with FREN 2020 leaves each
// group at 1 of 2 and the root at 0. The group progress of 2 expected there is the two group
// counts, 1 + 1.
const std::string kLanguage =
    "SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],"
    " PLACEMENT(\"Language\")] : \"Second-year language\";";
// The root has no courses of its own, so it counts met groups alone, up to two. With two courses
// in each area, Arts and Humanities fill it and Sciences must stay unsatisfied, although its
// courses are there, because a met group would be a third unit.
const std::string kAreas =
    "SELECT 2 FROM [SELECT 2 FROM TAG(\"Arts\"), SELECT 2 FROM TAG(\"Humanities\"),"
    " SELECT 2 FROM TAG(\"Sciences\")] : \"Two of three areas\";";
// The lab group is one way to fill a place, not a duty: two NS courses give 2 without it, and one
// NS course plus a met lab group gives 1 + 1.
const std::string kNaturalScience =
    "SELECT 2 FROM [TAG(\"NS\"), SELECT 1 FROM TAG(\"Lab\")] : \"Natural science\";";
// Units pass up two levels. Physics and chemistry each give one unit to node 1, and node 1, once
// it has both, gives one to the root. With two physics courses, physics still counts 1, so node 1
// stops at 1 of 2 and the root at 0.
const std::string kScience =
    "SELECT 1 FROM [SELECT 2 FROM [SELECT 1 FROM [PHYS 2210, PHYS 2220],"
    " SELECT 1 FROM [CHEM 1210, CHEM 1220]], BIO 1010] : \"Science\";";
// SELECT 0-1 sets a ceiling and makes no node, which is why these rows list a single flag. Three
// MATH and two ENVS courses, all with the elective tag, count 1 + 2 = 3 of 4; a third ENVS course
// brings the 4.
const std::string kEnvironment =
    "SELECT 4 FROM [TAG(\"ENVS Elective\"), SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999)]"
    " : \"Environmental electives\";";
// MATH courses do not match the CSCI range, so here the capped selector also brings in courses
// that would otherwise not count. MATH 3100 with CSCI 3100 gives 2, while MATH 3100 with MATH 3200
// stops at 1.
const std::string kMathematicsCap =
    "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM RANGE(MATH 3000, MATH 4999)]"
    " : \"Electives, at most one mathematics\";";
// A CSCI course tagged Lab matches both the range and the group. The expected answer places it in
// the group, so that the group shows as met, and takes one more course from the range for a total
// of 2.
const std::string kWithALab =
    "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 1 FROM TAG(\"Lab\")] : \"with a lab\";";
// CSCI 3990 lies inside the range, so a cap of zero has to override the match with the parent's
// own selector. With CSCI 3990 and CSCI 3100 the count is 1, and the unit is item 1.
const std::string kNoInternship =
    "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-0 FROM CLASS(CSCI 3990)]"
    " : \"Electives other than the internship\";";
// The two ART courses carry no Elective tag and reach the requirement through the cap alone.
// Together they would complete the inner SELECT 2, yet they count as courses under a ceiling of
// one, giving 1 of 2 until MUS 1010 adds the second.
const std::string kArtCap =
    "SELECT 2 FROM [TAG(\"Elective\"), SELECT 0-1 FROM [SELECT 2 FROM [ART 1010, ART 1020]]]"
    " : \"Electives, at most one art\";";

// The cap of two on X makes the Y group necessary in practice: three X courses count 2 of 3, and
// the third unit has to come from Y.
const std::string kOneFromY =
    "SELECT 3 FROM [SELECT 0-2 FROM TAG(\"X\"), SELECT 1 FROM TAG(\"Y\")] : \"Three, one Y\";";

std::vector<SolverCase> solver_cases() {
  // Both the MATH and the ENVS courses get this tag, so a MATH course matches the parent's own
  // selector as well as the capped range.
  const std::vector<std::string> env = {"ENVS Elective"};
  // Fields follow SolverCase: name, text, record, flags per node, counts, own units, group
  // progress. A row that gives group progress without units has to pass an empty map before it, as
  // "half a group of groups" does.
  return {
      // Nodes: 0 the requirement, 1 Spanish, 2 French.
      {"one sequence",
       kLanguage,
       make_record({{"SPAN 2010"}, {"SPAN 2020"}}),
       {true, true, false},
       {{0, 1}, {1, 2}, {2, 0}},
       {{0, {}}, {1, {0, 1}}, {2, {}}}},
      {"the other sequence",
       kLanguage,
       make_record({{"FREN 2010"}, {"FREN 2020"}}),
       {true, false, true},
       {{0, 1}, {1, 0}, {2, 2}},
       {{0, {}}, {1, {}}, {2, {0, 1}}}},
      {"the placement",
       kLanguage,
       make_record({}, {"Language"}),
       {true, false, false},
       {{0, 1}, {1, 0}, {2, 0}},
       {{0, {0}}}},
      {"a mixed pair completes neither sequence",
       kLanguage,
       make_record({{"SPAN 2010"}, {"FREN 2020"}}),
       {false, false, false},
       {{0, 0}, {1, 1}, {2, 1}},
       {{0, {}}, {1, {0}}, {2, {1}}},
       2},
      {"both sequences done: the first counts",
       kLanguage,
       make_record({{"SPAN 2010"}, {"SPAN 2020"}, {"FREN 2010"}, {"FREN 2020"}}),
       {true, true, false},
       {{0, 1}, {1, 2}},
       {{0, {}}, {1, {0, 1}}}},
      // The requirement has room for one: the first sequence, and the
      // placement would be a second unit.
      {"both sequences and the placement",
       kLanguage,
       make_record({{"SPAN 2010"}, {"SPAN 2020"}, {"FREN 2010"}, {"FREN 2020"}}, {"Language"}),
       {true, true, false},
       {{0, 1}, {1, 2}},
       {{0, {}}, {1, {0, 1}}}},
      // Nodes: 0 the requirement, 1 Arts, 2 Humanities, 3 Sciences.
      {"two of three groups",
       kAreas,
       make_record({{"ART 1010", {"Arts"}},
                    {"ART 1020", {"Arts"}},
                    {"HIST 1010", {"Humanities"}},
                    {"BIO 1010", {"Sciences"}},
                    {"CHEM 1010", {"Sciences"}}}),
       {true, true, false, true},
       {{0, 2}, {1, 2}, {3, 2}},
       {{1, {0, 1}}, {3, {3, 4}}}},
      {"a third group beyond its parent's room is left unsatisfied",
       kAreas,
       make_record({{"ART 1010", {"Arts"}},
                    {"ART 1020", {"Arts"}},
                    {"HIST 1010", {"Humanities"}},
                    {"HIST 1020", {"Humanities"}},
                    {"BIO 1010", {"Sciences"}},
                    {"CHEM 1010", {"Sciences"}}}),
       {true, true, true, false},
       {{0, 2}, {1, 2}, {2, 2}},
       {{1, {0, 1}}, {2, {2, 3}}}},
      {"a group beyond its parent's room keeps none of its courses",
       "SELECT 1 FROM [SELECT 1 FROM TAG(\"Lab\"), SELECT 1 FROM TAG(\"Writing\")] : \"one\";",
       make_record({{"CHEM 1010", {"Lab"}}, {"ENGL 1010", {"Writing"}}}),
       {true, true, false},
       {{0, 1}, {1, 1}, {2, 0}},
       {{1, {0}}, {2, {}}}},
      // Nodes: 0 the requirement, 1 the lab group.
      {"an optional group: any two natural sciences",
       kNaturalScience,
       make_record({{"BIO 1010", {"NS"}}, {"GEOL 1010", {"NS"}}}),
       {true, false},
       {{0, 2}, {1, 0}},
       {{0, {0, 1}}, {1, {}}}},
      {"an optional group met counts as one",
       kNaturalScience,
       make_record({{"BIO 1010", {"NS"}}, {"CHEM 1010", {"Lab"}}}),
       {true, true},
       {{0, 2}, {1, 1}},
       {{0, {0}}, {1, {1}}}},
      {"enough courses without the lab",
       kWithALab,
       make_record({{"CSCI 3100"}, {"CSCI 3200"}, {"CSCI 3300"}}),
       {true, false},
       {{0, 2}, {1, 0}}},
      {"the lab course counts in its group",
       kWithALab,
       make_record({{"CSCI 3100"}, {"CSCI 3200"}, {"CSCI 3300", {"Lab"}}}),
       {true, true},
       {{0, 2}, {1, 1}},
       {{1, {2}}}},
      // Nodes: 0 the requirement, 1 both sciences, 2 physics, 3 chemistry.
      {"a group of groups",
       kScience,
       make_record({{"PHYS 2220"}, {"CHEM 1210"}}),
       {true, true, true, true},
       {{0, 1}, {1, 2}, {2, 1}, {3, 1}},
       {{0, {}}, {1, {}}, {2, {0}}, {3, {1}}}},
      {"half a group of groups",
       kScience,
       make_record({{"PHYS 2210"}, {"PHYS 2220"}}),
       {false, false, true, false},
       {{0, 0}, {1, 1}, {2, 1}, {3, 0}},
       {},
       2},
      // At most one mathematics course, whichever leaf it matches.
      {"a cap over the parent's own leaves",
       kEnvironment,
       make_record({{"MATH 1010", env},
                    {"MATH 2010", env},
                    {"MATH 3010", env},
                    {"ENVS 3010", env},
                    {"ENVS 3020", env}}),
       {false},
       {{0, 3}}},
      {"a cap over the parent's own leaves, met",
       kEnvironment,
       make_record({{"MATH 1010", env},
                    {"MATH 2010", env},
                    {"MATH 3010", env},
                    {"ENVS 3010", env},
                    {"ENVS 3020", env},
                    {"ENVS 3030", env}}),
       {true},
       {{0, 4}}},
      {"a cap that adds candidates",
       kMathematicsCap,
       make_record({{"MATH 3100"}, {"CSCI 3100"}}),
       {true},
       {{0, 2}},
       {{0, {0, 1}}}},
      {"a cap that adds candidates counts one of them",
       kMathematicsCap,
       make_record({{"MATH 3100"}, {"MATH 3200"}}),
       {false},
       {{0, 1}}},
      {"a cap that adds candidates, with one more",
       kMathematicsCap,
       make_record({{"MATH 3100"}, {"MATH 3200"}, {"CSCI 3100"}}),
       {true},
       {{0, 2}}},
      {"SELECT 0-0 keeps a course out",
       kNoInternship,
       make_record({{"CSCI 3990"}, {"CSCI 3100"}}),
       {false},
       {{0, 1}},
       {{0, {1}}}},
      {"SELECT 0-0 keeps a course out, met without it",
       kNoInternship,
       make_record({{"CSCI 3990"}, {"CSCI 3100"}, {"CSCI 3200"}}),
       {true},
       {{0, 2}},
       {{0, {1, 2}}}},
      // The group inside the cap is no node: only its leaves matter.
      {"a cap holding a group",
       kArtCap,
       make_record({{"ART 1010"}, {"ART 1020"}}),
       {false},
       {{0, 1}}},
      {"a cap holding a group, met",
       kArtCap,
       make_record({{"ART 1010"}, {"ART 1020"}, {"MUS 1010", {"Elective"}}}),
       {true},
       {{0, 2}}},
      // Three courses, at most two of them X and at least one Y: a cap and a
      // group together.
      {"n courses of which one from Y",
       kOneFromY,
       make_record(
           {{"ART 1010", {"X"}}, {"ART 1020", {"X"}}, {"ART 1030", {"X"}}, {"HIST 1010", {"Y"}}}),
       {true, true},
       {{0, 3}, {1, 1}},
       {{1, {3}}}},
      {"n courses, none from Y",
       kOneFromY,
       make_record({{"ART 1010", {"X"}}, {"ART 1020", {"X"}}, {"ART 1030", {"X"}}}),
       {false, false},
       {{0, 2}, {1, 0}}},
      {"the higher priority wins over two lower ones",
       R"(
SELECT 1 FROM PHIL 1010 : "B" : 1;
SELECT 1 FROM PHIL 1020 : "C" : 1;
SELECT 2 FROM [PHIL 1010, PHIL 1020] : "A" : 2;
)",
       make_record({{"PHIL 1010"}, {"PHIL 1020"}}),
       {false, false, true},
       {},
       {{2, {0, 1}}}},
      {"priority 0 ranks last",
       R"(
SELECT 1 FROM PHIL 1010 : "zero" : 0;
SELECT 1 FROM PHIL 1010 : "one" : 1;
)",
       make_record({{"PHIL 1010"}}),
       {false, true}},
      {"equal priorities: the earlier requirement",
       R"(
SELECT 1 FROM PHIL 1010 : "first" : 0;
SELECT 1 FROM PHIL 1010 : "second" : 0;
SELECT 1 FROM PHIL 1010 : "third" : 0;
)",
       make_record({{"PHIL 1010"}}),
       {true, false, false}},
      // Nodes: 0 the requirement, 1 Spanish, 2 French and culture, 3 French,
      // 4 culture. The course is one of three for Spanish, but meets French
      // and so is one of two for the other alternative.
      {"group progress shows the closest alternative",
       "SELECT 1 FROM [SELECT 3 FROM TAG(\"Spanish\"), SELECT 2 FROM [SELECT 1 FROM "
       "TAG(\"French\"), SELECT 1 FROM TAG(\"Culture\")]] : \"Language\";",
       make_record({{"HIST 1010", {"Spanish", "French"}}}),
       {false, false, false, true, false},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}},
       {{1, {}}, {3, {0}}},
       2},
      {"a repeatable course counts each time",
       "SELECT 2 FROM MUS 1010 : \"Ensemble twice\";",
       make_record(
           {{"MUS 1010", {}, {}, {}, {}, false, true}, {"MUS 1010", {}, {}, {}, {}, false, true}}),
       {true},
       {{0, 2}},
       {{0, {0, 1}}}},
  };
}

TEST(AuditSolver, EachConstructAnswersAsDefined) {
  for (const SolverCase& row : solver_cases()) {
    // Adds the row's name and text to a failure message; without it, a failure inside the loop
    // would not tell which row it came from.
    SCOPED_TRACE(row.name + "\n" + row.document);
    const Audited audited = audit_text(row.document, row.record);
    // Compares the whole vector, so a row must give a flag for each node, nested groups included.
    // This also checks the number of nodes: a cap that became a node would make the lengths
    // differ.
    EXPECT_EQ(audited.result.evaluation.satisfied, row.satisfied);
    for (const auto& [node, count] : row.count) {
      EXPECT_EQ(audited.count(node), count) << "node " << node;
    }
    for (const auto& [node, units] : row.units) {
      EXPECT_EQ(audited.units(node), units) << "node " << node;
    }
    if (row.group_progress) {
      EXPECT_EQ(audited.result.value.group_progress, *row.group_progress);
    }
    // The brute-force reference derives the same from the definition.
    const reference::Model model = reference::read_model(audited.document, row.record);
    const auto best = reference::brute_force(model, false);
    // The lines below dereference the optional, so the test has to stop here if the reference
    // finds nothing. The EXPECT checks above let the remaining rows run; this one ends the loop.
    ASSERT_TRUE(best.has_value());
    // The reference lists its flags in its own decision order, so the row's flags, written by node
    // id, are rearranged before the comparison.
    EXPECT_EQ(best->flags, reference::in_decision_order(model, row.satisfied)) << "reference";
    if (row.group_progress) {
      EXPECT_EQ(best->value.group_progress, *row.group_progress) << "reference";
    }
  }
}

TEST(AuditSolver, AnItemCountsOnceHoweverManySelectorsMatchIt) {
  // MATH 1010 matches three selectors but is one unit; its lab section is
  // another course.
  const std::string text =
      "SELECT 2 FROM [MATH 1010, RANGE(MATH 1000, MATH 1999), TAG(\"X\")] : \"two\";";
  const Audited alone = audit_text(text, make_record({{"MATH 1010", {"X"}}}));
  EXPECT_FALSE(alone.result.satisfied);
  // One course is one unit even with three matching selectors, so the count is 1 of 2 and not 3.
  EXPECT_EQ(alone.count(0), 1u);
  // MATH 1010L has no tag but falls within the range, which makes it item 1 and the missing second
  // unit.
  const Audited with_lab = audit_text(text, make_record({{"MATH 1010", {"X"}}, {"MATH 1010L"}}));
  EXPECT_TRUE(with_lab.result.satisfied);
  EXPECT_EQ(with_lab.units(0), (std::vector<audit::ItemId>{0, 1}));
}

TEST(AuditSolver, ProgressComesBeforeExtra) {
  // A cannot be met; MATH 1020 is progress for A but only extra for B.
  const Audited audited = audit_text(R"(
SELECT 2 FROM [MATH 1010, MATH 1020] : "A";
SELECT 1-3 FROM [MATH 1020, CSCI 1010, CSCI 1020] : "B";
)",
                                     make_record({{"CSCI 1010"}, {"MATH 1020"}, {"CSCI 1020"}}));
  // Giving MATH 1020 to A makes progress 1 for A plus 1 for B, with one extra course in B. Giving
  // it to B would make B's count 3 but total progress 1 and extra 2, so the first split wins
  // although both use three courses.
  EXPECT_EQ(audited.satisfied(), (std::vector<bool>{false, true}));
  EXPECT_EQ(audited.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(audited.units(1), (std::vector<audit::ItemId>{0, 2}));
  EXPECT_EQ(audited.result.value.progress, 2u);
  EXPECT_EQ(audited.result.value.extra, 1u);
}

TEST(AuditSolver, ManyCountsUpToItsUpper) {
  const Audited audited = audit_text(
      "SELECT 1-3 FROM TAG(\"X\") : \"one to three\";",
      make_record(
          {{"ART 1010", {"X"}}, {"ART 1020", {"X"}}, {"ART 1030", {"X"}}, {"ART 1040", {"X"}}}));
  // The fourth course stays unused because the upper bound is 3. The first unit meets the lower
  // bound and is progress; the two above it are extra.
  EXPECT_EQ(audited.count(0), 3u);
  EXPECT_EQ(audited.result.value.progress, 1u);
  EXPECT_EQ(audited.result.value.extra, 2u);
}

TEST(AuditSolver, SharedItemsServeSeveralRequirementsButOneNodePerTree) {
  const std::string text = R"(
SELECT 1 FROM PHIL 1010 : "A";
SELECT 1 FROM PHIL 1010 : "B";
SELECT 2 FROM [PHIL 1010, SELECT 1 FROM PHIL 1010] : "C";
)";
  const audit::StudentRecord record = make_record({{"PHIL 1010"}});
  // Without sharing, the single course can serve one requirement, and at equal priority the
  // earliest gets it.
  EXPECT_EQ(audit_text(text, record).satisfied(), (std::vector<bool>{true, false, false}));
  // With sharing, A and B both use the course. C still fails, because within one requirement's
  // tree an item can sit in one node, and C needs two units.
  const Audited shared = audit_text(text, record, true);
  EXPECT_EQ(shared.satisfied(), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(shared.result.evaluation.satisfied[3]);
  // C counts the course once, in its own units or as its group met; the group
  // met is also one of C's two.
  EXPECT_EQ(shared.count(2), 1u);
  EXPECT_EQ(shared.units(2), (std::vector<audit::ItemId>{}));
  EXPECT_EQ(shared.units(3), (std::vector<audit::ItemId>{0}));
  // This is node 3's count of 1. Placing the course in C's own units would also give C a count of
  // 1 but leave group progress at 0, which is why the group gets it.
  EXPECT_EQ(shared.result.value.group_progress, 1u);
}

TEST(AuditSolver, LimitsHoldCoursesBack) {
  const std::string text = R"(
SELECT 2 FROM RANGE(CSCI 4000, CSCI 4999) : "electives";
LIMIT 1 FROM [CSCI 4950, CSCI 4990] : "research cap";
)";
  // Both courses match the electives, but both fall under the cap of one, so the second is held
  // back and the count stops at 1 of 2.
  const Audited held = audit_text(text, make_record({{"CSCI 4950"}, {"CSCI 4990"}}));
  EXPECT_FALSE(held.result.satisfied);
  EXPECT_EQ(held.count(0), 1u);
  EXPECT_EQ(held.result.evaluation.limit_used, (std::vector<std::size_t>{1}));
  const Audited met = audit_text(text, make_record({{"CSCI 4950"}, {"CSCI 4990"}, {"CSCI 4100"}}));
  EXPECT_TRUE(met.result.satisfied);
  // CSCI 4100 is outside the cap and fills the second place. Item 1 with item 2 would satisfy the
  // requirement too; the earlier item 0 is preferred.
  EXPECT_EQ(met.units(0), (std::vector<audit::ItemId>{0, 2}));

  // Overlapping caps: b is in both, so a and c are the pair that fits.
  const Audited crossing = audit_text(R"(
SELECT 2 FROM [ART 1010, ART 1020, ART 1030] : "two";
LIMIT 1 FROM [ART 1010, ART 1020] : "a or b";
LIMIT 1 FROM [ART 1020, ART 1030] : "b or c";
)",
                                      make_record({{"ART 1020"}, {"ART 1010"}, {"ART 1030"}}));
  EXPECT_TRUE(crossing.result.satisfied);
  // The record lists ART 1020 first, so b is item 0. Taking it would use up both caps and leave
  // the count at 1, so the solver has to pass over the first course it meets.
  EXPECT_EQ(crossing.units(0), (std::vector<audit::ItemId>{1, 2}));

  // Shared: a LIMIT counts distinct items used anywhere.
  const Audited shared = audit_text(R"(
SELECT 1 FROM [CSCI 4950, CSCI 4990] : "A";
SELECT 1 FROM CSCI 4990 : "B";
LIMIT 1 FROM [CSCI 4950, CSCI 4990] : "cap";
)",
                                    make_record({{"CSCI 4950"}, {"CSCI 4990"}}), true);
  EXPECT_EQ(shared.satisfied(), (std::vector<bool>{true, true, false}));
  // A could take CSCI 4950 by itself, but B needs CSCI 4990, and two distinct courses would exceed
  // the cap. Both therefore use item 1, which the LIMIT counts once.
  EXPECT_EQ(shared.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(shared.result.evaluation.limit_used, (std::vector<std::size_t>{1}));
}

TEST(AuditSolver, HigherPriorityNumbersWinFirst) {
  // Either A (priority 2) or both B and C (priority 1): A wins, and the tiers
  // read from the highest.
  const Audited audited = audit_text(R"(
SELECT 1 FROM PHIL 1010 : "B" : 1;
SELECT 1 FROM PHIL 1020 : "C" : 1;
SELECT 2 FROM [PHIL 1010, PHIL 1020] : "A" : 2;
LIMIT 2 FROM PHIL 1010 : "cap" : 5;
)",
                                     make_record({{"PHIL 1010"}, {"PHIL 1020"}}));
  EXPECT_EQ(audited.satisfied(), (std::vector<bool>{false, false, true, false}));
  using Tiers = std::vector<std::pair<std::uint16_t, std::size_t>>;
  // Each pair is a priority and the number of requirements satisfied at it, highest priority
  // first. The LIMIT's priority 5 makes no tier, since a LIMIT is never satisfied or unsatisfied.
  EXPECT_EQ(audited.result.value.satisfied_by_priority, (Tiers{{2, 1}, {1, 0}}));

  // Priority 0 comes after 1; equal values go to the earlier requirement.
  const Audited zero = audit_text(R"(
SELECT 1 FROM PHIL 1010 : "first" : 0;
SELECT 1 FROM PHIL 1010 : "one" : 1;
SELECT 1 FROM PHIL 1010 : "second" : 0;
)",
                                  make_record({{"PHIL 1010"}}));
  EXPECT_EQ(zero.satisfied(), (std::vector<bool>{false, true, false}));
  // Priority 0 keeps its tier with a count of 0. The single course goes to "one", although an
  // earlier requirement in the text also wants it.
  EXPECT_EQ(zero.result.value.satisfied_by_priority, (Tiers{{1, 1}, {0, 0}}));
}

TEST(AuditSolver, CompletedAndEarlierCoursesCountFirst) {
  // The sixth field marks ART 1010 as in progress, as the check on item_in_progress confirms. It
  // comes first in the record, so choosing by position alone would give item 0; completed courses
  // go first, and of items 1 and 2 the earlier is taken.
  const Audited audited = audit_text(
      "SELECT 1 FROM TAG(\"X\") : \"one\";",
      make_record(
          {{"ART 1010", {"X"}, {}, {}, {}, true}, {"ART 1020", {"X"}}, {"ART 1030", {"X"}}}));
  EXPECT_EQ(audited.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(audited.result.instance.item_in_progress, (std::vector<bool>{true, false, false}));
}

TEST(AuditSolver, NothingToSelectIsSatisfied) {
  // With no SELECT there is nothing left unmet, so the audit as a whole is satisfied. The course
  // matches the LIMIT but no requirement uses it, so the limit use stays at 0.
  const Audited limit_only =
      audit_text("LIMIT 1 FROM TAG(\"X\") : \"cap\";", make_record({{"ART 1010", {"X"}}}));
  EXPECT_TRUE(limit_only.result.satisfied);
  EXPECT_EQ(limit_only.result.evaluation.limit_used, (std::vector<std::size_t>{0}));
}

TEST(AuditSolver, AnExhaustedBudgetStillGivesAValidEvaluation) {
  // Not both can be met, so proving the answer takes a search.
  const QORQueryFile document = parse_document(R"(
SELECT 1 FROM [PHIL 1010, PHIL 1020] : "A";
SELECT 2 FROM [PHIL 1010, PHIL 1020] : "B";
)");
  const audit::StudentRecord record = make_record({{"PHIL 1010"}, {"PHIL 1020"}});
  // A budget of zero leaves no steps to prove an answer best, so optimal must be false. The
  // evaluation must still obey the rules and match its reported value.
  const audit::AuditResult result = audit::run_audit(document, record, {.step_budget = 0});
  EXPECT_FALSE(result.optimal);
  EXPECT_EQ(audit::evaluate(result.instance, result.evaluation, false), result.value);
  // The default budget is enough for this document, so the false above comes from the budget and
  // not from the case itself.
  EXPECT_TRUE(audit::run_audit(document, record).optimal);
  // The same call gives the same answer.
  const audit::AuditResult again = audit::run_audit(document, record, {.step_budget = 0});
  EXPECT_EQ(again.evaluation.own_units, result.evaluation.own_units);
  // Equal step counts show that the search itself repeats, not just its outcome.
  EXPECT_EQ(again.steps, result.steps);
}

TEST(AuditEvaluate, RejectsEvaluationsThatBreakARule) {
  // Nodes: 0 A (its own PHIL 1010 and, capped at one, PHIL 1020 and 1040),
  // 1 A's group (PHIL 1030), 2 B.
  const QORQueryFile document = parse_document(R"(
SELECT 1-2 FROM [PHIL 1010, SELECT 0-1 FROM [PHIL 1020, PHIL 1040], SELECT 1 FROM PHIL 1030] : "A";
SELECT 1 FROM PHIL 1010 : "B";
LIMIT 1 FROM [PHIL 1010, PHIL 1020] : "cap";
)");
  const audit::AuditInstance instance = audit::build_instance(
      document, make_record({{"PHIL 1010"}, {"PHIL 1020"}, {"PHIL 1030"}, {"PHIL 1040"}}));
  // Takes own units alone and lets complete_evaluation derive the counts, flags and limit use. A
  // rejection then comes from the placement of the items and not from derived fields that disagree
  // with it.
  const auto judged = [&](std::vector<std::vector<audit::ItemId>> units, bool share) {
    audit::Evaluation evaluation{std::move(units), {}, {}, {}};
    complete_evaluation(instance, evaluation);
    return audit::evaluate(instance, evaluation, share).has_value();
  };
  // Validity does not require satisfaction: B has nothing here, and the evaluation is still
  // accepted.
  EXPECT_TRUE(judged({{0}, {}, {}}, false));
  EXPECT_TRUE(judged({{1}, {2}, {}}, false));      // the group met: A's second unit
  EXPECT_FALSE(judged({{2}, {}, {}}, false));      // its group's course, not A's own
  EXPECT_FALSE(judged({{0}, {}, {0}}, false));     // one item, two requirements
  // The LIMIT counts distinct items, so PHIL 1010 used twice is one use and stays within its cap
  // of one.
  EXPECT_TRUE(judged({{0}, {}, {0}}, true));       // ... which sharing allows
  // Two units fit A's upper bound of 2, so it is the LIMIT on items 0 and 1 that is broken.
  EXPECT_FALSE(judged({{0, 1}, {}, {}}, false));   // over the LIMIT's cap
  // Items 1 and 3 are the nested cap's two courses. The LIMIT covers just item 1 of them, so it is
  // not what fails here.
  EXPECT_FALSE(judged({{1, 3}, {}, {}}, false));   // over the nested cap
  // Two own units plus the met group make 3, above A's upper bound of 2.
  EXPECT_FALSE(judged({{0, 3}, {2}, {}}, false));  // the group met beyond A's room
  EXPECT_FALSE(judged({{0, 0}, {}, {}}, false));   // an item twice in a node
  EXPECT_FALSE(judged({{3, 0}, {}, {}}, false));   // own units out of order
  EXPECT_FALSE(judged({{9}, {}, {}}, false));      // no such item

  audit::Evaluation wrong_count{{{0}, {}, {}}, {}, {}, {}};
  complete_evaluation(instance, wrong_count);
  // The placement is valid and the derived count is 1, so raising it to 2 shows that evaluate
  // compares the stored counts with the units instead of trusting them.
  wrong_count.count[0] = 2;
  EXPECT_FALSE(audit::evaluate(instance, wrong_count, false).has_value());
  audit::Evaluation unmet_group{{{0}, {2}, {}}, {}, {}, {}};
  complete_evaluation(instance, unmet_group);
  // The flag and the parent's count are changed together so that they agree with each other. The
  // evaluation must still be rejected, because the group holds PHIL 1030 and a group that has what
  // it needs may not be reported as unmet.
  unmet_group.satisfied[1] = false;
  unmet_group.count[0] = 1;
  EXPECT_FALSE(audit::evaluate(instance, unmet_group, false).has_value());
}

}  // namespace
}  // namespace zavuro::testing
