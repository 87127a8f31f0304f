/*
 * Compares the JSON encoding of whole documents with exact expected text, in compact and pretty
 * style, and then drives a JsonWriter by hand. The documents are built in memory by the sample
 * builders, so no parsing takes part in a result. The document tests mostly go through two small
 * helpers that unwrap the encoder's result. The writer tests instead make a sequence of calls and
 * learn only from finish() whether the sequence was valid.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/internal_fault.hpp"
#include "grammar/parser.hpp"
#include "json/document_json.hpp"
#include "json/json_writer.hpp"
#include "sample_documents.hpp"

namespace zavuro {
namespace {

using testing::core_requirement_file;
using testing::make_class;
using testing::nested_query_file;
using testing::select_query;
using testing::single_requirement_file;

// A failed encoding is recorded with its error and turned into an empty string, so the caller's
// comparison still runs and fails too, rather than reading a value that is not there.
std::string compact(const QORQueryFile& file) {
  auto encoded = encode_json_compact(file);
  // The streamed error() is evaluated only when the check fails, which matters because a result
  // that holds a value has no error to read.
  EXPECT_TRUE(encoded.has_value()) << encoded.error();
  return encoded.value_or("");
}

std::string pretty(const QORQueryFile& file) {
  auto encoded = encode_json_pretty(file);
  EXPECT_TRUE(encoded.has_value()) << encoded.error();
  return encoded.value_or("");
}

TEST(DocumentJson, CompactFormOfCoreRequirement) {
  // The version is spliced in from kVersion, so a new version needs no edit here. Adjacent raw
  // literals join before + applies, and their breaks fall between tokens without adding any
  // character to the expected text.
  EXPECT_EQ(
      compact(core_requirement_file()),
      R"({"version":")" + std::string(zavuro::kVersion) +
          R"(","requirements":[{"query":{"quantity":{"Many":{"from":1,"to":2}},)"
          R"("type":"Select","selector":[{"Class":{"department_id":"MATH","course_number":1200,)"
          R"("lab":false}},{"TagCode":{"tag":"Writing","code":"ECON"}},{"Query":{"quantity":)"
          R"({"Single":1},"type":"Select","selector":[{"Placement":"Advanced"}]}}]},)"
          R"("description":"Core","priority":1}]})");
}

TEST(DocumentJson, PrettyFormOfCoreRequirement) {
  // The line breaks and indents inside the raw literal are part of the expected text. Reindenting
  // these lines to match the code around them would make the test fail.
  const std::string kExpected = R"({
  "version": ")" + std::string(zavuro::kVersion) +
                                R"(",
  "requirements": [
    {
      "query": {
        "quantity": {
          "Many": {
            "from": 1,
            "to": 2
          }
        },
        "type": "Select",
        "selector": [
          {
            "Class": {
              "department_id": "MATH",
              "course_number": 1200,
              "lab": false
            }
          },
          {
            "TagCode": {
              "tag": "Writing",
              "code": "ECON"
            }
          },
          {
            "Query": {
              "quantity": {
                "Single": 1
              },
              "type": "Select",
              "selector": [
                {
                  "Placement": "Advanced"
                }
              ]
            }
          }
        ]
      },
      "description": "Core",
      "priority": 1
    }
  ]
})";
  EXPECT_EQ(pretty(core_requirement_file()), kExpected);
}

TEST(DocumentJson, EmptyDocument) {
  // An empty list is still written as a member, and in pretty style it stays on one line as []
  // instead of opening a block.
  EXPECT_EQ(compact(QORQueryFile{}),
            R"({"version":")" + std::string(zavuro::kVersion) + R"(","requirements":[]})");
  EXPECT_EQ(pretty(QORQueryFile{}), "{\n  \"version\": \"" + std::string(zavuro::kVersion) +
                                        "\",\n  \"requirements\": []\n}");
}

TEST(DocumentJson, EverySelectorVariantAndLimit) {
  // The quantity takes both ends of the 16-bit range, 0 and 65535. Designated initializers have to
  // follow the order in which the fields are declared. Of the three range selectors only the first
  // ends in a lab class, so a lab flag lost or carried over to a neighbour shows in the text.
  QORQuery query{.quantity = Quantity{Many{0, 65535}},
                 .type = QueryType::Limit,
                 .selector = {
                     Selector{make_class("CS&E", 120, true)},
                     Selector{Placement{"P"}},
                     Selector{Tag{"T"}},
                     Selector{TagCode{"T", "C"}},
                     Selector{Dist{"D"}},
                     Selector{DistCode{"D", "C"}},
                     Selector{Range{make_class("A", 1), make_class("B", 2, true)}},
                     Selector{RangeDist{make_class("A", 1), make_class("B", 2), "D"}},
                     Selector{RangeTag{make_class("A", 1), make_class("B", 2), "T"}},
                     Selector{select_query(Quantity{Single{0}}, {Selector{Tag{"N"}}})},
                 }};
  const std::string a = R"({"department_id":"A","course_number":1,"lab":false})";
  const std::string b = R"({"department_id":"B","course_number":2,"lab":false})";
  const std::string b_lab = R"({"department_id":"B","course_number":2,"lab":true})";
  const std::string expected =
      R"({"version":")" + std::string(zavuro::kVersion) +
      R"(","requirements":[{"query":{"quantity":{"Many":{"from":0,"to":65535}},)"
      R"("type":"Limit","selector":[)"
      R"({"Class":{"department_id":"CS&E","course_number":120,"lab":true}},)"
      R"({"Placement":"P"},{"Tag":"T"},{"TagCode":{"tag":"T","code":"C"}},{"Dist":"D"},)"
      R"({"DistCode":{"dist":"D","code":"C"}},)"
      R"({"Range":{"from":)" +
      a + R"(,"to":)" + b_lab + R"(}},{"RangeDist":{"from":)" + a + R"(,"to":)" + b +
      R"(,"dist":"D"}},{"RangeTag":{"from":)" + a + R"(,"to":)" + b +
      R"(,"tag":"T"}},{"Query":{"quantity":{"Single":0},"type":"Select","selector":[{"Tag":"N"}]}}]},)"
      R"("description":"","priority":65535}]})";
  // The empty description must still appear as "" and the priority at 65535 must not wrap or
  // change sign.
  EXPECT_EQ(compact(single_requirement_file(std::move(query), "", 65535)), expected);
}

TEST(DocumentJson, StringEscaping) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case cases[] = {
      {"a\"b\\c\td", R"("a\"b\\c\td")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x01", R"("\u0001")"},
      {"\x1b", R"("\u001b")"},
      {"\x1f", R"("\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"/ ' caf\xc3\xa9 \xf0\x9f\x98\x80", "\"/ ' caf\xc3\xa9 \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) {
    const QORQueryFile file = single_requirement_file(
        select_query(Quantity{Single{1}}, {Selector{Tag{"x"}}}), std::string(c.text));
    const std::string json = compact(file);
    // The search includes the key and the comma before the next member, so a match covers the
    // whole value and not just part of a longer one.
    const std::string member = "\"description\":" + std::string(c.json) + ",";
    EXPECT_NE(json.find(member), std::string::npos) << json;
  }
}

TEST(DocumentJson, NestingUpToTheLimitEncodes) {
  const std::string json = compact(nested_query_file(kMaxNestingDepth));
  std::size_t queries = 0;
  // Each query writes the quoted key "quantity" once, so the number of matches is the nesting
  // depth. Searching on from at + 1 keeps the same match from being found again.
  for (std::size_t at = json.find("\"quantity\""); at != std::string::npos;
       at = json.find("\"quantity\"", at + 1)) {
    ++queries;
  }
  EXPECT_EQ(queries, kMaxNestingDepth);
  // One level past the limit is reported by an exception and not through the returned result, so a
  // caller that checks only the result would not catch it.
  EXPECT_THROW((void)encode_json_pretty(nested_query_file(kMaxNestingDepth + 1)), InternalFault);
}

TEST(JsonWriter, ReportsMisuse) {
  struct Case {
    std::string_view name;
    void (*write)(JsonWriter&);
  };
  // Lambdas without captures convert to plain function pointers, which lets each faulty sequence
  // sit in the table beside its name.
  const Case cases[] = {
      {"key outside object", [](JsonWriter& w) { w.key("k"); }},
      {"value without key",
       [](JsonWriter& w) {
         w.begin_object();
         w.number_value(1);
         w.end_object();
       }},
      {"mismatched end",
       [](JsonWriter& w) {
         w.begin_array();
         w.end_object();
       }},
      {"key without value",
       [](JsonWriter& w) {
         w.begin_object();
         w.key("k");
         w.end_object();
       }},
      {"unclosed", [](JsonWriter& w) { w.begin_array(); }},
      {"two roots",
       [](JsonWriter& w) {
         w.bool_value(true);
         w.bool_value(false);
       }},
      {"nothing written", [](JsonWriter&) {}},
  };
  for (const Case& c : cases) {
    // Every case gets a fresh writer, since finish() consumes it and an error from one case must
    // not reach the next.
    JsonWriter writer(JsonStyle::Compact);
    c.write(writer);
    auto result = std::move(writer).finish();
    EXPECT_FALSE(result.has_value()) << c.name;
    // EXPECT_FALSE does not stop the test, so this check keeps error() from being read on a result
    // that holds a value.
    if (!result.has_value()) {
      EXPECT_FALSE(result.error().empty()) << c.name;
    }
  }
}

// The inner array closes as [] on its own line, while the outer one puts each element on a new
// line, two spaces in.
TEST(JsonWriter, PrettyEmptyAndNestedArrays) {
  JsonWriter writer(JsonStyle::Pretty);
  writer.begin_array();
  writer.begin_array();
  writer.end_array();
  writer.number_value(0);
  writer.end_array();
  auto result = std::move(writer).finish();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, "[\n  [],\n  0\n]");
}

}  // namespace
}  // namespace zavuro
