// Which items each leaf selector chooses, and how the instance is laid out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/audit.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

// Items: 0 MATH 1210, 1 MATH 1210L, 2 MATH 2000, 3 CSCI 9000, 4 C&I 1000,
// 5 ART 0100, 6 MATH 1300, then placements 7 "Calculus AB", 8 "calculus ab".
audit::StudentRecord matching_record() {
  return make_record({{"MATH 1210", {"W"}, {"Global"}, {{"CS", {"W"}}}, {{"CS", {"Global"}}}},
                      {"MATH 1210L", {"Calculus AB"}, {}, {{"EE", {"W"}}}, {{"EE", {"Global"}}}},
                      {"MATH 2000", {"W", "w"}, {"Global"}},
                      {"CSCI 9000", {}, {}, {{"CS", {"W"}}}},
                      {"C&I 1000", {"W"}},
                      {"ART 0100"},
                      {"MATH 1300", {}, {"Global"}}},
                     {"Calculus AB", "calculus ab"});
}

struct MatchingCase {
  std::string leaf;
  std::vector<audit::ItemId> expected;
};

TEST(AuditMatching, EachLeafChoosesExactlyItsItems) {
  const std::vector<MatchingCase> cases = {
      {"CLASS(MATH 1210)", {0}},
      {"CLASS(MATH 1210L)", {1}},
      {"MATH1300", {6}},
      {"CLASS(ART 0100)", {5}},
      {"CLASS(CSCI 1210)", {}},
      {"RANGE(MATH 1000, MATH 1999)", {0, 1, 6}},
      {"RANGE(MATH 1999, MATH 1000)", {0, 1, 6}},
      {"RANGE(MATH 1210L, MATH 1210L)", {0, 1}},
      {"RANGE(MATH 1300, MATH 2000)", {2, 6}},
      // Departments order bytewise: "C&I" < "CSCI" < "MATH".
      {"RANGE(C&I 0000, MATH 1210)", {0, 1, 3, 4}},
      {"RANGE(CSCI 0000, C&I 0999)", {4}},
      {"RANGE(CSCI 0000, C&I 9999)", {}},
      {"RANGE(ART 0100, ART 0100)", {5}},
      {"TAG(\"W\")", {0, 2, 4}},
      {"TAG(\"w\")", {2}},
      {"TAG(\"Calculus AB\")", {1}},
      {"TAG_DEPT(\"W\", \"CS\")", {0, 3}},
      {"TAG_DEPT(\"W\", \"cs\")", {}},
      {"DIST(\"Global\")", {0, 2, 6}},
      {"DIST_DEPT(\"Global\", \"EE\")", {1}},
      {"RANGE_TAG(MATH 9999, MATH 0000, \"W\")", {0, 2}},
      {"RANGE_DIST(MATH 1211, MATH 9999, \"Global\")", {2, 6}},
      {"PLACEMENT(\"Calculus AB\")", {7}},
      {"PLACEMENT(\"calculus ab\")", {8}},
      {"PLACEMENT(\"MATH 1210\")", {}},
      {"[CLASS(MATH 1210), TAG(\"W\"), PLACEMENT(\"Calculus AB\")]", {0, 2, 4, 7}},
  };
  const audit::StudentRecord record = matching_record();
  for (const MatchingCase& row : cases) {
    SCOPED_TRACE(row.leaf);
    const audit::AuditInstance instance =
        audit::build_instance(parse_document("SELECT 1 FROM " + row.leaf + " : \"m\";"), record);
    ASSERT_EQ(instance.nodes.size(), 1u);
    EXPECT_EQ(instance.nodes[0].candidates, row.expected);
  }
}

TEST(AuditMatching, NodesInPreOrderWithOwnCandidatesAndLimitsSeeEveryDepth) {
  const QORQueryFile document = parse_document(R"(
SELECT 2 FROM [CLASS(MATH 1210), SELECT 0-1 FROM [SELECT 1 FROM CLASS(ART 0100), MATH 2000],
               SELECT 1 FROM TAG("W")] : "a" : 3;
LIMIT 1-2 FROM [CLASS(MATH 1300), SELECT 1 FROM [SELECT 1 FROM PLACEMENT("calculus ab")]] : "cap";
SELECT 1 FROM C&I 1000 : "b";
)");
  audit::StudentRecord record = matching_record();
  record.courses[4].in_progress = true;
  const audit::AuditInstance instance = audit::build_instance(document, record);
  ASSERT_EQ(instance.nodes.size(), 5u);
  const std::vector<std::vector<audit::ItemId>> candidates = {{0}, {2}, {5}, {0, 2, 4}, {4}};
  const std::vector<audit::NodeId> parents = {audit::kNoNode, 0, 1, 0, audit::kNoNode};
  const std::vector<std::size_t> selector_indices = {0, 1, 0, 2, 0};
  for (std::size_t v = 0; v < 5; ++v) {
    EXPECT_EQ(instance.nodes[v].candidates, candidates[v]) << v;
    EXPECT_EQ(instance.nodes[v].parent, parents[v]) << v;
    EXPECT_EQ(instance.nodes[v].selector_index, selector_indices[v]) << v;
  }
  EXPECT_EQ(instance.nodes[0].children, (std::vector<audit::NodeId>{1, 3}));
  EXPECT_EQ(instance.nodes[1].lower, 0);
  EXPECT_EQ(instance.nodes[1].upper, 1);
  EXPECT_EQ(instance.nodes[4].requirement, 2u);
  EXPECT_EQ(instance.requirement_root, (std::vector<audit::NodeId>{0, audit::kNoNode, 4}));
  EXPECT_EQ(instance.requirement_limit, (std::vector<std::size_t>{SIZE_MAX, 0, SIZE_MAX}));
  EXPECT_EQ(instance.requirement_priority, (std::vector<std::uint16_t>{3, 1, 1}));
  ASSERT_EQ(instance.limits.size(), 1u);
  EXPECT_EQ(instance.limits[0].cap, 2);
  EXPECT_EQ(instance.limits[0].matching, (std::vector<audit::ItemId>{6, 8}));
  EXPECT_EQ(instance.item_count, 9u);
  EXPECT_EQ(instance.course_count, 7u);
  EXPECT_EQ(instance.item_in_progress,
            (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
}

}  // namespace
}  // namespace zavuro::testing
