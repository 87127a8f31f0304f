/*
 * Checks how read_record turns a JSON student record, with an optional catalog, into merged
 * courses and placements, and how it words its refusals. Most tests go through read_ok or
 * read_error, which assert the outcome and hand back the record or the message. The last test
 * parses very deep JSON on a thread with a small stack, because a reader that recursed once per
 * level would crash there.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "audit/audit.hpp"
#include "small_stack.hpp"

namespace zavuro::audit {
namespace {

// A helper that returns a value cannot use ASSERT, so a failed read is recorded and an empty
// record comes back. Callers that index into courses therefore assert the size first.
StudentRecord read_ok(std::string_view record, std::optional<std::string_view> catalog = {}) {
  auto read = read_record(record, catalog);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message);
  return read ? *read : StudentRecord{};
}

// An unexpected success returns an empty string, so the caller's comparison with a real message
// fails as well.
std::string read_error(std::string_view record, std::optional<std::string_view> catalog = {}) {
  auto read = read_record(record, catalog);
  EXPECT_FALSE(read.has_value());
  return read ? std::string() : read.error().message;
}

TEST(AuditRecord, CourseTextsAreReadAsTheLanguageWritesThem) {
  struct Case {
    std::string_view written;
    std::string_view department;
    int number;
    bool lab;
    std::string_view canonical;
  };
  // The canonical form has one space and four digits whatever was written: "ART    0100" is stored
  // as number 100 and printed as "ART 0100", so the zero padding must come back on output.
  const Case cases[] = {
      {"MATH 1210", "MATH", 1210, false, "MATH 1210"},
      {"C&I 2000L", "C&I", 2000, true, "C&I 2000L"},
      {"MATH1210L", "MATH", 1210, true, "MATH 1210L"},
      {"ART    0100", "ART", 100, false, "ART 0100"},
      {"ZZZZ 0000", "ZZZZ", 0, false, "ZZZZ 0000"},  // not in the catalog: transfer credit
      {"&&& 9999", "&&&", 9999, false, "&&& 9999"},
  };
  for (const Case& c : cases) {
    // The text goes into the JSON unescaped, which works only while no case contains a quote or a
    // backslash.
    const std::string record = R"({"courses": [{"course": ")" + std::string(c.written) + "\"}]}";
    const StudentRecord read = read_ok(record);
    ASSERT_EQ(read.courses.size(), 1u) << c.written;
    EXPECT_EQ(read.courses[0].department, c.department) << c.written;
    EXPECT_EQ(read.courses[0].number, c.number) << c.written;
    EXPECT_EQ(read.courses[0].lab, c.lab) << c.written;
    EXPECT_EQ(course_text(read.courses[0]), c.canonical) << c.written;
  }
}

TEST(AuditRecord, MalformedCourseTextsAreRefused) {
  // The doubled backslashes leave an escape for the JSON parser to decode, so the reader sees a
  // real tab or newline. Spaces may separate department and number, but a tab may not, and nothing
  // may stand before or after the course.
  const std::string_view refused[] = {
      "MTH 12",       "MA 1000",    "MATHS 1200", "MATH\\t1210", " MATH 1210",  "MATH 1210 ",
      "math 1210",    "MATH 1210l", "MATH 12100", "MATH 121",    "MATH 1210LL", "",
      "MATH 1210\\n", "MÄTH 1210",  "MATH -210",  "1210 MATH",
  };
  for (std::string_view text : refused) {
    // A valid course comes first so that the message has to name index 1 rather than always 0.
    const std::string record =
        R"({"courses": [{"course": "MATH 1210"}, {"course": ")" + std::string(text) + "\"}]}";
    const std::string message = read_error(record);
    EXPECT_TRUE(message.starts_with("record: courses[1].course: ")) << text << ": " << message;
  }
  EXPECT_TRUE(
      read_error(R"({"courses": [{"course": "x"}]})")
          .starts_with("record: courses[0].course: \"x\" is not a course text (a course is"));
}

TEST(AuditRecord, EntriesOfOneCourseAreOneItemAtItsFirstEntry) {
  // PHIL 1010 appears at entries 0, 2 and 3, once without its space, while the trailing L makes
  // entry 1 a separate course. Unknown fields, both in a course and at the top level, are passed
  // over without an error.
  const StudentRecord read = read_ok(R"({
    "courses": [
      {"course": "PHIL 1010", "tags": ["W", "Q"], "in_progress": true, "unknown": [1, {}]},
      {"course": "PHIL 1010L", "in_progress": true},
      {"course": "PHIL1010", "tags": ["Q", "E", "W"], "dists": ["Arts"],
       "major_tags": {"PHIL": ["Core"]}},
      {"course": "PHIL 1010", "in_progress": false, "major_tags": {"PHIL": ["Ethics", "Core"]}}
    ],
    "placements": ["Calculus", "Writing", "Calculus"],
    "notes": "ignored"
  })");
  ASSERT_EQ(read.courses.size(), 2u);
  // The raw entry count is kept beside the merged list: 4 entries make 2 courses, and below 3
  // placement entries make 2 placements.
  EXPECT_EQ(read.course_entries, 4u);
  const RecordCourse& phil = read.courses[0];
  EXPECT_EQ(phil.entry, 0u);
  EXPECT_FALSE(phil.in_progress);  // the last entry is complete
  // Merged lists drop duplicates and keep the order of first appearance: W and Q come from entry
  // 0, and entry 2 adds only E.
  EXPECT_EQ(phil.attributes.tags, (std::vector<std::string>{"W", "Q", "E"}));
  EXPECT_EQ(phil.attributes.dists, (std::vector<std::string>{"Arts"}));
  EXPECT_EQ(phil.attributes.major_tags.at("PHIL"), (std::vector<std::string>{"Core", "Ethics"}));
  const RecordCourse& lab = read.courses[1];
  EXPECT_EQ(lab.entry, 1u);
  EXPECT_TRUE(lab.lab);
  EXPECT_TRUE(lab.in_progress);
  ASSERT_EQ(read.placements.size(), 2u);
  EXPECT_EQ(read.placement_entries, 3u);
  EXPECT_EQ(read.placements[1].name, "Writing");
  EXPECT_EQ(read.placements[1].entry, 1u);
}

TEST(AuditRecord, CatalogAttributesAreUnitedWithTheCoursesOwn) {
  // Both spellings of HIST 2010 are catalog keys for one course, so their attributes are joined.
  // BIOL 1010 is in the catalog but not in the record, and must not become a course.
  const StudentRecord read = read_ok(
      R"({"courses": [{"course": "HIST 2010", "dists": ["Global"]}, {"course": "HIST 2020"}]})",
      R"({"HIST2010": {"dists": ["US", "Global"], "major_dists": {"HIST": ["Survey"]}},
          "HIST 2010": {"tags": ["W"], "in_progress": "not a catalog field"},
          "BIOL 1010": {"tags": ["Lab"]}})");
  ASSERT_EQ(read.courses.size(), 2u);
  // The course's own values come first and the catalog adds what is new, so Global keeps its place
  // and US follows.
  EXPECT_EQ(read.courses[0].attributes.dists, (std::vector<std::string>{"Global", "US"}));
  EXPECT_EQ(read.courses[0].attributes.tags, (std::vector<std::string>{"W"}));
  EXPECT_EQ(read.courses[0].attributes.major_dists.at("HIST"),
            (std::vector<std::string>{"Survey"}));
  EXPECT_TRUE(read.courses[1].attributes.tags.empty());
  EXPECT_TRUE(read_ok("{}").courses.empty());
}

TEST(AuditRecord, BadInputIsOneErrorNamingTheEntry) {
  struct Case {
    std::string_view record;
    std::optional<std::string_view> catalog;
    std::string_view message;
  };
  // Each message gives the input, the path to the bad value, what was expected and the JSON type
  // found. Keys inside a path are quoted and escaped, as the A"B case shows. Catalog cases use the
  // empty record, which reads without error, so the message can only come from the catalog.
  const Case cases[] = {
      {"[]", {}, "record: expected an object, got array"},
      {R"({"courses": {}})", {}, "record: courses: expected an array, got object"},
      {R"({"courses": ["MATH 1210"]})", {}, "record: courses[0]: expected an object, got string"},
      {R"({"courses": [{"tags": []}]})", {}, "record: courses[0]: \"course\" is missing"},
      {R"({"courses": [{"course": 1210}]})",
       {},
       "record: courses[0].course: expected a string, got number"},
      {R"({"courses": [{"course": "MATH 1210", "tags": ["W", 3]}]})",
       {},
       "record: courses[0].tags[1]: expected a string, got number"},
      {R"({"courses": [{"course": "MATH 1210", "dists": "Arts"}]})",
       {},
       "record: courses[0].dists: expected an array of strings, got string"},
      {R"({"courses": [{"course": "MATH 1210", "major_dists": {"A\"B": [null]}}]})",
       {},
       "record: courses[0].major_dists[\"A\\\"B\"][0]: expected a string, got null"},
      {R"({"courses": [{"course": "MATH 1210", "major_tags": []}]})",
       {},
       "record: courses[0].major_tags: expected an object of arrays of strings, got array"},
      {R"({"courses": [{"course": "MATH 1210", "in_progress": 1}]})",
       {},
       "record: courses[0].in_progress: expected true or false, got number"},
      {R"({"placements": ["A", ["B"]]})",
       {},
       "record: placements[1]: expected a string, got array"},
      {R"({"placements": "A"})", {}, "record: placements: expected an array, got string"},
      {"{}", "[]", "catalog: expected an object, got array"},
      {"{}", R"({"MTH 12": {}})",
       "catalog: \"MTH 12\": not a course text (a course is a department code of 3 or 4 "
       "characters from A-Z and &, spaces, four digits and an optional L, e.g. \"MATH 1210L\")"},
      {"{}", R"({"MATH 1210": []})", "catalog: \"MATH 1210\": expected an object, got array"},
      {"{}", R"({"MATH 1210": {"tags": [true]}})",
       "catalog: \"MATH 1210\".tags[0]: expected a string, got boolean"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_error(c.record, c.catalog), c.message) << c.record;
  }
}

TEST(AuditRecord, TextThatIsNotJsonIsOneLineNamingTheInput) {
  const std::string record_error = read_error("{\"courses\": [\n{\"course\": \"MATH 1210\"},\n]}");
  EXPECT_TRUE(record_error.starts_with("record: not JSON: parse error at line 3, column 1"))
      << record_error;
  const std::string catalog_error = read_error("{}", "\x01\n");
  EXPECT_TRUE(catalog_error.starts_with("catalog: not JSON: ")) << catalog_error;
  // Too large for a double: the JSON library calls that out of range, not a parse error.
  const std::string overflow_error = read_error(R"({"courses": [6E1210]})");
  EXPECT_EQ(overflow_error, "record: not JSON: number overflow parsing '6E1210'");
  // Some inputs contain newlines or invalid UTF-8, yet the message must stay on one line.
  for (const std::string& message :
       {record_error, catalog_error, overflow_error, read_error("\xff")}) {
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Reads run on a thread whose stack is far too small for one frame per level.
struct DeepRead {
  std::string text;
  std::string record_error;
  std::string catalog_error;
  std::string document_error;
};

// Matches the signature pthread_create needs, so the input and the three messages travel through
// one DeepRead. Each of the three reads is expected to fail.
void* read_deep(void* argument) {
  auto* deep = static_cast<DeepRead*>(argument);
  // Here the nesting sits inside the courses array, so the outermost bracket is a valid list and
  // the fault is found at courses[0].
  deep->record_error = read_record("{\"courses\": " + deep->text + "}").error().message;
  deep->catalog_error = read_record("{}", deep->text).error().message;
  deep->document_error = document_from_json(deep->text).error().message;
  return nullptr;
}

TEST(AuditRecord, DeeplyNestedJsonNeedsNoDeepStack) {
  // At 100,000 levels even one byte of stack per level would exceed 64 * 1024 = 65,536 bytes.
  constexpr std::size_t kDepth = 100'000;
  DeepRead deep{std::string(kDepth, '[') + std::string(kDepth, ']'), {}, {}, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, small_stack_bytes(64 * 1024));
  pthread_t thread;
  // If the thread cannot start, the test must stop here, since joining a thread that was never
  // created is undefined.
  ASSERT_EQ(pthread_create(&thread, &attributes, read_deep, &deep), 0);
  pthread_attr_destroy(&attributes);
  // The messages may be read only after the join, which also keeps deep alive until the thread has
  // finished with it.
  pthread_join(thread, nullptr);
  EXPECT_EQ(deep.record_error, "record: courses[0]: expected an object, got array");
  EXPECT_EQ(deep.catalog_error, "catalog: expected an object, got array");
  EXPECT_EQ(deep.document_error, "document: top level: expected an object, got array");
}

}  // namespace
}  // namespace zavuro::audit
