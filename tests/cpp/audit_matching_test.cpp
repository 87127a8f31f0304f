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
  // The lists after a course name are its tags, its dists, its tags by major and its dists by
  // major. Several values differ in one respect: MATH 2000 has both "W" and "w", the lab has the
  // tag "Calculus AB" that is also a placement's name, and CSCI 9000 has "W" for the major CS
  // alone.
  return make_record({{"MATH 1210", {"W"}, {"Global"}, {{"CS", {"W"}}}, {{"CS", {"Global"}}}},
                      {"MATH 1210L", {"Calculus AB"}, {}, {{"EE", {"W"}}}, {{"EE", {"Global"}}}},
                      {"MATH 2000", {"W", "w"}, {"Global"}},
                      {"CSCI 9000", {}, {}, {{"CS", {"W"}}}},
                      {"C&I 1000", {"W"}},
                      {"ART 0100"},
                      {"MATH 1300", {}, {"Global"}}},
                     {"Calculus AB", "calculus ab"});
}

// The leaf is written in document syntax, and the expected items are ascending because whole
// vectors are compared.
struct MatchingCase {
  std::string leaf;
  std::vector<audit::ItemId> expected;
};

TEST(AuditMatching, EachLeafChoosesExactlyItsItems) {
  // A range orders its ends and ignores labs. RANGE(CSCI 0000, C&I 0999) becomes C&I 0999 to CSCI
  // 0000 and holds C&I 1000, item 4; with 9999 in place of 0999 it starts above that course and
  // stays empty. Tags, majors and placement names are compared with their case.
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
    // SELECT 1 around the leaf makes one requirement with one node, whose candidates are then the
    // leaf's items.
    const audit::AuditInstance instance =
        audit::build_instance(parse_document("SELECT 1 FROM " + row.leaf + " : \"m\";"), record);
    ASSERT_EQ(instance.nodes.size(), 1u);
    EXPECT_EQ(instance.nodes[0].candidates, row.expected);
  }
}

TEST(AuditMatching, NodesInPreOrderWithOwnCandidatesAndLimitsSeeEveryDepth) {
  // The cap (0-1) is no node: its leaves, the group inside it too, are a's.
  const QORQueryFile document = parse_document(R"(
SELECT 2 FROM [CLASS(MATH 1210), SELECT 0-1 FROM [SELECT 1 FROM CLASS(ART 0100), MATH 2000],
               SELECT 1 FROM TAG("W")] : "a" : 3;
LIMIT 1-2 FROM [CLASS(MATH 1300), SELECT 1 FROM [SELECT 1 FROM PLACEMENT("calculus ab")]] : "cap";
SELECT 1 FROM C&I 1000 : "b";
)");
  audit::StudentRecord record = matching_record();
  // Has to be set before the instance is built. Item 4 stays a candidate of nodes 1 and 2; the
  // progress shows up in item_in_progress.
  record.courses[4].in_progress = true;
  const audit::AuditInstance instance = audit::build_instance(document, record);
  ASSERT_EQ(instance.nodes.size(), 3u);
  // Node 0 has MATH 1210 as its own leaf and takes ART 0100 and MATH 2000 from its cap, hence
  // items 0, 5 and 2 in ascending order. TAG("W") belongs to node 1 alone, so item 4 is missing
  // from node 0.
  const std::vector<std::vector<audit::ItemId>> candidates = {{0, 2, 5}, {0, 2, 4}, {4}};
  const std::vector<audit::NodeId> parents = {audit::kNoNode, 0, audit::kNoNode};
  // Node 1 is the third selector of its parent, after a leaf and a cap, so its index is 2. Roots
  // have 0.
  const std::vector<std::size_t> selector_indices = {0, 2, 0};
  for (std::size_t v = 0; v < 3; ++v) {
    EXPECT_EQ(instance.nodes[v].candidates, candidates[v]) << v;
    EXPECT_EQ(instance.nodes[v].parent, parents[v]) << v;
    EXPECT_EQ(instance.nodes[v].selector_index, selector_indices[v]) << v;
  }
  EXPECT_EQ(instance.nodes[0].children, (std::vector<audit::NodeId>{1}));
  ASSERT_EQ(instance.nodes[0].caps.size(), 1u);
  EXPECT_EQ(instance.nodes[0].caps[0].selector_index, 1u);
  // The cap's value is the upper bound of 0-1.
  EXPECT_EQ(instance.nodes[0].caps[0].cap, 1);
  EXPECT_EQ(instance.nodes[0].caps[0].matching, (std::vector<audit::ItemId>{2, 5}));
  EXPECT_EQ(instance.nodes[1].lower, 1);
  EXPECT_EQ(instance.nodes[1].upper, 1);
  EXPECT_TRUE(instance.nodes[1].caps.empty());
  // Requirements are counted with LIMITs among them: the LIMIT is number 1 and makes no node, so
  // the third requirement owns node 2.
  EXPECT_EQ(instance.nodes[2].requirement, 2u);
  EXPECT_EQ(instance.requirement_root, (std::vector<audit::NodeId>{0, audit::kNoNode, 2}));
  // SIZE_MAX marks a requirement that is no LIMIT, just as kNoNode above marks one without a root
  // node.
  EXPECT_EQ(instance.requirement_limit, (std::vector<std::size_t>{SIZE_MAX, 0, SIZE_MAX}));
  // The first priority is written out as 3; the two requirements that leave it out get 1.
  EXPECT_EQ(instance.requirement_priority, (std::vector<std::uint16_t>{3, 1, 1}));
  ASSERT_EQ(instance.limits.size(), 1u);
  EXPECT_EQ(instance.limits[0].cap, 2);
  // CLASS(MATH 1300) gives item 6, and the placement two queries further in gives item 8.
  EXPECT_EQ(instance.limits[0].matching, (std::vector<audit::ItemId>{6, 8}));
  EXPECT_EQ(instance.item_count, 9u);
  EXPECT_EQ(instance.course_count, 7u);
  EXPECT_EQ(instance.item_in_progress,
            (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
}

struct ExpectedCap {
  std::size_t selector_index;
  std::uint16_t cap;
  std::vector<audit::ItemId> matching;
};

struct ExpectedNode {
  audit::NodeId parent;
  std::size_t selector_index;
  std::vector<audit::NodeId> children;
  std::vector<ExpectedCap> caps;
  std::vector<audit::ItemId> candidates;
};

TEST(AuditMatching, GroupsAreNodesAndCapsBoundTheirParent) {
  // A node's candidates are its direct leaves and every leaf at any depth of
  // its caps; queries inside a cap, whatever their range, make no node; a
  // group's leaves are its own, not its parent's.
  const QORQueryFile document = parse_document(R"(
SELECT 1 FROM [
  SELECT 0-0 FROM CLASS(ART 0100),
  SELECT 2 FROM [MATH 1300, SELECT 0-1 FROM [SELECT 0-2 FROM [SELECT 1 FROM TAG("w")]],
                 SELECT 1 FROM [PLACEMENT("Calculus AB"), SELECT 0-1 FROM CLASS(CSCI 9000)]],
  SELECT 0-2 FROM [DIST("Global"), C&I 1000],
  TAG("W")
] : "deep";
SELECT 2 FROM [SELECT 1 FROM [SELECT 1 FROM ART 0100], SELECT 1-2 FROM MATH 1300] : "siblings";
)");
  const audit::AuditInstance instance = audit::build_instance(document, matching_record());
  const audit::NodeId none = audit::kNoNode;
  // In node 0 the caps give {5} and {0, 2, 4, 6}, and TAG("W") adds nothing new. Item 5 remains a
  // candidate although its cap is 0. Node 1 gets item 2 through a group inside two nested caps.
  // Node 3 has groups as its only selectors, so its candidates are empty. Its children are 4 and
  // 6, because node 5 lies below node 4 and is numbered before the next sibling.
  const std::vector<ExpectedNode> expected = {
      {none, 0, {1}, {{0, 0, {5}}, {2, 2, {0, 2, 4, 6}}}, {0, 2, 4, 5, 6}},
      {0, 1, {2}, {{1, 1, {2}}}, {2, 6}},
      {1, 2, {}, {{1, 1, {3}}}, {3, 7}},
      {none, 0, {4, 6}, {}, {}},
      {3, 0, {5}, {}, {}},
      {4, 0, {}, {}, {5}},
      {3, 1, {}, {}, {6}},
  };
  ASSERT_EQ(instance.nodes.size(), expected.size());
  for (std::size_t v = 0; v < expected.size(); ++v) {
    SCOPED_TRACE("node " + std::to_string(v));
    const audit::SelectNode& node = instance.nodes[v];
    EXPECT_EQ(node.requirement, v < 3 ? 0u : 1u);
    EXPECT_EQ(node.parent, expected[v].parent);
    EXPECT_EQ(node.selector_index, expected[v].selector_index);
    EXPECT_EQ(node.children, expected[v].children);
    EXPECT_EQ(node.candidates, expected[v].candidates);
    // Must stop the test on a mismatch, since the loop below indexes the expected caps by the
    // instance's count.
    ASSERT_EQ(node.caps.size(), expected[v].caps.size());
    for (std::size_t c = 0; c < node.caps.size(); ++c) {
      EXPECT_EQ(node.caps[c].selector_index, expected[v].caps[c].selector_index);
      EXPECT_EQ(node.caps[c].cap, expected[v].caps[c].cap);
      EXPECT_EQ(node.caps[c].matching, expected[v].caps[c].matching);
    }
  }
  // A single quantity such as SELECT 2 sets the lower bound to 2, while 1-2 on node 6 gives two
  // different bounds.
  EXPECT_EQ(instance.nodes[3].lower, 2);
  EXPECT_EQ(instance.nodes[6].lower, 1);
  EXPECT_EQ(instance.nodes[6].upper, 2);
  EXPECT_EQ(instance.requirement_root, (std::vector<audit::NodeId>{0, 3}));
}

}  // namespace
}  // namespace zavuro::testing
