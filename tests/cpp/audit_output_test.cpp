/*
 * Checks how an audit is rendered, as JSON and as a text report, and the helpers that name groups
 * and escape control characters. Most tests run no search: they give fixture a query document, a
 * record and the items each node holds, and it derives the counts, flags and value the renderers
 * read. Expected texts are compared literally, so they fix wording, order and numbering too. The
 * last test alone takes its result from run_audit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/query_name.hpp"
#include "audit/terminal_safe_text.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::audit {
namespace {

// A result built by hand on the instance of its document: the evaluation is
// given, and must pass the independent check, which gives its value.
struct Fixture {
  QORQueryFile document;
  StudentRecord record;
  AuditResult result;
};

// own_units has one list per node, in pre-order over the whole document, of the item numbers the
// node takes directly; a shorter table would be read past its end. Courses are numbered first, by
// first entry, then placements. A LIMIT or a cap such as SELECT 0-1 makes no node and gets no
// list.
Fixture fixture(std::string_view document, std::string_view record,
                std::vector<std::vector<ItemId>> own_units) {
  Fixture made;
  made.document = parse_file(document).value();
  made.record = read_record(record).value();
  AuditResult& result = made.result;
  result.instance = build_instance(made.document, made.record);
  const AuditInstance& instance = result.instance;
  Evaluation& evaluation = result.evaluation;
  evaluation.own_units = std::move(own_units);
  evaluation.count.assign(instance.nodes.size(), 0);
  evaluation.satisfied.assign(instance.nodes.size(), false);
  // A parent stands before its groups, so going from last to first makes a group's count final
  // before it is passed up as one unit. With {}, {}, {1, 2}, the start of groups_fixture, node 2
  // reaches 2 of 2 and adds one to node 0, which is then met at 1 of 1; a forward run would test
  // node 0 at 0.
  for (std::size_t node = instance.nodes.size(); node-- > 0;) {
    evaluation.count[node] += evaluation.own_units[node].size();
    evaluation.satisfied[node] = evaluation.count[node] >= instance.nodes[node].lower;
    if (instance.nodes[node].parent != kNoNode && evaluation.satisfied[node]) {
      ++evaluation.count[instance.nodes[node].parent];
    }
  }
  // Use is counted over the whole document, one for a matching item in a node's list. In
  // trap_fixture tag W matches ENGL 1010 and ENGL 1020, and just the first is held, so used is 1.
  for (const LimitRule& limit : instance.limits) {
    std::size_t used = 0;
    for (ItemId item : limit.matching) {
      for (const auto& units : evaluation.own_units) {
        used += std::count(units.begin(), units.end(), item) > 0 ? 1 : 0;
      }
    }
    evaluation.limit_used.push_back(used);
  }
  // The loops above look at no upper or cap, so evaluate has to turn down units that break the
  // rules. That fails here, with the document named, and value_or lets the test go on.
  const std::optional<AuditValue> value = evaluate(instance, evaluation, false);
  EXPECT_TRUE(value.has_value()) << document;
  result.value = value.value_or(AuditValue{});
  result.satisfied = true;
  // A statement without a root, such as a LIMIT, has nothing to satisfy, and kNoNode must not be
  // used as an index.
  for (NodeId root : instance.requirement_root) {
    result.satisfied = result.satisfied && (root == kNoNode || evaluation.satisfied[root]);
  }
  result.optimal = true;
  result.steps = 12;
  return made;
}

// The greedy trap met (A takes PHIL 1020, B takes PHIL 1010), a cap and a
// LIMIT holding ENGL 1020 back, a full requirement leaving ART 1000 unused,
// and an unmet requirement with a group.
Fixture trap_fixture() {
  // Items are 0 PHIL 1020, 1 PHIL 1010, 2 PHIL 1030, 3 ENGL 1010, 4 ENGL 1020, 5 ART 1000, then
  // placements 6 Writing and 7 AP. The repeated PHIL 1010 and Writing add no item, so item numbers
  // fall behind entry numbers: item 3 is entry 4.
  return fixture(
      "SELECT 1 FROM [PHIL 1010, PHIL 1020, ART 1000] : \"A\";\n"
      "SELECT 2-3 FROM [PHIL 1010, PHIL 1030, SELECT 0-1 FROM TAG(\"W\")] : \"B \"\"2\"\"\" : 2;\n"
      "LIMIT 1 FROM TAG(\"W\") : \"One writing\";\n"
      "SELECT 1 FROM [MATH 1210, SELECT 1 FROM PLACEMENT(\"Calc\"), PHIL 1030, TAG(\"W\")] : \"\";",
      R"({"courses": [
        {"course": "PHIL 1020"}, {"course": "PHIL 1010"}, {"course": "PHIL 1010"},
        {"course": "PHIL 1030", "in_progress": true}, {"course": "ENGL 1010", "tags": ["W"]},
        {"course": "ENGL 1020", "tags": ["W"]}, {"course": "ART 1000"}],
        "placements": ["Writing", "Writing", "AP"]})",
      {{0}, {1, 2, 3}, {}, {}});
}

// Units go in as items and come out as entries: {1, 2, 3} becomes courses 1, 3 and 4. Numbers in
// used_by, held_back_by and requirements are positions in the document from zero, the LIMIT
// included as 2. A path or a cap's query is a position in the selector list.
TEST(AuditOutput, JsonNamesUnitsByFirstEntryAndExplainsWhatIsMissing) {
  const Fixture fixture = trap_fixture();
  // Progress 3 is one unit for the first requirement and two for the second, whose third unit is
  // past its lower of 2 and shows as extra 1.
  EXPECT_EQ(
      audit_json(fixture.result, fixture.document, fixture.record),
      R"({"satisfied":false,"optimal":true,"requirements":[)"
      R"({"status":"satisfied","count":1,"units":[{"course":0}],"description":"A","priority":1,"lower":1,"upper":1,"needed":0,"unmet_queries":[],"missed":[]},)"
      R"({"status":"satisfied","count":3,"units":[{"course":1},{"course":3},{"course":4}],"caps":[{"query":2,"cap":1,"held":1}],"description":"B \"2\"","priority":2,"lower":2,"upper":3,"needed":0,"unmet_queries":[],"missed":[]},)"
      R"({"status":"limit","used":1,"cap":1,"description":"One writing","priority":1,"units":[{"course":4}]},)"
      R"({"status":"unmet","count":0,"units":[],"description":"","priority":1,"lower":1,"upper":1,"needed":1,"unmet_queries":[{"path":[1],"count":0,"lower":1,"needed":1}],"missed":[{"course":3,"used_by":[1],"held_back_by":[]},{"course":4,"used_by":[1],"held_back_by":[2]},{"course":5,"used_by":[],"held_back_by":[2]}]}])"
      R"(,"value":{"satisfied_by_priority":[{"priority":2,"satisfied":1},{"priority":1,"satisfied":1}],"progress":3,"group_progress":0,"extra":1},"steps":12,"share":false,"courses":[{"course":0,"text":"PHIL 1020","in_progress":false},{"course":1,"text":"PHIL 1010","in_progress":false},{"course":3,"text":"PHIL 1030","in_progress":true},{"course":4,"text":"ENGL 1010","in_progress":false},{"course":5,"text":"ENGL 1020","in_progress":false},{"course":6,"text":"ART 1000","in_progress":false}],"placements":[{"placement":0,"name":"Writing"},{"placement":2,"name":"AP"}])"
      R"(,"unused":[{"course":5,"reason":"held_back","requirements":[2]},{"course":6,"reason":"full","requirements":[0]},{"placement":0,"reason":"matches_nothing","requirements":[]},{"placement":2,"reason":"matches_nothing","requirements":[]}]})");
  // Parsing first makes the comparison blind to white space and key order, but not to a missing or
  // changed member.
  EXPECT_EQ(
      nlohmann::json::parse(audit_json_pretty(fixture.result, fixture.document, fixture.record)),
      nlohmann::json::parse(audit_json(fixture.result, fixture.document, fixture.record)));
}

// Without a description a requirement is named by its position from one, the LIMIT included, hence
// requirement 4; the closing summary leaves the LIMIT out and says 2 of 3.
TEST(AuditOutput, ReportReadsWithoutColourAndColoursOnlyTheMarks) {
  const Fixture fixture = trap_fixture();
  const std::string plain = audit_report(fixture.result, fixture.document, fixture.record, false);
  EXPECT_EQ(plain, R"(✓ A — 1 of 1: PHIL 1020
✓ B "2" — 3 of 2-3: PHIL 1010, PHIL 1030 (in progress), ENGL 1010
▪ One writing — at most 1, 1 used: ENGL 1010
✗ requirement 4 — 0 of 1
    still needs 1 more
    PHIL 1030 counts for "B "2""
    ENGL 1010 counts for "B "2"" and is held back by "One writing"
    ENGL 1020 is held back by "One writing"

Not used:
    ENGL 1020: held back by "One writing"
    ART 1000: every requirement it could count for is full: "A"
    placement "Writing": matches no requirement
    placement "AP": matches no requirement

2 of 3 requirements met.
)");
  const std::string coloured = audit_report(fixture.result, fixture.document, fixture.record, true);
  EXPECT_NE(coloured.find("\x1b[32m✓\x1b[0m A"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[31m✗\x1b[0m requirement 4"), std::string::npos) << coloured;
  // Without the five codes the plain report must be left, so colour adds codes and changes no
  // wording; a sixth code would stay and fail the comparison.
  std::string stripped = coloured;
  for (std::string_view code : {"\x1b[32m", "\x1b[33m", "\x1b[31m", "\x1b[34m", "\x1b[0m"}) {
    for (auto at = stripped.find(code); at != std::string::npos; at = stripped.find(code)) {
      stripped.erase(at, code.size());
    }
  }
  EXPECT_EQ(stripped, plain);
}

// Alternatives met and unmet, groups of groups, caps and a repeatable course.
Fixture groups_fixture() {
  // Item and entry numbers agree here, 0 to 12, since the repeatable mark keeps both MUSC 1100
  // entries apart. In the electives MATH 1210 fills the cap of one, which keeps out MATH 2210, and
  // the cap of zero keeps out CSCI 3990: four units of five.
  return fixture(
      "SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],\n"
      "    PLACEMENT(\"Language\")] : \"Second-year language\";\n"
      "SELECT 2 FROM [SELECT 2 FROM [HIST 2010, HIST 2020], SELECT 2 FROM [ARTH 1010, ARTH 2020],\n"
      "    SELECT 1 FROM [SELECT 2 FROM TAG(\"Lab\"), PHIL 3000]] : \"Two areas\";\n"
      "SELECT 5 FROM [TAG(\"E\"), SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999),\n"
      "    SELECT 0-0 FROM CLASS(CSCI 3990)] : \"Electives\";",
      R"({"courses": [
        {"course": "SPAN 2010"}, {"course": "FREN 2010"},
        {"course": "FREN 2020", "in_progress": true}, {"course": "HIST 2010"},
        {"course": "HIST 2020"}, {"course": "ARTH 1010"}, {"course": "CHEM 1210", "tags": ["Lab"]},
        {"course": "MATH 1210", "tags": ["E"]}, {"course": "MATH 2210", "tags": ["E"]},
        {"course": "CSCI 3990", "tags": ["E"]}, {"course": "ENGL 3000", "tags": ["E"]},
        {"course": "MUSC 1100", "tags": ["E"]},
        {"course": "MUSC 1100", "tags": ["E"], "repeatable": true}]})",
      // Nodes in pre-order: the language and its two groups; the areas, their
      // three groups and the one inside the third; the electives.
      {{}, {}, {1, 2}, {}, {3, 4}, {5}, {}, {6}, {7, 10, 11, 12}});
}

// A group that holds something is listed with its own count and bounds, met or not, but a
// requirement's count takes in met groups alone: the second lists three groups and has count 1.
// The empty SPAN group is left out. Progress 6 is 1 + 1 + 4.
TEST(AuditOutput, GroupsAreUnitsWithTheirOwnCountsAndCapsTellWhatTheyHold) {
  const Fixture fixture = groups_fixture();
  EXPECT_EQ(
      audit_json(fixture.result, fixture.document, fixture.record),
      R"({"satisfied":false,"optimal":true,"requirements":[)"
      R"({"status":"in_progress","count":1,"units":[{"query":1,"count":2,"satisfied":true,"lower":2,"upper":2,"units":[{"course":1},{"course":2}]}],"description":"Second-year language","priority":1,"lower":1,"upper":1,"needed":0,"unmet_queries":[],"missed":[]},)"
      R"({"status":"partial","count":1,"units":[{"query":0,"count":2,"satisfied":true,"lower":2,"upper":2,"units":[{"course":3},{"course":4}]},{"query":1,"count":1,"satisfied":false,"lower":2,"upper":2,"units":[{"course":5}]},{"query":2,"count":0,"satisfied":false,"lower":1,"upper":1,"units":[{"query":0,"count":1,"satisfied":false,"lower":2,"upper":2,"units":[{"course":6}]}]}],"description":"Two areas","priority":1,"lower":2,"upper":2,"needed":1,)"
      R"("unmet_queries":[{"path":[1],"count":1,"lower":2,"needed":1},{"path":[2],"count":0,"lower":1,"needed":1},{"path":[2,0],"count":1,"lower":2,"needed":1}],"missed":[]},)"
      R"({"status":"partial","count":4,"units":[{"course":7},{"course":10},{"course":11},{"course":12}],"caps":[{"query":1,"cap":1,"held":1},{"query":2,"cap":0,"held":0}],"description":"Electives","priority":1,"lower":5,"upper":5,"needed":1,"unmet_queries":[],"missed":[]}],)"
      R"("value":{"satisfied_by_priority":[{"priority":1,"satisfied":1}],"progress":6,"group_progress":4,"extra":0},"steps":12,"share":false,"courses":[{"course":0,"text":"SPAN 2010","in_progress":false},{"course":1,"text":"FREN 2010","in_progress":false},{"course":2,"text":"FREN 2020","in_progress":true},{"course":3,"text":"HIST 2010","in_progress":false},{"course":4,"text":"HIST 2020","in_progress":false},{"course":5,"text":"ARTH 1010","in_progress":false},{"course":6,"text":"CHEM 1210","in_progress":false},{"course":7,"text":"MATH 1210","in_progress":false},{"course":8,"text":"MATH 2210","in_progress":false},{"course":9,"text":"CSCI 3990","in_progress":false},{"course":10,"text":"ENGL 3000","in_progress":false},{"course":11,"text":"MUSC 1100","in_progress":false},{"course":12,"text":"MUSC 1100","in_progress":false}],"placements":[],)"
      R"("unused":[{"course":0,"reason":"not_needed","requirements":[0]},{"course":8,"reason":"capped","requirements":[2]},{"course":9,"reason":"capped","requirements":[2]}]})");
  // Partial and unmet requirements share the cross; the half circle is for one met with the help
  // of a course in progress, which the last line still counts as met. Two groups of the second
  // requirement lack one unit each, and the first of them is shown.
  EXPECT_EQ(audit_report(fixture.result, fixture.document, fixture.record, false),
            R"(◐ Second-year language — 1 of 1: FREN 2010 + FREN 2020 (in progress)
✗ Two areas — 1 of 2: HIST 2010 + HIST 2020
    still needs 1 more
    closest: ARTH 1010 + ARTH 2020 — 1 of 2: ARTH 1010
        still needs ARTH 2020
✗ Electives — 4 of 5: MATH 1210, ENGL 3000, MUSC 1100, MUSC 1100
    still needs 1 more

Not used:
    SPAN 2010: not needed by "Second-year language"
    MATH 2210: kept out by a cap in "Electives"
    CSCI 3990: kept out by a cap in "Electives"

1 of 3 requirements met (1 in progress).
)");
}

// A requirement is satisfied when it stays so without the in-progress units
// of the nodes that count: its own and those of its satisfied groups, down.
TEST(AuditOutput, StatusLooksAtTheUnitsThatCountWithoutThoseInProgress) {
  // Items 0 to 2 have tag A, 3 and 4 tag B, 5 tag C; 1, 4 and 5 are in progress. The root needs 2
  // and may hold 3, so it can lose a unit and stay satisfied.
  constexpr std::string_view kDocument =
      "SELECT 2-3 FROM [TAG(\"A\"), SELECT 2 FROM [TAG(\"B\"), SELECT 1 FROM TAG(\"C\")]] : \"R\";";
  constexpr std::string_view kRecord = R"({"courses": [
      {"course": "ARTH 1000", "tags": ["A"]}, {"course": "ARTH 1010", "tags": ["A"], "in_progress": true},
      {"course": "ARTH 1020", "tags": ["A"]}, {"course": "BIOL 1000", "tags": ["B"]},
      {"course": "BIOL 1010", "tags": ["B"], "in_progress": true},
      {"course": "CHEM 1000", "tags": ["C"], "in_progress": true}]})";
  struct Case {
    std::vector<std::vector<ItemId>> own_units;  // root, group, group in it
    std::string_view status;
  };
  // In the fifth case item 5 meets the inner group, which with item 3 makes the outer group 2 of
  // 2, which with item 0 makes the root 2. Without item 5 the root falls to 1, so it is
  // in_progress. In the sixth item 2 is there as well: the root falls from 3 to 2 and stays
  // satisfied.
  const Case cases[] = {
      {{{0, 1, 2}, {}, {}}, "satisfied"},   // two completed units are enough
      {{{0, 1}, {}, {}}, "in_progress"},    // not without ARTH 1010
      {{{0}, {3, 4}, {}}, "in_progress"},   // the group needs BIOL 1010
      {{{0, 2}, {3, 4}, {}}, "satisfied"},  // the group is a third unit, not needed
      {{{0}, {3}, {5}}, "in_progress"},     // the group of a group in progress
      {{{0, 2}, {3}, {5}}, "satisfied"},    // in progress only below
      {{{1}, {}, {}}, "partial"},
      {{{}, {3}, {}}, "partial"},  // a unit in a group not satisfied
      {{{}, {}, {}}, "unmet"},
  };
  for (const Case& c : cases) {
    const Fixture made = fixture(kDocument, kRecord, c.own_units);
    const auto json = nlohmann::json::parse(audit_json(made.result, made.document, made.record));
    EXPECT_EQ(json["requirements"][0]["status"], c.status) << json["requirements"][0].dump();
  }
}

// The summary counts in the right number, and "All" only for several.
TEST(AuditOutput, SummarySaysHowManyRequirementsAreMet) {
  constexpr std::string_view kOne = "SELECT 1 FROM CLASS(MATH 1210) : \"Calculus\";";
  constexpr std::string_view kTwo =
      "SELECT 1 FROM CLASS(MATH 1210) : \"Calculus\";\nSELECT 1 FROM CLASS(MATH 1220) : \"\";";
  constexpr std::string_view kBoth =
      R"({"courses": [{"course": "MATH 1210"}, {"course": "MATH 1220"}]})";
  constexpr std::string_view kNone = "{}";
  // The noun follows the total: 0 of 1 requirement, 1 of 2 requirements. The leading newline ties
  // the text to a line's start, so 11 of 1 could not pass for 1 of 1. A LIMIT makes no node, hence
  // the empty own_units in the last case.
  const struct {
    std::string_view document;
    std::string_view record;
    std::vector<std::vector<ItemId>> own_units;
    std::string_view summary;
  } cases[] = {
      {kOne, kBoth, {{0}}, "\n1 of 1 requirement met.\n"},
      {kOne, kNone, {{}}, "\n0 of 1 requirement met.\n"},
      {kTwo, kBoth, {{0}, {1}}, "\nAll 2 requirements met.\n"},
      {kTwo, kBoth, {{0}, {}}, "\n1 of 2 requirements met.\n"},
      {"LIMIT 1 FROM TAG(\"W\") : \"\";", kNone, {}, "No requirement to meet.\n"},
  };
  for (const auto& c : cases) {
    const Fixture made = fixture(c.document, c.record, c.own_units);
    const std::string report = audit_report(made.result, made.document, made.record, false);
    EXPECT_TRUE(report.ends_with(c.summary)) << report;
  }
}

// An unused item's reason: whether some query takes one more unit within
// every upper (a group it would satisfy is one more unit of its parent), and
// whether that unit would count for anything.
TEST(AuditOutput, UnusedItemsSayWhyTheyCountNowhere) {
  // The SPAN pair is node 2 inside node 1 inside the root. With node 1 at zero, the second case,
  // SPAN 2020 or FREN 2010 would fill it and raise the root to 1 of 2, so both are not_chosen.
  constexpr std::string_view kNested =
      "SELECT 2 FROM [SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], FREN 2010], TAG(\"X\")]"
      " : \"R\";";
  constexpr std::string_view kNestedRecord =
      R"({"courses": [{"course": "SPAN 2010"}, {"course": "SPAN 2020"}, {"course": "FREN 2010"}]})";
  // Reasons that look alike are set apart here. A second course fits a 1-2 group that is already
  // met but adds nothing above it: not_needed. A course that would complete a pair beside a
  // placement filling the root makes one unit too many: full. CSCI 3990 meets a SELECT 3 with room
  // for two more, but its cap is zero: capped.
  const struct {
    std::string_view document;
    std::string_view record;
    std::vector<std::vector<ItemId>> own_units;
    std::string_view unused;
  } cases[] = {
      // SPAN 2020 would satisfy its group, one unit too many for the full one above.
      {kNested,
       kNestedRecord,
       {{}, {2}, {0}},
       R"([{"course":1,"reason":"full","requirements":[0]}])"},
      {kNested,
       kNestedRecord,
       {{}, {}, {0}},
       R"([{"course":1,"reason":"not_chosen","requirements":[0]},)"
       R"({"course":2,"reason":"not_chosen","requirements":[0]}])"},
      {"SELECT 1 FROM [SELECT 1-2 FROM [SPAN 2010, SPAN 2020]] : \"R\";",
       kNestedRecord,
       {{}, {0}},
       R"([{"course":1,"reason":"not_needed","requirements":[0]},)"
       R"({"course":2,"reason":"matches_nothing","requirements":[]}])"},
      {"SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], PLACEMENT(\"L\")] : \"R\";",
       R"({"courses": [{"course": "SPAN 2010"}, {"course": "SPAN 2020"}], "placements": ["L"]})",
       {{2}, {0}},
       R"([{"course":1,"reason":"full","requirements":[0]}])"},
      {"SELECT 3 FROM [TAG(\"E\"), SELECT 0-0 FROM CLASS(CSCI 3990)] : \"R\";",
       R"({"courses": [{"course": "CSCI 3990", "tags": ["E"]}, {"course": "CSCI 3000", "tags": ["E"]}]})",
       {{1}},
       R"([{"course":0,"reason":"capped","requirements":[0]}])"},
  };
  for (const auto& c : cases) {
    const Fixture made = fixture(c.document, c.record, c.own_units);
    const auto json = nlohmann::json::parse(audit_json(made.result, made.document, made.record));
    // A parsed object is dumped compactly with its keys sorted; the expected strings have them in
    // that order already.
    EXPECT_EQ(json["unused"].dump(), c.unused) << c.document;
  }
}

// Courses are joined by a plus when the query needs the whole of a list of courses; otherwise the
// bounds lead. Five parts are shown before an ellipsis, and a group two levels down becomes an
// ellipsis in brackets.
TEST(AuditOutput, GroupsAreNamedByWhatTheyAskFor) {
  const struct {
    std::string_view query;
    std::string_view name;
  } cases[] = {
      {"SELECT 2 FROM [SPAN 2010, CHEM 1210L]", "SPAN 2010 + CHEM 1210L"},
      {"SELECT 1 FROM [TAG(\"Lab\"), PLACEMENT(\"AP \"\"x\"\"\")]",
       "1 of TAG(\"Lab\"), PLACEMENT(\"AP \"\"x\"\"\")"},
      {"SELECT 1 FROM SPAN 2010", "1 of SPAN 2010"},
      {"SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999)", "at most 1 of RANGE(MATH 0000, MATH 9999)"},
      {"SELECT 0-0 FROM CLASS(CSCI 3990)", "none of CSCI 3990"},
      {"SELECT 2-3 FROM [TAG_DEPT(\"Core\", \"MATH\"), DIST_DEPT(\"Q\", \"MATH\"), DIST(\"W\"),\n"
       "    RANGE_TAG(MATH 1000, MATH 1999, \"T\"), RANGE_DIST(MATH 2000, MATH 2999, \"D\"),\n"
       "    MATH 3000]",
       "2-3 of TAG_DEPT(\"Core\", \"MATH\"), DIST_DEPT(\"Q\", \"MATH\"), DIST(\"W\"), "
       "RANGE_TAG(MATH 1000, MATH 1999, \"T\"), RANGE_DIST(MATH 2000, MATH 2999, \"D\"), …"},
      {"SELECT 6 FROM [MATH 1000, MATH 1001, MATH 1002, MATH 1003, MATH 1004, MATH 1005]",
       "MATH 1000 + MATH 1001 + MATH 1002 + MATH 1003 + MATH 1004 + …"},
      {"SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020],\n"
       "    SELECT 1 FROM [SELECT 2 FROM [FREN 2010, FREN 2020]]]",
       "1 of (SPAN 2010 + SPAN 2020), (1 of (…))"},
  };
  for (const auto& [query, name] : cases) {
    const QORQueryFile document =
        parse_file("SELECT 1 FROM [" + std::string(query) + ", ART 1000] : \"\";").value();
    EXPECT_EQ(query_name(std::get<QORQuery>(document.requirements[0].query.selector[0].value)),
              name);
  }
}

// Under an unmet requirement: the group closest to being met, and exactly the
// courses it lacks when those are what it needs.
TEST(AuditOutput, AnUnmetRequirementShowsItsClosestGroupAndWhatItLacks) {
  // Closest is not simply first: in the last case PHYS at 1 of 2 is picked over the earlier CHEM
  // at 0 of 2, and order decides between equals. A part is named outright when it alone remains,
  // as HIST 2020 does. In the first case a tag is among the parts left, so the line says how many
  // more and from what.
  const struct {
    std::string_view document;
    std::string_view record;
    std::vector<std::vector<ItemId>> own_units;
    std::string_view lines;
  } cases[] = {
      {"SELECT 1 FROM [SELECT 3 FROM [TAG(\"Lab\"), CHEM 1210, PHYS 2210], PLACEMENT(\"AP\")] : "
       "\"L\";",
       R"({"courses": [{"course": "CHEM 1210"}]})",
       {{}, {0}},
       "✗ L — 0 of 1\n    still needs 1 more\n"
       "    closest: 3 of TAG(\"Lab\"), CHEM 1210, PHYS 2210 — 1 of 3: CHEM 1210\n"
       "        still needs 2 more from TAG(\"Lab\"), PHYS 2210\n"},
      // The first of equals, and a group inside the closest one.
      {"SELECT 2 FROM [SELECT 2 FROM [HIST 2010, HIST 2020], SELECT 2 FROM [ARTH 1010,\n"
       "    SELECT 1 FROM [ARTH 2020, ARTH 2030]], SELECT 2 FROM [PHIL 1010, PHIL 1020]] : \"A\";",
       R"({"courses": [{"course": "HIST 2010"}, {"course": "ARTH 1010"}, {"course": "PHIL 1010"}]})",
       {{}, {0}, {1}, {}, {2}},
       "✗ A — 0 of 2\n    still needs 2 more\n"
       "    closest: HIST 2010 + HIST 2020 — 1 of 2: HIST 2010\n        still needs HIST 2020\n"},
      {"SELECT 1 FROM [SELECT 2 FROM [ARTH 1010, SELECT 1 FROM [ARTH 2020, ARTH 2030]],\n"
       "    SELECT 3 FROM [HIST 2010, HIST 2020, HIST 2030]] : \"A\";",
       R"({"courses": [{"course": "HIST 2010"}, {"course": "ARTH 1010"}]})",
       {{}, {1}, {}, {0}},
       "✗ A — 0 of 1\n    still needs 1 more\n"
       "    closest: 2 of ARTH 1010, (1 of ARTH 2020, ARTH 2030) — 1 of 2: ARTH 1010\n"
       "        still needs (1 of ARTH 2020, ARTH 2030)\n"},
      // A group of groups: its satisfied group counts, the closest inside it follows.
      {"SELECT 1 FROM [SELECT 2 FROM [SELECT 2 FROM [BIO 1010, BIO 1020],\n"
       "    SELECT 2 FROM [CHEM 1010, CHEM 1020], SELECT 2 FROM [PHYS 1010, PHYS 1020]]] : \"S\";",
       R"({"courses": [{"course": "BIO 1010"}, {"course": "BIO 1020"}, {"course": "PHYS 1020"}]})",
       {{}, {}, {0, 1}, {}, {2}},
       "✗ S — 0 of 1\n    still needs 1 more\n"
       "    closest: 2 of (BIO 1010 + BIO 1020), (CHEM 1010 + CHEM 1020), (PHYS 1010 + PHYS 1020)"
       " — 1 of 2: (BIO 1010 + BIO 1020)\n"
       "        still needs 1 more from (CHEM 1010 + CHEM 1020), (PHYS 1010 + PHYS 1020)\n"
       "        closest: PHYS 1010 + PHYS 1020 — 1 of 2: PHYS 1020\n"
       "            still needs PHYS 1010\n"},
  };
  for (const auto& c : cases) {
    const Fixture made = fixture(c.document, c.record, c.own_units);
    const std::string report = audit_report(made.result, made.document, made.record, false);
    EXPECT_TRUE(report.starts_with(c.lines)) << report;
  }
}

TEST(AuditOutput, ControlsFromTheInputsAreShownAsEscapes) {
  // U+2029 and U+2060 in the sixth text begin with the same two bytes as the escaped U+202E and
  // U+2069, so the third byte decides, and they stay as they are. The last two texts end inside a
  // sequence: the bytes are kept, and nothing past the end may be read.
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
  // With colour off the report writes no codes of its own, so an ESC found below could come from
  // the input alone.
  const std::string report = audit_report(result, document, record, false);
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  EXPECT_NE(report.find(R"(placement "\u001b]0;owned\u0007\u001b[2J": matches no requirement)"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace zavuro::audit
