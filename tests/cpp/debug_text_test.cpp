/*
 * Pins the exact debug text of parse results and variable values, down to spacing, field order and
 * escapes. Whole documents come from the shared sample builders, while single values are wrapped
 * in a VarValue and printed directly. Structs print as a name with braces, and variant
 * alternatives wrap their payload in parentheses. The later tests cover string quoting, by sample
 * and over nearly all of ASCII, and the depth at which printing gives up with an internal fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/internal_fault.hpp"
#include "base/unicode_tables.hpp"
#include "debug_text/debug_text.hpp"
#include "grammar/parser.hpp"
#include "sample_documents.hpp"

namespace vazazade {
namespace {

using zavuro::testing::core_requirement_file;
using zavuro::testing::make_class;
using zavuro::testing::nested_query_file;
using zavuro::testing::select_query;
using zavuro::testing::single_requirement_file;

using zavuro::is_grapheme_extend;
using zavuro::is_printable;
using zavuro::ParseResult;
using zavuro::Quantity;
using zavuro::Selector;
using zavuro::VarValue;

// The version is spliced in from kVersion, so a new version does not break the expected text. The
// sample mixes both quantity forms and nests one query inside the selector of another.
TEST(DebugText, CoreRequirementDocument) {
  EXPECT_EQ(
      debug_text(ParseResult{core_requirement_file()}),
      "ParseResult { parsed_qor_file: QORQueryFile { version: \"" + std::string(zavuro::kVersion) +
          "\", requirements: "
          "[QORRequirement { query: QORQuery { quantity: Many { from: 1, to: 2 }, type: Select, "
          "selector: [Class(Class { department_id: \"MATH\", course_number: 1200, lab: false }), "
          "TagCode { tag: \"Writing\", code: \"ECON\" }, Query(QORQuery { quantity: Single(1), "
          "type: Select, selector: [Placement(\"Advanced\")] })] }, description: \"Core\", "
          "priority: 1 }] } }");
}

// A default ParseResult still carries the current version, and an empty list prints as [].
TEST(DebugText, EmptyDocument) {
  EXPECT_EQ(debug_text(ParseResult{}), "ParseResult { parsed_qor_file: QORQueryFile { version: \"" +
                                           std::string(zavuro::kVersion) +
                                           "\", requirements: [] "
                                           "} }");
}

// Uses 65535, the largest 16-bit value, as priority, and an empty description, which must print as
// a pair of quotes and not be dropped.
TEST(DebugText, LimitQueryAndPriority) {
  zavuro::QORQuery query = select_query(Quantity{zavuro::Single{3}}, {Selector{zavuro::Tag{"T"}}});
  // select_query makes a Select query, so the type is changed afterwards.
  query.type = zavuro::QueryType::Limit;
  EXPECT_EQ(debug_text(ParseResult{single_requirement_file(std::move(query), "", 65535)}),
            "ParseResult { parsed_qor_file: QORQueryFile { version: \"" +
                std::string(zavuro::kVersion) +
                "\", requirements: "
                "[QORRequirement { query: QORQuery { quantity: Single(3), type: Limit, selector: "
                "[Tag(\"T\")] }, description: \"\", priority: 65535 }] } }");
}

TEST(DebugText, EveryVarValueVariant) {
  const std::string math = "Class { department_id: \"MATH\", course_number: 1200, lab: false }";
  const std::string cs_lab = "Class { department_id: \"CS&E\", course_number: 50, lab: true }";
  struct Case {
    VarValue value;
    std::string expected;
  };
  // The outer word names the VarValue alternative and the inner one the value, as in
  // "Quantity(Single(4))". A lone selector therefore prints with a "Selector(...)" wrapper, but
  // the elements of a selector list print without it.
  const Case cases[] = {
      {VarValue{std::vector<Selector>{Selector{make_class("MATH", 1200)},
                                      Selector{make_class("CS&E", 50, true)}}},
       "SelectorList([Class(" + math + "), Class(" + cs_lab + ")])"},
      {VarValue{Selector{zavuro::Dist{"Humanities"}}}, "Selector(Dist(\"Humanities\"))"},
      {VarValue{Quantity{zavuro::Single{4}}}, "Quantity(Single(4))"},
      {VarValue{Quantity{zavuro::Many{2, 5}}}, "Quantity(Many { from: 2, to: 5 })"},
      {VarValue{std::string{"say \"hi\""}}, "String(\"say \\\"hi\\\"\")"},
      {VarValue{make_class("CS&E", 50, true)}, "Class(" + cs_lab + ")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debug_text(c.value), c.expected);
  }
}

TEST(DebugText, EverySelectorVariant) {
  // The two classes have different departments and numbers, so swapped range ends would show in
  // the text. The one-letter strings below do the same for tag, dist and code.
  const auto a = make_class("ART", 1);
  const auto b = make_class("BIO", 2);
  const std::string a_text = "Class { department_id: \"ART\", course_number: 1, lab: false }";
  const std::string b_text = "Class { department_id: \"BIO\", course_number: 2, lab: false }";
  const VarValue value{std::vector<Selector>{
      Selector{zavuro::Placement{"P"}},
      Selector{zavuro::Tag{"T"}},
      Selector{zavuro::TagCode{"T", "C"}},
      Selector{zavuro::Dist{"D"}},
      Selector{zavuro::DistCode{"D", "C"}},
      Selector{zavuro::Range{a, b}},
      Selector{zavuro::RangeDist{a, b, "D"}},
      Selector{zavuro::RangeTag{a, b, "T"}},
      Selector{select_query(Quantity{zavuro::Many{1, 1}}, {Selector{zavuro::Tag{"N"}}})},
  }};
  EXPECT_EQ(debug_text(value),
            "SelectorList([Placement(\"P\"), Tag(\"T\"), TagCode { tag: \"T\", code: \"C\" }, "
            "Dist(\"D\"), DistCode { dist: \"D\", code: \"C\" }, Range { from: " +
                a_text + ", to: " + b_text + " }, RangeDist { from: " + a_text + ", to: " + b_text +
                ", dist: \"D\" }, RangeTag { from: " + a_text + ", to: " + b_text +
                ", tag: \"T\" }, Query(QORQuery { quantity: Many { from: 1, to: 1 }, type: "
                "Select, selector: [Tag(\"N\")] })])");
}

TEST(DebugText, TextEscaping) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view shown;  // between the quotes
  };
  const Case cases[] = {
      {"quote and tab", "a\"b\tc", R"(a\"b\tc)"},
      {"backslash, CR, LF", "\\\r\n", R"(\\\r\n)"},
      {"NUL", std::string_view("\0", 1), R"(\0)"},
      {"single quote and space", "it's ok", "it's ok"},
      {"accented letter", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"BEL", "\x07", R"(\u{7})"},
      {"U+0001", "\x01", R"(\u{1})"},
      {"DEL", "\x7f", R"(\u{7f})"},
      {"no-break space", "\xc2\xa0", R"(\u{a0})"},
      {"ideographic space", "\xe3\x80\x80", R"(\u{3000})"},
      {"combining acute", "e\xcc\x81", R"(e\u{301})"},
      {"spacing mark (not extending)", "\xe0\xa4\x83", "\xe0\xa4\x83"},
      {"zero width space (Cf)", "\xe2\x80\x8b", R"(\u{200b})"},
      {"zero width joiner", "\xe2\x80\x8d", R"(\u{200d})"},
      {"line separator", "\xe2\x80\xa8", R"(\u{2028})"},
      {"paragraph separator", "\xe2\x80\xa9", R"(\u{2029})"},
      {"unassigned U+0378", "\xcd\xb8", R"(\u{378})"},
      {"private use", "\xee\x80\x80", R"(\u{e000})"},
      {"last code point", "\xf4\x8f\xbf\xbf", R"(\u{10ffff})"},
      {"ideograph inside a listed range", "\xe4\xb8\x80\xe9\xbf\xbf", "\xe4\xb8\x80\xe9\xbf\xbf"},
      {"emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"invalid byte",
       "a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"encoded surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    const std::string expected = "String(\"" + std::string(c.shown) + "\")";
    EXPECT_EQ(debug_text(VarValue{std::string(c.text)}), expected) << c.name;
  }
}

// Quoting copies runs of printable ASCII without consulting the tables; the
// tables must agree that each such byte is shown as itself.
TEST(DebugText, PrintableAsciiIsShownAsItself) {
  for (char32_t code_point = 0x20; code_point < 0x7F; ++code_point) {
    EXPECT_TRUE(is_printable(code_point) && !is_grapheme_extend(code_point))
        << static_cast<unsigned>(code_point);
  }
  const std::string all_ascii = [] {
    std::string text;
    // Stopping before 0x7F also keeps the counter within a signed char.
    for (char byte = 0; byte < 0x7F; ++byte) {
      text.push_back(byte);
    }
    return text;
  }();
  std::string shown;
  for (char byte = 0; byte < 0x7F; ++byte) {
    // The short escapes must be tested before the general control branch, since NUL, tab, LF and
    // CR are all below 0x20.
    if (byte == '\0') {
      shown += R"(\0)";
    } else if (byte == '\t') {
      shown += R"(\t)";
    } else if (byte == '\n') {
      shown += R"(\n)";
    } else if (byte == '\r') {
      shown += R"(\r)";
    } else if (byte == '"' || byte == '\\') {
      shown += '\\';
      shown += byte;
    } else if (byte < 0x20) {
      shown += "\\u{" + std::string(byte < 0x10 ? "" : "1") + "0123456789abcdef"[byte & 0xF] + "}";
    } else {
      shown += byte;
    }
  }
  EXPECT_EQ(debug_text(VarValue{all_ascii}), "String(\"" + shown + "\")");
}

// Printing works at exactly kMaxNestingDepth queries and throws at one more. Counting the queries
// proves that the text at the limit is complete and not cut short.
TEST(DebugText, NestingLimit) {
  const std::string text = debug_text(ParseResult{nested_query_file(zavuro::kMaxNestingDepth)});
  std::size_t queries = 0;
  // The blank before the brace keeps "QORQueryFile {" out of the count. Each search starts one
  // past the last match, so no query is counted twice.
  for (std::size_t at = text.find("QORQuery {"); at != std::string::npos;
       at = text.find("QORQuery {", at + 1)) {
    ++queries;
  }
  EXPECT_EQ(queries, zavuro::kMaxNestingDepth);
  EXPECT_THROW((void)debug_text(ParseResult{nested_query_file(zavuro::kMaxNestingDepth + 1)}),
               zavuro::InternalFault);
}

}  // namespace
}  // namespace vazazade
