#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "audit/audit.hpp"
#include "audit/terminal_safe_text.hpp"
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
  fixture.document = parse_file(
                         "SELECT 1 FROM [PHIL 1010, PHIL 1020, ART 1000] : \"A\";\n"
                         "SELECT 2-3 FROM [PHIL 1010, PHIL 1030, SELECT 0-1 FROM TAG(\"W\")] : \"B "
                         "\"\"2\"\"\" : 2;\n"
                         "LIMIT 1 FROM TAG(\"W\") : \"One writing\";\n"
                         "SELECT 1 FROM [MATH 1210, SELECT 1 FROM PLACEMENT(\"Calc\"), PHIL 1030, "
                         "TAG(\"W\")] : \"\";")
                         .value();
  fixture.record = read_record(R"({"courses": [
        {"course": "PHIL 1020"}, {"course": "PHIL 1010"}, {"course": "PHIL 1010"},
        {"course": "PHIL 1030", "in_progress": true}, {"course": "ENGL 1010", "tags": ["W"]},
        {"course": "ENGL 1020", "tags": ["W"]}, {"course": "ART 1000"}],
        "placements": ["Writing", "Writing", "AP"]})")
                       .value();
  AuditInstance& instance = fixture.result.instance;
  instance.item_count = 8;
  instance.course_count = 6;
  instance.nodes = {
      SelectNode{0, kNoNode, 0, 1, 1, {}, {}, {0, 1, 5}},
      SelectNode{1, kNoNode, 0, 2, 3, {2}, {}, {1, 2}},
      SelectNode{1, 1, 2, 0, 1, {}, {}, {3, 4}},
      SelectNode{3, kNoNode, 0, 1, 1, {4}, {}, {2, 3, 4}},
      SelectNode{3, 3, 1, 1, 1, {}, {}, {}},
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
  EXPECT_EQ(
      audit_json(fixture.result, fixture.document, fixture.record),
      R"({"satisfied":false,"optimal":true,"requirements":[)"
      R"({"status":"satisfied","count":1,"units":[{"course":0}],"description":"A","priority":1,"lower":1,"upper":1,"needed":0,"unmet_queries":[],"missed":[]},)"
      R"({"status":"in_progress","count":3,"units":[{"course":1},{"course":3},{"query":2,"count":1,"units":[{"course":4}]}],"description":"B \"2\"","priority":2,"lower":2,"upper":3,"needed":0,"unmet_queries":[],"missed":[]},)"
      R"({"status":"limit","used":1,"cap":1,"description":"One writing","priority":1,"units":[{"course":4}]},)"
      R"({"status":"unmet","count":0,"units":[],"description":"","priority":1,"lower":1,"upper":1,"needed":1,"unmet_queries":[{"path":[1],"count":0,"lower":1,"needed":1}],"missed":[{"course":3,"used_by":[1],"held_back_by":[]},{"course":4,"used_by":[1],"held_back_by":[2]},{"course":5,"used_by":[],"held_back_by":[2]}]}])"
      R"(,"value":{"satisfied_by_priority":[{"priority":1,"satisfied":1},{"priority":2,"satisfied":1}],"progress":3,"extra":1},"steps":12,"share":false,"courses":[{"course":0,"text":"PHIL 1020","in_progress":false},{"course":1,"text":"PHIL 1010","in_progress":false},{"course":3,"text":"PHIL 1030","in_progress":true},{"course":4,"text":"ENGL 1010","in_progress":false},{"course":5,"text":"ENGL 1020","in_progress":false},{"course":6,"text":"ART 1000","in_progress":false}],"placements":[{"placement":0,"name":"Writing"},{"placement":2,"name":"AP"}])"
      R"(,"unused":[{"course":5,"reason":"held_back","requirements":[2]},{"course":6,"reason":"full","requirements":[0]},{"placement":0,"reason":"matches_nothing","requirements":[]},{"placement":2,"reason":"matches_nothing","requirements":[]}]})");
  EXPECT_EQ(
      nlohmann::json::parse(audit_json_pretty(fixture.result, fixture.document, fixture.record)),
      nlohmann::json::parse(audit_json(fixture.result, fixture.document, fixture.record)));
}

TEST(AuditOutput, ReportReadsWithoutColourAndColoursOnlyTheMarks) {
  const Fixture fixture = trap_fixture();
  const std::string plain = audit_report(fixture.result, fixture.document, fixture.record, false);
  EXPECT_EQ(plain, R"(✓ A — 1 of 1: PHIL 1020
◐ B "2" — 3 of 2-3: PHIL 1010, PHIL 1030 (in progress), ENGL 1010
▪ One writing — at most 1, 1 used: ENGL 1010
✗ requirement 4 — 0 of 1
    still needs 1 more
    the nested query at selector 2 has 0 of 1, needs 1 more
    PHIL 1030 counts for "B "2""
    ENGL 1010 counts for "B "2"" and is held back by "One writing"
    ENGL 1020 is held back by "One writing"

Not used:
    ENGL 1020: held back by "One writing"
    ART 1000: every requirement it could count for is full: "A"
    placement "Writing": matches no requirement
    placement "AP": matches no requirement

2 of 3 requirements met (1 in progress).
)");
  const std::string coloured = audit_report(fixture.result, fixture.document, fixture.record, true);
  EXPECT_NE(coloured.find("\x1b[32m✓\x1b[0m A"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[33m◐\x1b[0m B"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[31m✗\x1b[0m requirement 4"), std::string::npos) << coloured;
  std::string stripped = coloured;
  for (std::string_view code : {"\x1b[32m", "\x1b[33m", "\x1b[31m", "\x1b[34m", "\x1b[0m"}) {
    for (auto at = stripped.find(code); at != std::string::npos; at = stripped.find(code)) {
      stripped.erase(at, code.size());
    }
  }
  EXPECT_EQ(stripped, plain);
}

TEST(AuditOutput, ControlsFromTheInputsAreShownAsEscapes) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"Calc\x1b[2J", "Calc\\u001b[2J"},
      {"tab\there\r\n", "tab\\u0009here\\u000d\\u000a"},
      {"del\x7f", "del\\u007f"},
      {"next\xc2\x85line", "next\\u0085line"},
      {"\xe2\x80\xaereversed\xe2\x81\xa9", "\\u202ereversed\\u2069"},
      {"Caf\xc3\xa9 \xe2\x80\xa9 \xe2\x80\xa2 \xe2\x81\xa0",
       "Caf\xc3\xa9 \xe2\x80\xa9 \xe2\x80\xa2 \xe2\x81\xa0"},
      {"cut \xc2", "cut \xc2"},
      {"cut \xe2\x80", "cut \xe2\x80"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(terminal_safe_text(text), shown) << text;
  }

  const QORQueryFile document =
      parse_file("SELECT 1 FROM PLACEMENT(\"Calc\") : \"Calculus\";").value();
  const StudentRecord record =
      read_record(R"({"placements": ["\u001b]0;owned\u0007\u001b[2J", "Calc"]})").value();
  const AuditResult result = run_audit(document, record, {});
  const std::string report = audit_report(result, document, record, false);
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  EXPECT_NE(report.find(R"(placement "\u001b]0;owned\u0007\u001b[2J": matches no requirement)"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace zavuro::audit
