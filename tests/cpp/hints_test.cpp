#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "grammar/parser.hpp"
#include "hints/hint.hpp"
#include "hints/plain_words.hpp"
#include "parser/pipeline.hpp"
#include "tree/rule.hpp"

namespace zavuro {
namespace {

QORError document_error(std::string_view text) {
  auto document = parse_file(text);
  if (document) {
    ADD_FAILURE() << "parsed: " << text;
    return make_plain_error("parsed");
  }
  return document.error();
}

// Broken documents whose syntax errors between them expect most rules that
// a failure can name.
constexpr std::string_view kBrokenDocuments[] = {
    "SELECT",
    "SELECT 1",
    "SELECT 1 FROM",
    "SELECT 1 FROM CLASS",
    "SELECT 1 FROM CLASS(",
    "SELECT 1 FROM CLASS(MATH",
    "SELECT 1 FROM CLASS(MATH 123",
    "SELECT 1 FROM CLASS(MATH 1234) :",
    "SELECT 1 FROM CLASS(MATH 1234) : \"x\" :",
    "SELECT 1 FROM [",
    "SELECT 1-",
    "$x",
    "$x =",
    "extern",
    "extern $x",
    "@",
    "SELECT 1 FROM CLASS(MATH 1234) : \"x\"; @",
    "SELECT 1 FROM TAG(",
    "$x = [",
};

TEST(PlainWords, EveryRuleHasWordsOfItsOwn) {
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const Rule rule = static_cast<Rule>(i);
    EXPECT_FALSE(plain_words(rule).empty()) << rule_name(rule);
    EXPECT_NE(plain_words(rule), rule_name(rule)) << rule_name(rule);
  }
}

TEST(PlainWords, EveryRuleASyntaxErrorExpectsIsExplained) {
  std::set<Rule> expected;
  for (std::string_view text : kBrokenDocuments) {
    auto parsed = parse(Rule::file, text);
    ASSERT_FALSE(parsed) << text;
    const auto& failure = std::get<ParseFailure>(parsed.error());
    expected.insert(failure.expected.begin(), failure.expected.end());
    const std::optional<std::string> help = expected_help(text, document_error(text));
    ASSERT_TRUE(help) << text;
    EXPECT_EQ(*help, expected_in_plain_words(failure.expected)) << text;
  }
  // The corpus reaches the rules a newcomer meets first.
  for (Rule rule : {Rule::EOI, Rule::quantity, Rule::from, Rule::class_id, Rule::string,
                    Rule::variable, Rule::file}) {
    EXPECT_TRUE(expected.contains(rule)) << rule_name(rule);
  }
}

TEST(PlainWords, OneRuleOrAList) {
  EXPECT_EQ(expected_in_plain_words({Rule::class_id}),
            "expected a four-digit class number such as 1234 (1234L for a lab)");
  EXPECT_EQ(expected_in_plain_words({Rule::EOI, Rule::variable}),
            "expected one of: the end of the file; a variable such as $core");
  EXPECT_EQ(expected_in_plain_words({}), "");
}

TEST(ExpectedHelp, OnlyForSyntaxErrors) {
  for (std::string_view text : {
           "SELECT 1 FROM CLASS(MATH 1234) : \"x\" : $p;",     // undefined variable
           "SELECT 1 FROM CLASS(MATH 1234) : \"x\" : 70000;",  // number too large
           "SELECT 1 FROM CLASS(MAHT 1234) : \"x\";",          // unknown department
       }) {
    EXPECT_EQ(expected_help(text, document_error(text)), std::nullopt) << text;
  }
  // An error that is not the text's own.
  EXPECT_EQ(expected_help("SELECT 1 FROM CLASS(MATH 1234) : \"x\";", document_error("SELECT")),
            std::nullopt);
}

struct HintCase {
  std::string_view text;
  std::string_view message;
  std::size_t line;
  std::size_t column;
};

TEST(HintFor, CommonSlipsPointAtTheSlip) {
  const HintCase cases[] = {
      // A missing ';' before the next statement, before a comment, at the end.
      {"SELECT 1 FROM MATH 1234 : \"x\"\nSELECT 1 FROM MATH 2000 : \"y\";\n",
       "a statement ends with `;`: add one here", 1, 30},
      {"SELECT 1 FROM MATH 1234 : \"x\" : 2 // two\n\nSELECT 1 FROM MATH 2000 : \"y\";",
       "a statement ends with `;`: add one here", 1, 34},
      {"$x = 3\nSELECT $x FROM MATH 1234 : \"x\";", "a statement ends with `;`: add one here", 1,
       7},
      {"SELECT 1 FROM MATH 1234 : \"é\"", "a statement ends with `;`: add one here", 1, 30},
      // The repair is checked from its statement on, behind what came before:
      // extern declarations only, then an assignment.
      {"extern $a;\nextern $b\nSELECT $a FROM $b : \"x\";",
       "a statement ends with `;`: add one here", 2, 10},
      {"extern $a;\n$x = 1;\nSELECT 1 FROM MATH 1234 : \"x\"\nSELECT 2 FROM MATH 1234 : \"y\";",
       "a statement ends with `;`: add one here", 3, 30},
      // A string left open, before or without a ';'.
      {"SELECT 1 FROM MATH 1234 : \"x;\nSELECT 1 FROM MATH 2000 : \"y\";",
       "this string has no closing `\"`: a string ends on the line it starts on", 1, 27},
      {"SELECT 1 FROM TAG(\"lab) : \"x\";\n", "", 0, 0},
      // Class numbers.
      {"SELECT 1 FROM CLASS(MATH 12345) : \"x\";",
       "a class number has exactly four digits, such as MATH 1234; this one has 5", 1, 26},
      {"SELECT 1 FROM [MATH 1234, MATH 123] : \"x\";",
       "a class number has exactly four digits, such as MATH 1234; this one has 3", 1, 32},
      // Keywords.
      {"select 1 FROM MATH 1234 : \"x\";", "keywords are upper case: write `SELECT`", 1, 1},
      {"SELECT 1 FROM MATH 1234 : \"x\";\nLimit 1 FROM MATH 1234 : \"x\";",
       "keywords are upper case: write `LIMIT`", 2, 1},
      {"SELCT 1 FROM MATH 1234 : \"x\";", "`SELCT` is not a keyword; did you mean `SELECT`?", 1, 1},
      {"SELECT 1 FORM MATH 1234 : \"x\";", "`FORM` is not a keyword; did you mean `FROM`?", 1, 10},
      {"SELECT 1 from MATH 1234 : \"x\";", "keywords are upper case: write `FROM`", 1, 10},
      {"EXTERN $n;\nSELECT $n FROM MATH 1234 : \"x\";", "write the keyword `extern` in lower case",
       1, 1},
      // A statement all in small letters, at the start, later, nested; each
      // keyword is named once.
      {"select 1 from CLASS(MATH 1210) : \"x\";",
       "keywords are upper case: write `SELECT` and `FROM`", 1, 1},
      {"SELECT 1 FROM MATH 1234 : \"x\";\n\nselect 1 from MATH 1234 : \"y\";",
       "keywords are upper case: write `SELECT` and `FROM`", 3, 1},
      {"limit 1 from CLASS(MATH 1210) : \"x\";",
       "keywords are upper case: write `LIMIT` and `FROM`", 1, 1},
      {"$a = 1;\nLimit 1 From [select 1 from MATH 1234, MATH 2000] : \"x\";",
       "keywords are upper case: write `LIMIT`, `FROM` and `SELECT`", 2, 1},
      {"SELECT 1 FROM [select 1 from MATH 1234] : \"x\";",
       "keywords are upper case: write `SELECT` and `FROM`", 1, 16},
      {"SELECT 1 FROM [SELECT 1 from MATH 1234] : \"x\";", "keywords are upper case: write `FROM`",
       1, 25},
      // A catalog department code not in capitals.
      {"SELECT 1 FROM CLASS(Math 1210) : \"x\";", "department codes are upper case: write `MATH`",
       1, 21},
      {"SELECT 1 FROM [MATH 1000, RANGE(geol 1000, GEOL 2000)] : \"x\";",
       "department codes are upper case: write `GEOL`", 1, 33},
      {"SELECT 1 FROM [Math 1210, Phys 2000, Math 1220] : \"x\";",
       "department codes are upper case: write `MATH` and `PHYS`", 1, 16},
      // A department code of the wrong length one letter from the catalog's.
      {"SELECT 1 FROM CLASS(GEOLL 1210) : \"x\";",
       "`GEOLL` is not a department; did you mean `GEOL`?", 1, 21},
      {"SELECT 1 FROM [MATH 1234, RANGE(CSCI 1000, CSCIX 2000)] : \"x\";",
       "`CSCIX` is not a department; did you mean `CSCI`?", 1, 44},
      // A byte-order mark.
      {"\xEF\xBB\xBFSELECT 1 FROM MATH 1234 : \"x\";",
       "the file starts with a UTF-8 byte-order mark, which QOR does not accept: `qor fmt` "
       "removes it, or save the file without one",
       1, 1},
      // A number too large, after digits in a comment, a string and a name.
      {"// 99999\n$a99999 = \"99999\";\nSELECT 1 FROM MATH 1234 : \"x\" : 70000;",
       "numbers in QOR go up to 65535", 3, 33},
      {"$n = 123456;", "numbers in QOR go up to 65535", 1, 6},
  };
  for (const HintCase& c : cases) {
    const std::optional<Hint> hint = hint_for(c.text, document_error(c.text));
    if (c.message.empty()) {
      EXPECT_EQ(hint, std::nullopt) << c.text;
      continue;
    }
    ASSERT_TRUE(hint) << c.text;
    EXPECT_EQ(hint->message, c.message) << c.text;
    ASSERT_TRUE(hint->place) << c.text;
    EXPECT_EQ(hint->place->position.line, c.line) << c.text;
    EXPECT_EQ(hint->place->position.column, c.column) << c.text;
  }
}

TEST(HintFor, NoHintWithoutClearEvidence) {
  for (std::string_view text : {
           // An extern declaration after an assignment stays out of place
           // with its ';'.
           "$x = 1;\nextern $b\nSELECT 1 FROM MATH 1234 : \"x\";",
           // A missing ':' is not a missing ';'.
           "SELECT 1 FROM MATH 1234 \"x\";",
           // Two descriptions: no statement starts after the first.
           "SELECT 1 FROM MATH 1234 : \"x\" \"y\";",
           // A nested statement after FROM needs no ';'.
           "SELECT 1 FROM SELECT 2 FROM [MATH 1234 : \"x\";",
           // Other words than keywords at a statement's start.
           "SOLVE 1 FROM MATH 1234 : \"x\";",
           "RANGE 1 FROM MATH 1234 : \"x\";",
           // The quantity of a statement is no class number.
           "SELECT 12 FROM MATH 1234 \"x\";",
           // A keyword already right, with the fault elsewhere.
           "SELECT 1 FROM MATH 1234 : x;",
           // Semantic errors.
           "SELECT 1 FROM CLASS(MATH 1234) : \"x\" : $p;",
           "SELECT 1 FROM CLASS(MAHT 1234) : \"x\";",
           // Keywords in small letters with another fault in the statement.
           "select 1 from MATH 1234 \"x\";",
           "select 1 form MATH 1234 : \"x\";",
           // A code in small letters that is not in the catalog, or with a
           // class number that is not four digits either.
           "SELECT 1 FROM CLASS(Qqq 1210) : \"x\";",
           "SELECT 1 FROM CLASS(Math 121) : \"x\";",
           // A department code of the wrong length with no catalog code near.
           "SELECT 1 FROM CLASS(QQQQQ 1210) : \"x\";",
           "SELECT 1 FROM CLASS(GEOLLL 1210) : \"x\";",
           "SELECT 1 FROM CLASS(MATH 1234) : \"x\";\n;",
       }) {
    const std::optional<Hint> hint = hint_for(text, document_error(text));
    EXPECT_EQ(hint ? hint->message : "", "") << text;
  }
}

TEST(ErrorHelp, IsTheHintAndThePlainWordsFromOneParse) {
  for (std::string_view text : {
           "SELECT 1 FROM MATH 1234 : \"x\"\nSELECT 1 FROM MATH 2000 : \"y\";\n",
           "SELECT 1 FROM MATH 1234 : \"x;\nSELECT 1 FROM MATH 2000 : \"y\";",
           "SELECT 1 FROM CLASS(MATH 12345) : \"x\";",
           "select 1 FROM MATH 1234 : \"x\";",
           "SELECT 1 FROM MATH 1234 \"x\";",
           "SELECT 1 FROM CLASS(MAHT 1234) : \"x\";",
           // Keywords in small letters with another fault in the statement.
           "select 1 from MATH 1234 \"x\";",
           "select 1 form MATH 1234 : \"x\";",
           // A department code of the wrong length with no catalog code near.
           "SELECT 1 FROM CLASS(QQQQQ 1210) : \"x\";",
           "SELECT 1 FROM CLASS(GEOLLL 1210) : \"x\";",
           "$n = 123456;",
           "SELECT",
       }) {
    const QORError error = document_error(text);
    const ErrorHelp help = error_help(text, error);
    const std::optional<Hint> hint = hint_for(text, error);
    EXPECT_EQ(help.expected_help, expected_help(text, error)) << text;
    ASSERT_EQ(help.hint.has_value(), hint.has_value()) << text;
    if (hint) {
      EXPECT_EQ(help.hint->message, hint->message) << text;
      EXPECT_EQ(help.hint->place, hint->place) << text;
    }
  }
}

TEST(TooLargeNumberPlace, OnlyForAnErrorWithoutPlace) {
  const std::string_view text = "SELECT 1 FROM MATH 1234 : \"x\" : 70000;";
  const std::optional<TextPlace> place = too_large_number_place(text, document_error(text));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->offset, text.find("70000"));
  // A located error keeps its own place.
  const std::string_view undefined = "SELECT 70000 FROM MATH 1234 : \"x\" : $p;";
  EXPECT_EQ(too_large_number_place(undefined, document_error(undefined)), std::nullopt);
}

}  // namespace
}  // namespace zavuro
