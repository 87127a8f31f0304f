// What the audit answers on small hand-made cases: each shows a rule of the
// value or of the tie-break that a plausible wrong solver would break.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/audit.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

// Tests name nodes by number: requirements are numbered in document order, a nested query follows
// its parent, and a LIMIT takes no number.
struct Audited {
  QORQueryFile document;
  audit::AuditResult result;

  // Per requirement: whether its root is satisfied (false for a LIMIT).
  std::vector<bool> satisfied() const {
    std::vector<bool> out;
    for (const audit::NodeId root : result.instance.requirement_root) {
      // The kNoNode test must come first, because the short circuit keeps that marker from being
      // used as an index.
      out.push_back(root != audit::kNoNode && result.evaluation.satisfied[root]);
    }
    return out;
  }
  // Gives only the units held directly by the node, while count also includes those in nested
  // queries. The reference points into this object, so the Audited must outlive it.
  const std::vector<audit::ItemId>& units(audit::NodeId node) const {
    return result.evaluation.own_units[node];
  }
  std::size_t count(audit::NodeId node) const { return result.evaluation.count[node]; }
};

// Runs the audit and checks on every call that the answer is proven optimal and that evaluate,
// working from the evaluation alone, arrives at the reported value. Tests that expect an
// unfinished search have to call run_audit themselves.
Audited audit_text(const std::string& text, const audit::StudentRecord& record,
                   bool share = false) {
  Audited audited{parse_document(text), {}};
  audited.result = audit::run_audit(audited.document, record, {.share = share});
  EXPECT_TRUE(audited.result.optimal);
  EXPECT_EQ(audit::evaluate(audited.result.instance, audited.result.evaluation, share),
            audited.result.value);
  return audited;
}

TEST(AuditSolver, GreedyTrapIsSatisfied) {
  // If A took PHIL 1010, the first course it matches, B would be left with PHIL 1030 alone, 1 of
  // 2. A has to take item 1 so that B can have items 0 and 2.
  const Audited audited = audit_text(R"(
SELECT 1 FROM [PHIL 1010, PHIL 1020] : "A";
SELECT 2 FROM [PHIL 1010, PHIL 1030] : "B";
)",
                                     make_record({{"PHIL 1010"}, {"PHIL 1020"}, {"PHIL 1030"}}));
  EXPECT_TRUE(audited.result.satisfied);
  EXPECT_EQ(audited.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(audited.units(1), (std::vector<audit::ItemId>{0, 2}));
}

TEST(AuditSolver, NestedQueriesCapAndConditionTheirParent) {
  const std::string capped =
      "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM RANGE(MATH 3000, MATH 4999)]"
      " : \"electives, at most one mathematics\";";
  // Two mathematics courses: only one may count.
  const Audited one_counts = audit_text(capped, make_record({{"MATH 3100"}, {"MATH 3200"}}));
  EXPECT_FALSE(one_counts.result.satisfied);
  EXPECT_EQ(one_counts.count(0), 1u);
  EXPECT_EQ(one_counts.count(1), 1u);
  // The extra CSCI course is item 2 and counts directly in the parent; one mathematics course
  // fills the nested query, and together they make 2. The second mathematics course stays unused.
  const Audited met =
      audit_text(capped, make_record({{"MATH 3100"}, {"MATH 3200"}, {"CSCI 3100"}}));
  EXPECT_TRUE(met.result.satisfied);
  EXPECT_EQ(met.units(0), (std::vector<audit::ItemId>{2}));
  EXPECT_EQ(met.units(1), (std::vector<audit::ItemId>{0}));

  // Enough courses, but the nested condition is not met: not satisfied.
  const Audited unmet = audit_text(
      "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 1 FROM TAG(\"Lab\")] : \"with a lab\";",
      make_record({{"CSCI 3100"}, {"CSCI 3200"}, {"CSCI 3300"}}));
  EXPECT_FALSE(unmet.result.satisfied);
  // Three courses match, but the count stops at the upper bound of 2. Reaching that number is not
  // enough while the nested query has 0 of its 1.
  EXPECT_EQ(unmet.count(0), 2u);
  EXPECT_FALSE(unmet.result.evaluation.satisfied[1]);
  // With a lab course it is, and the lab course counts in the nested query.
  const Audited lab = audit_text(
      "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 1 FROM TAG(\"Lab\")] : \"with a lab\";",
      make_record({{"CSCI 3100"}, {"CSCI 3200"}, {"CSCI 3300", {"Lab"}}}));
  EXPECT_TRUE(lab.result.satisfied);
  EXPECT_EQ(lab.units(1), (std::vector<audit::ItemId>{2}));
  // CSCI 3300 also matches the parent's range, but counting it there would leave the nested query
  // empty. It goes into node 1, which leaves room for just one of the other two courses.
  EXPECT_EQ(lab.units(0).size(), 1u);
}

TEST(AuditSolver, AnItemCountsOnceHoweverManySelectorsMatchIt) {
  // MATH 1010 matches three selectors but is one unit; its lab section is
  // another course.
  const std::string text =
      "SELECT 2 FROM [MATH 1010, RANGE(MATH 1000, MATH 1999), TAG(\"X\")] : \"two\";";
  const Audited alone = audit_text(text, make_record({{"MATH 1010", {"X"}}}));
  EXPECT_FALSE(alone.result.satisfied);
  EXPECT_EQ(alone.count(0), 1u);
  // The lab section is item 1 and matches through the range, so it supplies the second unit that
  // the three matching selectors could not get from MATH 1010 alone.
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
  // Four courses match but the upper bound is 3. The lower bound of 1 is progress and the other 2
  // units are extra.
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
  // Without sharing, the single course can serve only one requirement, and the earliest gets it.
  EXPECT_EQ(audit_text(text, record).satisfied(), (std::vector<bool>{true, false, false}));
  const Audited shared = audit_text(text, record, true);
  EXPECT_EQ(shared.satisfied(), (std::vector<bool>{true, true, false}));
  // Sharing lets C use the course as well, but its root and its nested query cannot both hold it,
  // so C stops at 1 of 2.
  EXPECT_EQ(shared.count(2), 1u);
}

TEST(AuditSolver, LimitsHoldCoursesBack) {
  const std::string text = R"(
SELECT 2 FROM RANGE(CSCI 4000, CSCI 4999) : "electives";
LIMIT 1 FROM [CSCI 4950, CSCI 4990] : "research cap";
)";
  // Both courses match the electives, yet they are also the two the cap covers, so only one may be
  // used and the count stays at 1.
  const Audited held = audit_text(text, make_record({{"CSCI 4950"}, {"CSCI 4990"}}));
  EXPECT_FALSE(held.result.satisfied);
  EXPECT_EQ(held.count(0), 1u);
  EXPECT_EQ(held.result.evaluation.limit_used, (std::vector<std::size_t>{1}));
  const Audited met = audit_text(text, make_record({{"CSCI 4950"}, {"CSCI 4990"}, {"CSCI 4100"}}));
  EXPECT_TRUE(met.result.satisfied);
  // CSCI 4100 lies outside the cap and supplies the second unit; of the two capped courses the
  // earlier one is kept.
  EXPECT_EQ(met.units(0), (std::vector<audit::ItemId>{0, 2}));

  // Overlapping caps: b is in both, so a and c are the pair that fits.
  const Audited crossing = audit_text(R"(
SELECT 2 FROM [ART 1010, ART 1020, ART 1030] : "two";
LIMIT 1 FROM [ART 1010, ART 1020] : "a or b";
LIMIT 1 FROM [ART 1020, ART 1030] : "b or c";
)",
                                      make_record({{"ART 1020"}, {"ART 1010"}, {"ART 1030"}}));
  EXPECT_TRUE(crossing.result.satisfied);
  EXPECT_EQ(crossing.units(0), (std::vector<audit::ItemId>{1, 2}));

  // Shared: a LIMIT counts distinct items used anywhere.
  const Audited shared = audit_text(R"(
SELECT 1 FROM [CSCI 4950, CSCI 4990] : "A";
SELECT 1 FROM CSCI 4990 : "B";
LIMIT 1 FROM [CSCI 4950, CSCI 4990] : "cap";
)",
                                    make_record({{"CSCI 4950"}, {"CSCI 4990"}}), true);
  EXPECT_EQ(shared.satisfied(), (std::vector<bool>{true, true, false}));
  // A could take the earlier CSCI 4950, but B needs CSCI 4990, and two distinct courses would
  // break the cap. A has to settle on item 1, which is used twice and still counts once against
  // the LIMIT.
  EXPECT_EQ(shared.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(shared.result.evaluation.limit_used, (std::vector<std::size_t>{1}));
}

TEST(AuditSolver, LowerPriorityNumbersWinFirst) {
  // Either A (priority 1) or both B and C (priority 2): A wins.
  const Audited audited = audit_text(R"(
SELECT 1 FROM PHIL 1010 : "B" : 2;
SELECT 1 FROM PHIL 1020 : "C" : 2;
SELECT 2 FROM [PHIL 1010, PHIL 1020] : "A" : 1;
)",
                                     make_record({{"PHIL 1010"}, {"PHIL 1020"}}));
  EXPECT_EQ(audited.satisfied(), (std::vector<bool>{false, false, true}));
  using Tiers = std::vector<std::pair<std::uint16_t, std::size_t>>;
  // Tiers run from the lowest priority number up, and one with nothing satisfied still appears
  // with a count of 0.
  EXPECT_EQ(audited.result.value.satisfied_by_priority, (Tiers{{1, 1}, {2, 0}}));

  // Priority 0 comes before 1; equal values go to the earlier requirement.
  const Audited zero = audit_text(R"(
SELECT 1 FROM PHIL 1010 : "one" : 1;
SELECT 1 FROM PHIL 1010 : "first" : 0;
SELECT 1 FROM PHIL 1010 : "second" : 0;
)",
                                  make_record({{"PHIL 1010"}}));
  EXPECT_EQ(zero.satisfied(), (std::vector<bool>{false, true, false}));
}

TEST(AuditSolver, CompletedAndEarlierCoursesCountFirst) {
  // The in-progress course is listed first but loses to the completed ones, and of those the
  // earlier wins, so item 1 is chosen over items 0 and 2.
  const Audited audited = audit_text(
      "SELECT 1 FROM TAG(\"X\") : \"one\";",
      make_record(
          {{"ART 1010", {"X"}, {}, {}, {}, true}, {"ART 1020", {"X"}}, {"ART 1030", {"X"}}}));
  EXPECT_EQ(audited.units(0), (std::vector<audit::ItemId>{1}));
  EXPECT_EQ(audited.result.instance.item_in_progress, (std::vector<bool>{true, false, false}));
}

TEST(AuditSolver, NothingToSelectIsSatisfied) {
  // With no SELECT there is nothing left unmet, so the result is satisfied. The LIMIT reports 0
  // used because matching a course does not use it; only a requirement does.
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
  // With no steps allowed the answer is not proven best, but it must still obey the rules and
  // carry its true value. The default budget then proves the same case, which shows that the
  // budget is what stopped the search.
  const audit::AuditResult result = audit::run_audit(document, record, {.step_budget = 0});
  EXPECT_FALSE(result.optimal);
  EXPECT_EQ(audit::evaluate(result.instance, result.evaluation, false), result.value);
  EXPECT_TRUE(audit::run_audit(document, record).optimal);
  // The same call gives the same answer.
  const audit::AuditResult again = audit::run_audit(document, record, {.step_budget = 0});
  EXPECT_EQ(again.evaluation.own_units, result.evaluation.own_units);
  EXPECT_EQ(again.steps, result.steps);
}

TEST(AuditEvaluate, RejectsEvaluationsThatBreakARule) {
  const QORQueryFile document = parse_document(R"(
SELECT 1-2 FROM [PHIL 1010, SELECT 0-1 FROM PHIL 1020] : "A";
SELECT 1 FROM PHIL 1010 : "B";
LIMIT 1 FROM [PHIL 1010, PHIL 1020] : "cap";
)");
  // The instance has three nodes: A's root is 0, its nested query is 1 and B is 2. Each case below
  // lists the units in that order.
  const audit::AuditInstance instance =
      audit::build_instance(document, make_record({{"PHIL 1010"}, {"PHIL 1020"}}));
  const auto judged = [&](std::vector<std::vector<audit::ItemId>> units, bool share) {
    audit::Evaluation evaluation{std::move(units), {}, {}, {}};
    // Filling in the derived fields from the units leaves the units themselves as the only thing
    // that can be wrong in these cases.
    complete_evaluation(instance, evaluation);
    return audit::evaluate(instance, evaluation, share).has_value();
  };
  EXPECT_TRUE(judged({{0}, {}, {}}, false));
  EXPECT_FALSE(judged({{1}, {}, {}}, false));     // not a candidate of A's own selectors
  EXPECT_FALSE(judged({{0}, {}, {0}}, false));    // one item, two requirements
  EXPECT_TRUE(judged({{0}, {}, {0}}, true));      // ... which sharing allows
  EXPECT_FALSE(judged({{0}, {1}, {}}, false));    // over the LIMIT's cap
  // Two units would fit A's range of 1-2, so the range cannot be what refuses this case; the
  // repeated item is.
  EXPECT_FALSE(judged({{0, 0}, {}, {}}, false));  // an item twice in a node

  audit::Evaluation wrong_count{{{0}, {}, {}}, {}, {}, {}};
  complete_evaluation(instance, wrong_count);
  // A count of 2 is within A's range but the node holds one unit, so evaluate has to recount
  // instead of trusting the stored number.
  wrong_count.count[0] = 2;
  EXPECT_FALSE(audit::evaluate(instance, wrong_count, false).has_value());
}

}  // namespace
}  // namespace zavuro::testing
