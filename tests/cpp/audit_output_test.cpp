#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audit/audit.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::audit {
namespace {

// A result built by hand: the greedy trap met (A takes PHIL 1020, B takes
// PHIL 1010), a LIMIT at its cap holding ENGL 1020 back, a full requirement
// leaving ART 1000 unused, and an unmet requirement with a nested condition.
struct Fixture {
  QORQueryFile document;
  StudentRecord record;
  AuditResult result;
};

Fixture trap_fixture() {
  Fixture fixture;
  fixture.document =
      parse_file(
          "SELECT 1 FROM [PHIL 1010, PHIL 1020, ART 1000] : \"A\";\n"
          "SELECT 2-3 FROM [PHIL 1010, PHIL 1030, SELECT 0-1 FROM TAG(\"W\")] : \"B \"\"2\"\"\" : 2;\n"
          "LIMIT 1 FROM TAG(\"W\") : \"One writing\";\n"
          "SELECT 1 FROM [MATH 1210, SELECT 1 FROM PLACEMENT(\"Calc\"), PHIL 1030, TAG(\"W\")];")
          .value();
  fixture.record =
      read_record(R"({"courses": [
        {"course": "PHIL 1020"}, {"course": "PHIL 1010"}, {"course": "PHIL 1010"},
        {"course": "PHIL 1030", "in_progress": true}, {"course": "ENGL 1010", "tags": ["W"]},
        {"course": "ENGL 1020", "tags": ["W"]}, {"course": "ART 1000"}],
        "placements": ["Writing", "Writing", "AP"]})")
          .value();
  AuditInstance& instance = fixture.result.instance;
  instance.item_count = 8;
  instance.course_count = 6;
  instance.nodes = {
      SelectNode{0, kNoNode, 0, 1, 1, {}, {0, 1, 5}},
      SelectNode{1, kNoNode, 0, 2, 3, {2}, {1, 2}},
      SelectNode{1, 1, 2, 0, 1, {}, {3, 4}},
      SelectNode{3, kNoNode, 0, 1, 1, {4}, {2, 3, 4}},
      SelectNode{3, 3, 1, 1, 1, {}, {}},
  };
  instance.requirement_root = {0, 1, kNoNode, 3};
  instance.requirement_limit = {SIZE_MAX, SIZE_MAX, 0, SIZE_MAX};
  instance.limits = {LimitRule{2, 1, {3, 4}}};
  instance.requirement_priority = {1, 2, 1, 1};
  instance.item_in_progress = {false, false, true, false, false, false, false, false};
  Evaluation& evaluation = fixture.result.evaluation;
  evaluation.own_units = {{0}, {1, 2}, {3}, {}, {}};
  evaluation.count = {1, 3, 1, 0, 0};
  evaluation.satisfied = {true, true, true, false, false};
  evaluation.limit_used = {1};
  fixture.result.value = AuditValue{{{1, 1}, {2, 1}}, 3, 1};
  fixture.result.satisfied = false;
  fixture.result.optimal = true;
  fixture.result.steps = 12;
  return fixture;
}

TEST(AuditOutput, JsonNamesUnitsByFirstEntryAndExplainsWhatIsMissing) {
  const Fixture fixture = trap_fixture();
  EXPECT_EQ(audit_json(fixture.result, fixture.document, fixture.record),
            EXPECTED_JSON);
}

}  // namespace
}  // namespace zavuro::audit
