// The audit's inputs: the bytes after the first read as a record (and a
// catalog after a NUL byte), and as a document's JSON. The first byte chooses
// the document the record is audited against, and the mode; a document read
// from JSON is audited against a fixed record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "audit/audit.hpp"
#include "audit_reference.hpp"
#include "fuzz_laws.hpp"
#include "parser/pipeline.hpp"

namespace {

// Echoed texts are cut at 64 characters, each at most 12 bytes once escaped;
// the rest of a message is its fixed words and a path.
constexpr std::size_t kLongestMessage = 2048;

// Checks a record that read_record accepted. Entries must rise strictly, so two courses cannot
// share one, but gaps are allowed: entries 0 and 2 pass when record.course_entries is 3.
void check_record(const zavuro::audit::StudentRecord& record) {
  std::size_t previous_entry = 0;
  for (std::size_t index = 0; index < record.courses.size(); ++index) {
    const auto& course = record.courses[index];
    // The first course is exempt because previous_entry starts at 0, and a first course at entry 0
    // would fail the strict comparison.
    fuzz::require(index == 0 || course.entry > previous_entry,
                  "courses are in the order of their first entries");
    fuzz::require(course.entry < record.course_entries, "a course's entry is one of the record's");
    previous_entry = course.entry;
    const std::string text = zavuro::audit::course_text(course);
    // The text is spliced into the JSON unescaped, so a course text with a quote in it would break
    // the string and with it the law. The comparison leaves out entry, which tells a place in the
    // original record and not in this one-course record.
    const auto again = zavuro::audit::read_record("{\"courses\":[{\"course\":\"" + text + "\"}]}");
    fuzz::require(
        again && again->courses.size() == 1 && again->courses[0].department == course.department &&
            again->courses[0].number == course.number && again->courses[0].lab == course.lab,
        "a course's text reads back as the same course");
  }
  std::unordered_set<std::string> names;
  for (const auto& placement : record.placements) {
    // insert gives false in second when the set already holds the name, so a repeated name breaks
    // the law at its second placement.
    fuzz::require(names.insert(placement.name).second, "placement names are distinct");
    fuzz::require(placement.entry < record.placement_entries,
                  "a placement's entry is one of the record's");
  }
}

// Documents a record is audited against, chosen by the first byte: groups
// (alternatives, groups of groups) and caps (0-0, caps holding groups, caps
// crossing each other and the parent's own leaves), overlapping and crossing
// LIMITs, placements, ranges, attributes by major, priorities from 0 up.
constexpr std::string_view kDocuments[] = {
    R"(SELECT 1 FROM [PHIL 1010, PHIL 1020] : "A";
       SELECT 2 FROM [PHIL 1010, PHIL 1030] : "B";)",
    R"(SELECT 3 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM RANGE(MATH 3000, MATH 4999),
                      SELECT 1 FROM [TAG("Lab"), PLACEMENT("AP")]] : "Electives" : 2;
       SELECT 1-2 FROM [DIST("W"), DIST_DEPT("Q", "MATH")] : "Writing";
       LIMIT 1 FROM TAG("Lab") : "One lab";)",
    R"(SELECT 2 FROM [TAG("W"), TAG("Q"), RANGE_TAG(ENGL 1000, HIST 9999, "E")] : "Core" : 1;
       SELECT 1-3 FROM [TAG_DEPT("Major", "MATH"), RANGE_DIST(A&S 0000, ZOOL 9999, "Q")] : "M";
       LIMIT 1 FROM [TAG("W"), TAG("Q")] : "one";
       LIMIT 1 FROM [TAG("Q"), TAG("E")] : "two";
       SELECT 1 FROM [RANGE(MATH 1000, MATH 1999), SELECT 0-1 FROM TAG("W")] : "Cap" : 3;)",
    R"(SELECT 1 FROM [SELECT 2 FROM [PHIL 1010, PHIL 1020], SELECT 2 FROM [TAG("W"), TAG("Q")],
                      PLACEMENT("AP")] : "One sequence" : 3;
       SELECT 2 FROM [SELECT 1 FROM [SELECT 1 FROM TAG("Lab"), SELECT 1-2 FROM DIST("W")],
                      SELECT 2 FROM RANGE(MATH 1000, MATH 4999),
                      SELECT 1 FROM [PHIL 1030, SELECT 0-1 FROM TAG("Q")]] : "Two areas" : 2;
       SELECT 3 FROM [RANGE(A&S 0000, ZOOL 9999), SELECT 0-0 FROM CLASS(CSCI 3990),
                      SELECT 0-1 FROM [TAG("W"), SELECT 2 FROM TAG("Q")],
                      SELECT 0-2 FROM [TAG("Q"), RANGE(MATH 0000, MATH 9999)]] : "Electives" : 0;
       LIMIT 2 FROM [TAG("W"), RANGE(MATH 3000, MATH 3999)] : "Upper mathematics";)",
};

// Documents read from JSON are audited against this record: courses and a
// placement that the seeds' documents name.
constexpr std::string_view kRecordForDocuments =
    R"({"courses":[{"course":"PHIL 1010"},{"course":"PHIL 1020","tags":["W"]},)"
    R"({"course":"MATH 1210L","tags":["Lab","Q"]},{"course":"MATH 1210","dists":["W"]},)"
    R"({"course":"MATH 3100","tags":["Q"],"in_progress":true},{"course":"CSCI 3990"}],)"
    R"("placements":["AP"]})";

// Small enough instances are judged against every evaluation.
constexpr std::size_t kLargestEnumeration = 4096;

// The audit's answer is a valid evaluation of the value it claims, as the
// evaluator and the reference judge it, of the greatest value when it says
// so; its JSON is JSON.
void check_audit(const zavuro::QORQueryFile& document, const zavuro::audit::StudentRecord& record,
                 bool share) {
  zavuro::audit::AuditOptions options;
  options.share = share;
  options.step_budget = 20'000;
  const zavuro::audit::AuditResult result = zavuro::audit::run_audit(document, record, options);
  const auto value = zavuro::audit::evaluate(result.instance, result.evaluation, options.share);
  fuzz::require(value && *value == result.value, "the audit's evaluation has the value it claims");
  if (result.instance.item_count <= 64) {
    namespace reference = zavuro::testing::reference;
    const reference::Model model = reference::read_model(document, record);
    const auto judged =
        reference::judge(model, reference::own_sets(result.evaluation.own_units), share);
    fuzz::require(judged && *judged == result.value,
                  "the reference judges the audit's evaluation as the evaluator does");
    if (reference::evaluation_count(model) <= kLargestEnumeration) {
      const auto best = reference::brute_force(model, share);
      fuzz::require(
          best && (result.optimal ? best->value == result.value : best->value >= result.value),
          "an answer proved optimal has the greatest value of all evaluations");
    }
  }
  const std::string json = zavuro::audit::audit_json(result, document, record);
  fuzz::require(nlohmann::json::accept(json), "the audit's JSON is JSON");
  fuzz::require(!zavuro::audit::audit_report(result, document, record, false).empty(),
                "the audit's report says something");
}

void check_chosen_audit(std::uint8_t choice, const zavuro::audit::StudentRecord& record) {
  const auto document = zavuro::parse_file(kDocuments[choice % std::size(kDocuments)]);
  fuzz::require(document.has_value(), "the fuzzer's documents parse");
  check_audit(*document, record, (choice & 0x80) != 0);
}

void check_document_json(std::string_view text, bool share) {
  const auto document = zavuro::audit::document_from_json(text);
  if (!document) {
    fuzz::require(document.error().message.starts_with("document: ") &&
                      document.error().message.find('\n') == std::string::npos,
                  "a document error is one line naming the document");
    fuzz::require(document.error().message.size() <= kLongestMessage,
                  "a document error echoes little of its input");
    return;
  }
  fuzz::require(text.find('\0') == std::string_view::npos, "a NUL byte in a document is refused");
  const auto json = zavuro::encode_json_compact(*document);
  fuzz::require(json.has_value(), "a document read from JSON writes as JSON");
  const auto again = zavuro::audit::document_from_json(*json);
  fuzz::require(again && *again == *document, "a document's JSON reads back as the same document");
  static const auto record = zavuro::audit::read_record(kRecordForDocuments);
  fuzz::require(record.has_value(), "the fuzzer's record reads");
  check_audit(*document, *record, share);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t separator = input.find('\0');
  const std::string_view record_text = input.substr(0, separator);
  std::optional<std::string_view> catalog_text;
  if (separator != std::string_view::npos) {
    catalog_text = input.substr(separator + 1);
  }
  const auto record = zavuro::audit::read_record(record_text, catalog_text);
  if (!record) {
    const std::string& message = record.error().message;
    fuzz::require(message.starts_with("record: ") || message.starts_with("catalog: "),
                  "a record error names its input");
    fuzz::require(message.find('\n') == std::string::npos, "a record error is one line");
    fuzz::require(message.size() <= kLongestMessage, "a record error echoes little of its input");
  } else {
    // The catalog follows the first NUL; no JSON text holds one.
    fuzz::require(!catalog_text || catalog_text->find('\0') == std::string_view::npos,
                  "a NUL byte in a catalog is refused");
    check_record(*record);
    check_chosen_audit(data[0], *record);
  }
  check_document_json(input, (data[0] & 0x80) != 0);
  return 0;
}
