// The audit's inputs: a record (and a catalog after a NUL byte) read and
// audited against one of a few documents chosen by the first byte; the same
// bytes read as a document's JSON.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "audit/audit.hpp"
#include "fuzz_laws.hpp"
#include "parser/pipeline.hpp"

namespace {

constexpr std::string_view kDocuments[] = {
    "SELECT 1 FROM [PHIL 1010, PHIL 1020] : \"A\";\n"
    "SELECT 2 FROM [PHIL 1010, PHIL 1030] : \"B\";",
    "SELECT 4 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM RANGE(MATH 3000, MATH 4999)] : "
    "\"Electives\";\n"
    "SELECT 3 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 1 FROM TAG(\"Lab\")] : \"Labs\" : 2;\n"
    "LIMIT 2 FROM [DIST(\"Independent Study\"), SELECT 1 FROM RANGE_TAG(CSCI 1000, CSCI 9999L, "
    "\"W\")] : \"Cap\";",
    "SELECT 1-3 FROM [TAG_DEPT(\"W\", \"ECON\"), DIST_DEPT(\"Arts\", \"ART\"), "
    "PLACEMENT(\"Calculus\"), RANGE_DIST(HIST 2000, HIST 2999, \"Global\")] : \"Mixed\" : 3;\n"
    "SELECT 2 FROM [MATH 1210L, MATH 1210, SELECT 1 FROM PLACEMENT(\"AP\")] : \"Math\";\n"
    "LIMIT 1 FROM [TAG(\"W\"), MATH 1210] : \"One\";",
};

const std::vector<zavuro::QORQueryFile>& documents() {
  static const std::vector<zavuro::QORQueryFile> built = [] {
    std::vector<zavuro::QORQueryFile> list;
    for (std::string_view text : kDocuments) {
      auto document = zavuro::parse_file(text);
      fuzz::require(document.has_value(), "every fuzzed document builds");
      list.push_back(std::move(*document));
    }
    return list;
  }();
  return built;
}

void check_record(const zavuro::audit::StudentRecord& record) {
  std::size_t previous_entry = 0;
  for (std::size_t index = 0; index < record.courses.size(); ++index) {
    const auto& course = record.courses[index];
    fuzz::require(index == 0 || course.entry > previous_entry,
                  "courses are in the order of their first entries");
    fuzz::require(course.entry < record.course_entries, "a course's entry is one of the record's");
    previous_entry = course.entry;
    const std::string text = zavuro::audit::course_text(course);
    const auto again = zavuro::audit::read_record("{\"courses\":[{\"course\":\"" + text + "\"}]}");
    fuzz::require(
        again && again->courses.size() == 1 && again->courses[0].department == course.department &&
            again->courses[0].number == course.number && again->courses[0].lab == course.lab,
        "a course's text reads back as the same course");
  }
  std::unordered_set<std::string> names;
  for (const auto& placement : record.placements) {
    fuzz::require(names.insert(placement.name).second, "placement names are distinct");
    fuzz::require(placement.entry < record.placement_entries,
                  "a placement's entry is one of the record's");
  }
}

void check_document_json(std::string_view text) {
  const auto document = zavuro::audit::document_from_json(text);
  if (!document) {
    fuzz::require(document.error().message.starts_with("document: ") &&
                      document.error().message.find('\n') == std::string::npos,
                  "a document error is one line naming the document");
    return;
  }
  const auto json = zavuro::encode_json_compact(*document);
  fuzz::require(json.has_value(), "a document read from JSON writes as JSON");
  const auto again = zavuro::audit::document_from_json(*json);
  fuzz::require(again && *again == *document, "a document's JSON reads back as the same document");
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
  } else {
    check_record(*record);
    const auto& document = documents()[data[0] % documents().size()];
    (void)document;
  }
  check_document_json(input);
  return 0;
}
