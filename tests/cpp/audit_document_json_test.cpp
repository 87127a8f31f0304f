/*
 * Checks the JSON form of documents in both directions. Valid documents, parsed or built by hand,
 * are encoded, read back and compared; JSON that breaks a rule of the language must be refused
 * with a message that gives the path to the value. One helper makes the round trip for the first
 * test, another builds deeply nested JSON for the last.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "audit/audit.hpp"
#include "document_generator.hpp"
#include "json/document_json.hpp"
#include "parser/pipeline.hpp"
#include "sample_documents.hpp"

namespace zavuro::audit {
namespace {

// A failed ASSERT here leaves this helper but not the test that called it, so the remaining
// documents are still checked.
void expect_round_trip(const QORQueryFile& document) {
  const std::string json = encode_json_compact(document).value();
  const auto read = document_from_json(json);
  ASSERT_TRUE(read.has_value()) << json << "\n" << read.error().message;
  // Text and value are both compared: either one alone could miss a member that the encoder or the
  // equality operator leaves out.
  EXPECT_EQ(encode_json_compact(*read).value(), json);
  EXPECT_TRUE(*read == document) << json;
  // The pretty form is the same value.
  const auto pretty = document_from_json(encode_json_pretty(document).value());
  ASSERT_TRUE(pretty.has_value());
  EXPECT_TRUE(*pretty == document);
}

TEST(AuditDocumentJson, EveryDocumentComesBackFromItsJson) {
  expect_round_trip(testing::core_requirement_file());
  expect_round_trip(testing::nested_query_file(256));
  // A document without requirements has to survive as well.
  expect_round_trip(QORQueryFile{});
  std::size_t built = 0;
  for (std::uint32_t seed = 0; seed < 3; ++seed) {
    // One generator serves all 400 rounds and moves on with each call; three seeds give 1200
    // attempts.
    testing::DocumentGenerator generator(seed, {.breadth = 4, .depth = 3, .comments = true});
    for (int round = 0; round < 400; ++round) {
      const auto document = parse_file(generator.document());
      // Some generated texts are not valid documents and are passed over; `built` makes sure that
      // enough were not.
      if (document) {
        ++built;
        expect_round_trip(*document);
      }
    }
  }
  EXPECT_GT(built, 100u);
  // Puts edge values into one document: a range running downwards, empty strings, doubled quotes,
  // a tab, a letter outside ASCII, and priorities 0 and 65535.
  const auto every_kind = parse_file(
      "LIMIT 2-3 FROM [PLACEMENT(\"Calculus \"\"BC\"\"\"), TAG(\"\"), TAG_DEPT(\"W\", \"ECON\"),"
      " DIST(\"caf\u00e9\"), DIST_DEPT(\"Capstone\", \"PHYS\"), RANGE(MATH 4999, MATH 3000),"
      " RANGE_DIST(HIST 2000, HIST 2999, \"Global\"), RANGE_TAG(C&I 1000L, C&I 2000, \"\t\"),"
      " SELECT 0-1 FROM ART 0100L] : \"Cap\" : 0;\nSELECT 65535 FROM MATH 1210 : \"\" : 65535;");
  ASSERT_TRUE(every_kind.has_value());
  expect_round_trip(*every_kind);
}

TEST(AuditDocumentJson, DocumentsNoParserBuildsAreRefusedNamingTheValue) {
  // Both prefixes stop in the middle of an object, so each case has to close what they open:
  // `head` leaves the requirement open, `class_query` also the query, its selector list and the
  // class.
  const std::string head = R"({"version":"0.1.12","requirements":[{"query":)";
  const std::string class_query =
      R"({"quantity":{"Single":1},"type":"Select","selector":[{"Class":)";
  struct Case {
    std::string json;
    std::string_view message;
  };
  // Each entry breaks one rule, so its message is the one to expect. Indexes in the paths count
  // from 0. In the raw strings `\n` stays a JSON escape and becomes a line feed only when read. A
  // priority of `1.0` is refused although its value is whole.
  const Case cases[] = {
      {"[]", "document: top level: expected an object, got array"},
      {"{\"version\":\"1\"}", "document: top level: \"requirements\" is missing"},
      {R"({"version":"1","requirements":[],"x":1})", "document: top level: unknown member \"x\""},
      {head + R"({"quantity":{"Single":0},"type":"Select","selector":[{"Tag":"W"}]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.quantity.Single: 0 is not between 1 and 65535"},
      {head + R"({"quantity":{"Many":{"from":0,"to":2}},"type":"Select","selector":[{"Tag":"W"}]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.quantity.Many.from: 0 is not between 1 and 65535"},
      {head + R"({"quantity":{"Many":{"from":3,"to":2}},"type":"Select","selector":[{"Tag":"W"}]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.quantity.Many: \"from\" is above \"to\""},
      {head + R"({"quantity":{"Single":1},"type":"Limit","selector":[]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.selector: expected an array of one or more selectors"},
      {head + class_query +
           R"({"department_id":"MATH","course_number":10000,"lab":false}}]},)"
           R"("description":"","priority":1}]})",
       "document: requirements[0].query.selector[0].Class.course_number: 10000 is not between 0 "
       "and 9999"},
      {head + class_query +
           R"({"department_id":"ZZZZ","course_number":1,"lab":false}}]},)"
           R"("description":"","priority":1}]})",
       "document: requirements[0].query.selector[0].Class.department_id: \"ZZZZ\" is not a "
       "department of the catalog"},
      {head + R"({"quantity":{"Single":1},"type":"Select","selector":[{"Query":)"
              R"({"quantity":{"Single":1},"type":"Limit","selector":[{"Tag":"W"}]}}]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.selector[0].Query.type: a nested query is always "
       "\"Select\""},
      {head + R"({"quantity":{"Single":1},"type":"Select","selector":[{"Course":"W"}]},)"
              R"("description":"","priority":1}]})",
       "document: requirements[0].query.selector[0]: unknown kind of selector \"Course\""},
      {head + R"({"quantity":{"Single":1},"type":"Select","selector":[{"Tag":"W"}]},)"
              R"("description":"a\nb","priority":1}]})",
       "document: requirements[0].description: a string of the language holds no line break"},
      {head + R"({"quantity":{"Single":1},"type":"Select","selector":[{"Tag":"W"}]},)"
              R"("description":"","priority":1.0}]})",
       "document: requirements[0].priority: expected a whole number, got number"},
  };
  for (const Case& c : cases) {
    const auto read = document_from_json(c.json);
    ASSERT_FALSE(read.has_value()) << c.json;
    EXPECT_EQ(read.error().message, c.message) << c.json;
  }
}

// The JSON of one requirement whose query nests `depth` queries in total.
std::string nested_query_json(std::size_t depth) {
  // This innermost query counts as the first level, so the loop wraps it `depth - 1` times: a
  // depth of 3 gives two wrappers. Zero gives the same text as 1.
  std::string query = R"({"quantity":{"Single":1},"type":"Select","selector":[{"Tag":"x"}]})";
  for (std::size_t level = 1; level < depth; ++level) {
    query = R"({"quantity":{"Single":1},"type":"Select","selector":[{"Query":)" + query + "}]}";
  }
  return R"({"version":"0.1.12","requirements":[{"query":)" + query +
         R"(,"description":"deep","priority":1}]})";
}

TEST(AuditDocumentJson, NestingPastTheBuildersLimitIsRefused) {
  // 256 and 257 lie on either side of the limit, so a shift by one in either direction fails the
  // test.
  EXPECT_TRUE(document_from_json(nested_query_json(256)).has_value());
  const auto read = document_from_json(nested_query_json(257));
  ASSERT_FALSE(read.has_value());
  // Compares just the end, because the message begins with the path to the refused query.
  EXPECT_TRUE(read.error().message.ends_with(": queries nest more than 256 deep"))
      << read.error().message;
}

}  // namespace
}  // namespace zavuro::audit
