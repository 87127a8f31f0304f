/*
 * Checks how a student record and an optional catalog are read from JSON: which course texts are
 * accepted, how entries unite into items, and which one error a bad input gives. Most tests go
 * through read_ok or read_error, which wrap read_record and fail the test on the opposite outcome.
 * Two are about cost: one counts allocations through replaced global operators new and delete, the
 * other reads JSON a million levels deep on a thread with a 64 KiB stack.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "audit/audit.hpp"
#include "audit/course_text.hpp"
#include "small_stack.hpp"

namespace zavuro::audit {
namespace {

// A failed read shows its message and gives an empty record, so the caller's checks go on without
// touching a value that is not there.
StudentRecord read_ok(std::string_view record, std::optional<std::string_view> catalog = {}) {
  auto read = read_record(record, catalog);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message);
  return read ? *read : StudentRecord{};
}

// An unexpected success fails the test and gives an empty string, which matches none of the
// expected messages.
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
  // The text form is made uniform, one space and four digits: ART 0100 is read as number 100 and
  // its zero comes back on output.
  const Case cases[] = {
      {"MATH 1210", "MATH", 1210, false, "MATH 1210"},
      {"C&I 2000L", "C&I", 2000, true, "C&I 2000L"},
      {"MATH1210L", "MATH", 1210, true, "MATH 1210L"},
      {"ART    0100", "ART", 100, false, "ART 0100"},
      {"ZZZZ 0000", "ZZZZ", 0, false, "ZZZZ 0000"},  // not in the catalog: transfer credit
      {"&&& 9999", "&&&", 9999, false, "&&& 9999"},
  };
  for (const Case& c : cases) {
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
  // The double backslash sends a JSON escape, so the parser yields a tab or newline inside the
  // course text. A bare one in a JSON string would be refused earlier, as not JSON, and the course
  // check would not be reached.
  const std::string_view refused[] = {
      "MTH 12",       "MA 1000",    "MATHS 1200", "MATH\\t1210", " MATH 1210",  "MATH 1210 ",
      "math 1210",    "MATH 1210l", "MATH 12100", "MATH 121",    "MATH 1210LL", "",
      "MATH 1210\\n", "MÄTH 1210",  "MATH -210",  "1210 MATH",
  };
  for (std::string_view text : refused) {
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
  // PHIL 1010 is in entries 0, 2 and 3, once without the space, and becomes one item; PHIL 1010L
  // is another course. Lists unite in order of first appearance without repeats: W and Q, then E
  // from entry 2. Members the reader does not know are passed over.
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
  EXPECT_EQ(read.course_entries, 4u);
  const RecordCourse& phil = read.courses[0];
  EXPECT_EQ(phil.entry, 0u);
  EXPECT_FALSE(phil.in_progress);  // the last entry is complete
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

// A course marked repeatable in any of its entries, or in its catalog entry,
// is an item per entry, in record order among the others; its other courses
// still unite.
TEST(AuditRecord, EachEntryOfARepeatableCourseIsAnItemOfItsOwn) {
  // Seven entries give six items. The mark in entry 3 makes entries 0 and 6 of MUSC 1100 items
  // too, and the catalog's false does not undo it; HIST 2990 is marked by the catalog alone. PHIL
  // 1010 is unmarked, so entries 2 and 5 unite at 2.
  const StudentRecord read = read_ok(
      R"({"courses": [
        {"course": "MUSC 1100", "tags": ["Ensemble"], "in_progress": false},
        {"course": "HIST 2990", "tags": ["Topics"]},
        {"course": "PHIL 1010", "tags": ["W"], "repeatable": false},
        {"course": "MUSC1100", "tags": ["Choir"], "in_progress": true, "repeatable": true},
        {"course": "HIST 2990", "dists": ["Global"], "in_progress": true},
        {"course": "PHIL 1010", "tags": ["Q"]},
        {"course": "MUSC 1100"}
      ]})",
      R"({"HIST 2990": {"tags": ["Catalog"], "repeatable": true},
          "MUSC 1100": {"dists": ["Arts"], "repeatable": false}})");
  struct Expected {
    std::string_view text;
    std::size_t entry;
    bool in_progress;
    bool repeatable;
    std::vector<std::string> tags;
    std::vector<std::string> dists;
  };
  // Separate items keep their own attributes: Ensemble stays with entry 0 and Choir with entry 3.
  // The catalog's lists go to each item of the course, after its own, hence Topics before Catalog.
  const Expected expected[] = {
      {"MUSC 1100", 0, false, true, {"Ensemble"}, {"Arts"}},
      {"HIST 2990", 1, false, true, {"Topics", "Catalog"}, {}},
      {"PHIL 1010", 2, false, false, {"W", "Q"}, {}},
      {"MUSC 1100", 3, true, true, {"Choir"}, {"Arts"}},
      {"HIST 2990", 4, true, true, {"Catalog"}, {"Global"}},
      {"MUSC 1100", 6, false, true, {}, {"Arts"}},
  };
  ASSERT_EQ(read.courses.size(), std::size(expected));
  EXPECT_EQ(read.course_entries, 7u);
  for (std::size_t item = 0; item < read.courses.size(); ++item) {
    const RecordCourse& course = read.courses[item];
    const Expected& wanted = expected[item];
    EXPECT_EQ(course_text(course), wanted.text) << item;
    EXPECT_EQ(course.entry, wanted.entry) << item;
    EXPECT_EQ(course.in_progress, wanted.in_progress) << item;
    EXPECT_EQ(course.repeatable, wanted.repeatable) << item;
    EXPECT_EQ(course.attributes.tags, wanted.tags) << item;
    EXPECT_EQ(course.attributes.dists, wanted.dists) << item;
  }
  // Without the catalog, HIST 2990 is one course again.
  const StudentRecord uncatalogued =
      read_ok(R"({"courses": [{"course": "HIST 2990"}, {"course": "HIST 2990"}]})",
              R"({"HIST 2990": {"repeatable": false}})");
  ASSERT_EQ(uncatalogued.courses.size(), 1u);
  EXPECT_FALSE(uncatalogued.courses[0].repeatable);
}

TEST(AuditRecord, CatalogAttributesAreUnitedWithTheCoursesOwn) {
  // Two catalog keys spell one course and both apply: HIST2010 gives the dists, HIST 2010 the tag.
  // The course's own Global comes first and is not repeated. The in_progress in the catalog is
  // ignored in spite of its type, and BIOL 1010 adds no item, since items come from the record.
  const StudentRecord read = read_ok(
      R"({"courses": [{"course": "HIST 2010", "dists": ["Global"]}, {"course": "HIST 2020"}]})",
      R"({"HIST2010": {"dists": ["US", "Global"], "major_dists": {"HIST": ["Survey"]}},
          "HIST 2010": {"tags": ["W"], "in_progress": "not a catalog field"},
          "BIOL 1010": {"tags": ["Lab"]}})");
  ASSERT_EQ(read.courses.size(), 2u);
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
  // A message gives the input, the path to the value with array indices and quoted keys, what was
  // expected and the type found. With several faults one is reported: entry 0 before entry 1,
  // within an entry repeatable before tags, and the record before the catalog.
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
      {R"({"courses": [{"course": "MUSC 1100"}, {"course": "MUSC 1100", "repeatable": "yes"}]})",
       {},
       "record: courses[1].repeatable: expected true or false, got string"},
      {R"({"courses": [{"course": "MUSC 1100", "repeatable": 1, "tags": [2]}]})",
       {},
       "record: courses[0].repeatable: expected true or false, got number"},
      {R"({"courses": [{"course": "MUSC 1100", "tags": [2]}, {"course": "X", "repeatable": 0}]})",
       {},
       "record: courses[0].tags[0]: expected a string, got number"},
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
      {"{}", R"({"MUSC 1100": {"repeatable": null}})",
       "catalog: \"MUSC 1100\".repeatable: expected true or false, got null"},
      {R"({"courses": [{"course": "MUSC 1100", "repeatable": []}]})", R"({"MTH 12": {}})",
       "record: courses[0].repeatable: expected true or false, got array"},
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
  for (const std::string& message : {record_error, catalog_error, read_error("\xff")}) {
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// nlohmann's lexer ends the input at a NUL between tokens; each NUL here gets
// the message a stray byte gets at its place ('x' where the text shows it).
TEST(AuditRecord, ANulByteIsAStrayByteLikeAnyOther) {
  using namespace std::string_literals;
  // With std::string and the s suffix the length is known and a NUL is a byte like others; a plain
  // literal would end at the first one. A digit right after \0 would be read into the octal
  // escape.
  struct Case {
    std::string record;
    std::optional<std::string> catalog;
    std::string_view message;
  };
  // The first text is 36 bytes of complete JSON and then a NUL, so the error is at column 37, and
  // the record is refused although what came before was complete.
  const Case cases[] = {
      {"{\"courses\":[{\"course\":\"MATH 1210\"}]}\0]]] not JSON"s,
       {},
       "record: not JSON: parse error at line 1, column 37: syntax error while parsing value - "
       "invalid literal; last read: '\"MATH 1210\"}]}<U+0000>'; expected end of input"},
      {"{\"courses\":[{\"course\":\"MATH 1210\"}]}\n\0"s,
       {},
       "record: not JSON: parse error at line 2, column 1: syntax error while parsing value - "
       "invalid literal; last read: '\"MATH 1210\"}]}<U+000A><U+0000>'; expected end of input"},
      {"{\"courses\":[\0]}"s,
       {},
       "record: not JSON: parse error at line 1, column 13: syntax error while parsing value - "
       "invalid literal; last read: '\"courses\":[<U+0000>'"},
      {"{\"courses\":[1\0]}"s,
       {},
       "record: not JSON: parse error at line 1, column 14: syntax error while parsing array - "
       "invalid literal; last read: '1<U+0000>'; expected ']'"},
      {"{\"placements\":[\"a\0\"]}"s,
       {},
       "record: not JSON: parse error at line 1, column 18: syntax error while parsing value - "
       "invalid string: control character U+0000 (NUL) must be escaped to \\u0000; last read: "
       "'\"a<U+0000>'"},
      // The lexer's message ends with what it last read: here words of the parser's.
      {"{\"placements\":[\"- unexpected end of input\0\"]}"s,
       {},
       "record: not JSON: parse error at line 1, column 42: syntax error while parsing value - "
       "invalid string: control character U+0000 (NUL) must be escaped to \\u0000; last read: "
       "'\"- unexpected end of input<U+0000>'"},
      {"{}", "{\"MATH 1210\": {}}\0 x"s,
       "catalog: not JSON: parse error at line 1, column 18: syntax error while parsing value - "
       "invalid literal; last read: '\"MATH 1210\": {}}<U+0000>'; expected end of input"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_error(c.record, c.catalog), c.message) << c.record;
  }
  EXPECT_EQ(document_from_json("{}\0"s).error().message.substr(0, 56),
            "document: not JSON: parse error at line 1, column 3: syn");
}

// The JSON library refuses a number too large for a double wherever it
// stands; the record reads it as a number, ignored where members are.
TEST(AuditRecord, NumbersTooLargeForADoubleAreNumbers) {
  // The largest double is about 1.8e308, so these overflow. They stand in ignored members of an
  // entry, of the record and of the catalog, and the rest must still be read.
  const StudentRecord read = read_ok(
      R"({"courses": [{"course": "MATH 1210", "grade": 1e400, "credits": [-1E+999, 7]}],
          "notes": {"a": 123e4567, "b": [1.5e309]}, "placements": ["AP"]})",
      R"({"MATH 1210": {"tags": ["Q"], "weight": 9e999}})");
  ASSERT_EQ(read.courses.size(), 1u);
  EXPECT_EQ(read.courses[0].attributes.tags, (std::vector<std::string>{"Q"}));
  EXPECT_EQ(read.placements.size(), 1u);
  struct Case {
    std::string record;
    std::string message;
  };
  const Case cases[] = {
      {R"({"courses": [6E1210]})", "record: courses[0]: expected an object, got number"},
      {R"({"courses": [{"course": "MATH 1210", "tags": [1e400]}]})",
       "record: courses[0].tags[0]: expected a string, got number"},
      {"1e999", "record: expected an object, got number"},
      // After a value that is not one, the number is not read at all.
      {R"({"courses": [1 1e400]})",
       "record: not JSON: parse error at line 1, column 20: syntax error while parsing array - "
       "unexpected number literal; expected ']'"},
      // What the lexer last read shows the number as written.
      {R"({"courses": [1e400 x]})",
       "record: not JSON: parse error at line 1, column 20: syntax error while parsing array - "
       "invalid literal; last read: '1e400 x'; expected ']'"},
      {"[-1E+999x, 2e999]",
       "record: not JSON: parse error at line 1, column 9: syntax error while parsing array - "
       "invalid literal; last read: '-1E+999x'; expected ']'"},
      {"[1e999,\n\t" + std::string(400, '9') + " ]]",
       "record: not JSON: parse error at line 2, column 404: syntax error while parsing value - "
       "unexpected ']'; expected end of input"},
      {"[1e999,\t" + std::string(400, '9') + "\tz",
       "record: not JSON: parse error at line 1, column 410: syntax error while parsing array - "
       "invalid literal; last read: '\u2026" +
           std::string(55, '9') + "<U+0009>z'; expected ']'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_error(c.record), c.message) << c.record;
  }
  // The document reader gets past the number as well: what it reports is the empty query, not a
  // JSON error.
  EXPECT_EQ(document_from_json(R"({"version": "1", "requirements": [{"query": {}, )"
                               R"("description": "", "priority": 1e400}]})")
                .error()
                .message,
            "document: requirements[0].query: \"quantity\" is missing");
}

// Echoed input is cut after 64 characters with an ellipsis, and what is not
// printable or plain space shows as an escape.
TEST(AuditRecord, EchoedInputIsBoundedAndVisible) {
  const std::string form = " is not a course text (" + std::string(kCourseTextForm) + ")";
  const std::string long_text(50'000'000, 'A');
  struct Case {
    std::string record;
    std::optional<std::string> catalog;
    std::string message;
  };
  // Column 50000015 is the 14 bytes before the letters, the 50,000,000 letters and one more for
  // the bad byte. The last 63 letters and that byte make 64, after the ellipsis. Columns count
  // bytes: in the last case the no-break space and the accent take two each, which puts the
  // control character at 23. The surrogate pair is one printable character and is shown as such.
  const Case cases[] = {
      {R"({"courses": [{"course": "MATH)"
       "\u00a0"
       R"(1210"}]})",
       {},
       "record: courses[0].course: \"MATH\\u00a01210\"" + form},
      {R"({"courses": [{"course": "MATH\t1210"}]})",
       {},
       "record: courses[0].course: \"MATH\\t1210\"" + form},
      {"{\"courses\": [{\"course\": \"MATH\\u007f\\u200b\\u0301 1210\\ud83d\\ude00\"}]}",
       {},
       "record: courses[0].course: \"MATH\\u007f\\u200b\\u0301 1210\U0001F600\"" + form},
      {R"({"courses": [{"course": ")" + long_text + "\"}]}",
       {},
       "record: courses[0].course: \"" + std::string(64, 'A') + "\u2026\"" + form},
      {"{}", "{\"" + long_text + "\": {}}",
       "catalog: \"" + std::string(64, 'A') + "\u2026\": not a course text (" +
           std::string(kCourseTextForm) + ")"},
      {R"({"courses": [{"course": "MATH 1210", "major_tags": {"A\u2028B": [1]}}]})",
       {},
       "record: courses[0].major_tags[\"A\\u2028B\"][0]: expected a string, got number"},
      // What the parser last read: its end, where the error is.
      {"{\"courses\": [\"" + long_text + "\xff\"]}",
       {},
       "record: not JSON: parse error at line 1, column 50000015: syntax error while parsing "
       "value - invalid string: ill-formed UTF-8 byte; last read: '\u2026" +
           std::string(63, 'A') + "<0xFF>'"},
      {"{\"placements\": [\"a\u00a0\u0301\x01\"]}",
       {},
       "record: not JSON: parse error at line 1, column 23: syntax error while parsing value - "
       "invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last read: "
       "'\"a<U+00A0><U+0301><U+0001>'"},
  };
  for (const Case& c : cases) {
    // Cut, since a whole record could add fifty million characters to the failure text.
    EXPECT_EQ(read_error(c.record, c.catalog), c.message) << c.record.substr(0, 80);
  }
}

// Counts the allocations made while it lives: the work of reading, bounded by
// a generous factor of the input, which no timing would be.
std::size_t g_allocations = 0;

}  // namespace
}  // namespace zavuro::audit

// g++ takes the free() below for one of a block from new, where inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Replaces the operator for the whole program, so it has to stand outside the namespaces; by
// default new[] comes through here too. The counter runs from the start of the program, and a user
// takes a difference.
void* operator new(std::size_t size) {
  ++zavuro::audit::g_allocations;
  // malloc(0) may return null, which would look like exhausted memory, so a size of zero asks for
  // one byte. A real failure has to throw, as this operator must not return null.
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}
// Blocks come from malloc above, so they have to go back through free; replacing new without
// delete would mix two allocators.
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace zavuro::audit {
namespace {

std::size_t allocations_reading(const std::string& record,
                                const std::optional<std::string>& catalog) {
  const std::size_t before = g_allocations;
  const auto read = read_record(record, catalog);
  // Taken before EXPECT_TRUE, so that allocations made by the check stay out. Frees do not lower
  // the counter: the result is work done, not memory in use.
  const std::size_t made = g_allocations - before;
  EXPECT_TRUE(read.has_value());
  return made;
}

// Entries of one course, each with a tag of its own, and catalog keys that
// are all spellings of one course: the united list grows with each, and
// adding to it must not cost its length.
TEST(AuditRecord, UnitingEntriesOfOneCourseIsLinear) {
  // At 64 allocations an entry the bound is 640,000. One allocation for each pair of entries would
  // make about 50,000,000, so linear and quadratic work are told apart with room to spare.
  constexpr std::size_t kEntries = 10'000;
  std::string record = "{\"courses\": [";
  for (std::size_t i = 0; i < kEntries; ++i) {
    record += (i == 0 ? "" : ", ");
    // The tag and the major_dists value are new in each entry, so both united lists grow to 10,000
    // with nothing dropped as a repeat.
    record += "{\"course\": \"MATH 1210\", \"tags\": [\"T" + std::to_string(i) + "\"], " +
              "\"major_dists\": {\"MATH\": [\"D" + std::to_string(i) + "\"]}}";
  }
  record += "]}";
  EXPECT_LT(allocations_reading(record, std::nullopt), 64 * kEntries);
  // The same entries as items of their own, each beside the catalog's list.
  record.insert(record.size() - 2, ", {\"course\": \"MATH 1210\", \"repeatable\": true}");
  // The entry put in before the closing two characters is marked repeatable, which makes items of
  // all 10,001, and the catalog's tag goes to each.
  EXPECT_LT(allocations_reading(record, R"({"MATH 1210": {"tags": ["C"]}})"), 64 * kEntries);

  // Key i has i spaces, so the text grows with the square of the count: 3,000 keys already hold
  // about 4.5 million spaces. The bound still goes by keys, 192,000 allocations.
  constexpr std::size_t kKeys = 3'000;  // "MATH1210", "MATH 1210", "MATH  1210", ...
  std::string catalog = "{";
  for (std::size_t i = 0; i < kKeys; ++i) {
    catalog += (i == 0 ? "\"MATH" : ", \"MATH") + std::string(i, ' ') + "1210\": {\"dists\": [\"D" +
               std::to_string(i) + "\"]}";
  }
  catalog += "}";
  EXPECT_LT(allocations_reading(R"({"courses": [{"course": "MATH 1210"}]})", catalog), 64 * kKeys);
}

// Reads run on a thread whose stack is far too small for one frame per level.
struct DeepRead {
  std::string text;
  std::string record_error;
  std::string catalog_error;
  std::string document_error;
  bool ignored_members_read = false;
  std::string unclosed_error;
};

// error() is called without a check because the text settles the outcome: under courses its first
// element is an object without a course, and as a catalog or document it is an array where an
// object is expected.
void* read_deep(void* argument) {
  auto* deep = static_cast<DeepRead*>(argument);
  deep->record_error = read_record("{\"courses\": " + deep->text + "}").error().message;
  deep->catalog_error = read_record("{}", deep->text).error().message;
  deep->document_error = document_from_json(deep->text).error().message;
  // Members the readers ignore hold anything, to any depth.
  const auto read =
      read_record("{\"courses\": [{\"course\": \"MATH 1210\", \"notes\": " + deep->text +
                      "}], \"more\": " + deep->text + "}",
                  "{\"MATH 1210\": {\"tags\": [\"W\"], \"history\": " + deep->text + "}}");
  // Getting past three values of a million levels takes parsing and skipping without recursion by
  // level. read is tested first, as a failed read has no courses to count.
  deep->ignored_members_read = read && read->courses.size() == 1;
  // A value left open a million deep: what was built is dropped.
  deep->unclosed_error =
      read_record(deep->text.substr(0, deep->text.size() / 2)).error().message.substr(0, 60);
  return nullptr;
}

TEST(AuditRecord, DeeplyNestedJsonNeedsNoDeepStack) {
  constexpr std::size_t kDepth = 1'000'000;
  // Arrays and objects in turn, a member of each object: [{"a": [{"a": ... 1}]}].
  DeepRead deep;
  // One turn opens an array and an object, two levels, hence kDepth / 2 turns; the closing loop
  // runs as often.
  for (std::size_t level = 0; level < kDepth / 2; ++level) {
    deep.text += "[{\"a\":";
  }
  deep.text += "1";
  for (std::size_t level = 0; level < kDepth / 2; ++level) {
    deep.text += "}]";
  }
  // 64 KiB for a million levels is under a byte a level, so a frame for each would overrun it. If
  // the run fails the fields below hold no results, so the test stops.
  ASSERT_TRUE(run_on_small_stack(64 * 1024, read_deep, &deep));
  EXPECT_EQ(deep.record_error, "record: courses[0]: \"course\" is missing");
  EXPECT_EQ(deep.catalog_error, "catalog: expected an object, got array");
  EXPECT_EQ(deep.document_error, "document: top level: expected an object, got array");
  EXPECT_TRUE(deep.ignored_members_read);
  // The whole text is 3,000,000 + 1 + 1,000,000 characters, and half of it, rounded down, is
  // 2,000,000. The end is met one past that, at column 2000001, with 666,668 levels open.
  EXPECT_EQ(deep.unclosed_error, "record: not JSON: parse error at line 1, column 2000001: syn");
}

}  // namespace
}  // namespace zavuro::audit
