/*
 * Checks the editor features by calling their handlers directly, with no server in between. A
 * Document pairs a text with its positions in one encoding; a test names a place by a piece of
 * that text, at turns it into a position, and call wraps it in a request for one handler. ok and
 * ok_at unwrap answers that should succeed, while tests of refusals use call and read the error.
 * Hand-written texts are compared with exact JSON; generated and damaged ones are checked for
 * rules that must hold on any text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "document_generator.hpp"
#include "feature_request.hpp"
#include "features/feature_handlers.hpp"
#include "features/language_features.hpp"
#include "features/position_table.hpp"
#include "text_positions.hpp"

namespace qor_lsp {
namespace {

using nlohmann::json;

constexpr std::string_view kUri = "file:///work/major.qor";

// A document under test: its text and positions in one encoding.
struct Document {
  // text must stay declared before positions: members are built in declaration order, and
  // positions is made from the member text, since source has been moved from by then.
  explicit Document(std::string source, PositionEncoding encoding = PositionEncoding::Utf16)
      : text(std::move(source)), positions(text, encoding) {}

  // The position `into` bytes into the `nth` (from 0) occurrence of `needle`.
  json at(std::string_view needle, int nth = 0, std::size_t into = 1) const {
    std::size_t found = text.find(needle);
    for (int i = 0; i < nth; ++i) {
      found = text.find(needle, found + 1);
    }
    EXPECT_NE(found, std::string::npos) << needle;
    return positions.position(found + into);
  }

  FeatureResult call(FeatureHandler handler, json params) const {
    // params is this call's own copy, so a caller can send the same object to several handlers.
    params["textDocument"] = {{"uri", kUri}};
    const FeatureRequest request{kUri, text, positions, params};
    return handler(request);
  }

  json ok(FeatureHandler handler, json params) const {
    FeatureResult result = call(handler, std::move(params));
    // EXPECT does not stop the test: a refusal is recorded and the caller goes on with null. Null
    // without a recorded failure means that the handler had nothing to give, which tests compare
    // with json().
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return result ? result->value() : json();
  }

  json ok_at(FeatureHandler handler, std::string_view needle, int nth = 0) const {
    return ok(handler, {{"position", at(needle, nth)}});
  }

  std::string text;
  TextPositions positions;
};

// Lines and columns count from 0 and the end is exclusive: range(2, 6, 8) is the "$x" within "$x =
// [$x, $e];". The ints here may meet unsigned numbers in an answer, as nlohmann compares numbers
// by value.
json range(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

const std::string kVariables =
    "extern $e;\n"                                // 0
    "$x = 1;\n"                                   // 1
    "$x = [$x, $e];\n"                            // 2
    "SELECT $x FROM TAG(\"a\") : \"d\" : $y;\n";  // 3

TEST(LspDefinition, LeadsFromAUseToTheLastBindingAboveIt) {
  const Document document(kVariables);
  const json line1 = {{"uri", kUri}, {"range", range(1, 0, 2)}};
  const json line2 = {{"uri", kUri}, {"range", range(2, 0, 2)}};
  EXPECT_EQ(document.ok_at(definition, "$x", 2), line1);  // inside its own rebinding
  EXPECT_EQ(document.ok_at(definition, "$x", 3), line2);
  EXPECT_EQ(document.ok_at(definition, "$x", 1), line2);  // a binding leads to itself
  // The parentheses around the json value are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(document.ok_at(definition, "$e", 1), (json{{"uri", kUri}, {"range", range(0, 7, 9)}}));
  // Right after the name, before a comma, still the variable.
  EXPECT_EQ(document.ok(definition, {{"position", document.at("$x, ", 0, 2)}}), line1);
  // A variable without a binding and a word that is no variable both give null, which is still a
  // success. Only a position of the wrong shape is refused.
  EXPECT_EQ(document.ok_at(definition, "$y"), json());
  EXPECT_EQ(document.ok_at(definition, "TAG"), json());
  FeatureResult bad = document.call(definition, {{"position", "here"}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().code, error_codes::kInvalidParams);
}

TEST(LspReferences, ListsEveryOccurrenceOfTheName) {
  const Document document(kVariables);
  auto lines_of = [&](bool include) {
    json found = document.ok(references, {{"position", document.at("$x", 3)},
                                          {"context", {{"includeDeclaration", include}}}});
    std::vector<json> ranges;
    for (const json& location : found) {
      EXPECT_EQ(location["uri"], kUri);
      ranges.push_back(location["range"]);
    }
    return ranges;
  };
  EXPECT_EQ(lines_of(true),
            (std::vector<json>{range(1, 0, 2), range(2, 0, 2), range(2, 6, 8), range(3, 7, 9)}));
  EXPECT_EQ(lines_of(false), (std::vector<json>{range(2, 6, 8), range(3, 7, 9)}));
  EXPECT_EQ(document.ok_at(references, "TAG"), json());
}

TEST(LspRename, RenamesEveryBindingAndUse) {
  const Document document(kVariables);
  const json expected = {{"changes",
                          {{std::string(kUri),
                            {{{"range", range(1, 0, 2)}, {"newText", "$total"}},
                             {{"range", range(2, 0, 2)}, {"newText", "$total"}},
                             {{"range", range(2, 6, 8)}, {"newText", "$total"}},
                             {{"range", range(3, 7, 9)}, {"newText", "$total"}}}}}}};
  // With or without the "$".
  EXPECT_EQ(document.ok(rename, {{"position", document.at("$x", 3)}, {"newName", "$total"}}),
            expected);
  EXPECT_EQ(document.ok(rename, {{"position", document.at("$x")}, {"newName", "total"}}), expected);

  EXPECT_EQ(document.ok_at(prepare_rename, "$e", 1),
            (json{{"range", range(2, 10, 12)}, {"placeholder", "$e"}}));
  EXPECT_EQ(document.ok_at(prepare_rename, "SELECT"), json());
}

TEST(LspRename, RefusesABadNameAndAClash) {
  const Document document(kVariables);
  struct Case {
    std::string_view new_name;
    int code;
  };
  // Two kinds of refusal are told apart. A name that could not be a variable in any document is an
  // invalid parameter; a well-formed name that this document already uses is a failed request.
  // Since the "$" may be left out, "$e" and "e" must clash alike.
  for (const Case& c :
       {Case{"1x", error_codes::kInvalidParams}, Case{"$", error_codes::kInvalidParams},
        Case{"", error_codes::kInvalidParams}, Case{"$a-b", error_codes::kInvalidParams},
        Case{"$$a", error_codes::kInvalidParams}, Case{"caf\xC3\xA9", error_codes::kInvalidParams},
        Case{"$e", error_codes::kRequestFailed}, Case{"e", error_codes::kRequestFailed},
        // Used, if bound nowhere: renaming into it would join the two.
        Case{"$y", error_codes::kRequestFailed}}) {
    FeatureResult result =
        document.call(rename, {{"position", document.at("$x")}, {"newName", c.new_name}});
    ASSERT_FALSE(result.has_value()) << c.new_name;
    EXPECT_EQ(result.error().code, c.code) << c.new_name;
    EXPECT_FALSE(result.error().message.empty());
  }
  FeatureResult clash = document.call(rename, {{"position", document.at("$x")}, {"newName", "e"}});
  EXPECT_EQ(clash.error().message, "`$e` is already a variable of this document (line 1)");
  FeatureResult nowhere =
      document.call(rename, {{"position", document.at("TAG")}, {"newName", "$z"}});
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error().code, error_codes::kRequestFailed);
}

// Columns count UTF-16 units by default and bytes when the session chose
// UTF-8; non-ASCII text in strings and comments comes before the names.
TEST(LspPositions, CountColumnsInTheSessionsEncoding) {
  const std::string text = "$s = \"\xF0\x9F\x98\x80\xC3\xA9\"; $t = $s; // \xC3\xA9\n$u = $s;";
  for (auto [encoding, column] :
       {std::pair{PositionEncoding::Utf16, 17}, std::pair{PositionEncoding::Utf8, 20}}) {
    const Document document(text, encoding);
    json found = document.ok(references, {{"position", document.at("$s", 2)},
                                          {"context", {{"includeDeclaration", false}}}});
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0]["range"], range(0, column, column + 2));
    EXPECT_EQ(found[1]["range"], range(1, 5, 7));
    // A request position counted the same way finds the variable.
    json position = {{"line", 0U}, {"character", static_cast<unsigned>(column + 1)}};
    // The column is one past the "$" of the use. Its unsigned type is the one nlohmann gives to a
    // non-negative number it parses, as in a real request.
    EXPECT_EQ(document.ok(definition, {{"position", position}})["range"], range(0, 0, 2));
  }
}

TEST(LspPositions, TheTableAgreesWithTextPositionsEverywhere) {
  // Characters of one to four bytes, the three kinds of line end and a byte that is not UTF-8. The
  // literal is split before the "e" because a hex escape swallows every hex digit after it, and
  // "\xFFe" would be one escape.
  const std::string text =
      "a\xC3\xA9\xF0\x9F\x98\x80 b\r\nc\rd\n\xE2\x82\xAC\xFF"
      "e\n";
  for (PositionEncoding encoding : {PositionEncoding::Utf16, PositionEncoding::Utf8}) {
    TextPositions positions(text, encoding);
    std::vector<std::size_t> offsets;
    // Takes in offsets inside a character and one past the end. The text has 21 bytes, so the list
    // runs from 22 down to 0 and the table must cope with unsorted input.
    for (std::size_t offset = 0; offset <= text.size() + 1; ++offset) {
      offsets.push_back(text.size() + 1 - offset);  // out of order on purpose
    }
    PositionTable table(positions, offsets);
    for (std::size_t offset : offsets) {
      EXPECT_EQ(table.position(offset), positions.position(offset)) << offset;
    }
  }
}

std::string hover_text(const Document& document, std::string_view needle, int nth = 0) {
  json result = document.ok_at(hover, needle, nth);
  // Turned into a word so that one string comparison covers both an explanation and its absence.
  if (result.is_null()) {
    return "null";
  }
  EXPECT_EQ(result["contents"]["kind"], "markdown");
  return result["contents"]["value"].get<std::string>();
}

TEST(LspHover, ExplainsWhatStandsUnderTheCursor) {
  const Document document(
      "extern $e;\n"
      "$calc = [CLASS(MATH 1210), CLASS(MTH 1220)];\n"
      "$title = \"Calculus\";\n"
      "SELECT 2 FROM $calc : \"The \"\"core\"\"\" : 3;\n"
      "LIMIT 1-2 FROM range_tag(MATH 3000, MATH 4999, \"Proof\") : $title;\n"
      "SELECT 1 FROM RANGETAG(MATH 3000) : \"x\";\n");
  EXPECT_EQ(hover_text(document, "$calc", 1),
            "```qor\n$calc = [CLASS(MATH 1210), CLASS(MTH 1220)];\n```\n\nBound on line 2.");
  EXPECT_EQ(hover_text(document, "$e"),
            "```qor\nextern $e;\n```\n\nA value given by the caller, declared on line 1.");
  EXPECT_EQ(hover_text(document, "CLASS"),
            "```qor\nCLASS(course)\n```\n\nTakes a course; chooses that course.");
  // A function name written in lower case is recognised and shown in upper case.
  EXPECT_EQ(hover_text(document, "range_tag"),
            "```qor\nRANGE_TAG(course, course, \"tag\")\n```\n\nTakes two courses, a string; "
            "chooses courses of the range with a tag.");
  EXPECT_EQ(hover_text(document, "MATH"), "**MATH**: a department of Zorv's course catalog.");
  EXPECT_EQ(hover_text(document, "MTH"),
            "**MTH**: not a department of Zorv's course catalog. Did you mean MATH?");
  // A doubled quote in the source is one quote in the value, so the description is The "core",
  // shown here with a quote added at each end. The keyword and the description string lead to the
  // same text.
  const std::string first =
      "**Requirement** (SELECT)\n\n- quantity: `2`\n- description: \"The \"core\"\"\n- priority: 3";
  EXPECT_EQ(hover_text(document, "SELECT"), first);
  EXPECT_EQ(hover_text(document, "\"The"), first);
  // A description given through a variable shows both the name and the string bound to it; a
  // priority left out is shown as 1.
  EXPECT_EQ(hover_text(document, "LIMIT"),
            "**Requirement** (LIMIT)\n\n- quantity: `1-2`\n- description: `$title` "
            "(\"Calculus\")\n- priority: 1 (the default)");
  EXPECT_EQ(hover_text(document, "FROM"), "`FROM`: the selector the courses come from follows.");
  EXPECT_EQ(hover_text(document, "RANGETAG"),
            "**RANGETAG**: not one of the nine functions. Did you mean RANGE_TAG?");
  EXPECT_EQ(hover_text(document, ";"), "null");
  json on_variable = document.ok_at(hover, "$calc", 1);
  EXPECT_EQ(on_variable["range"], range(3, 14, 19));
}

// Collecting into a set leaves the order of the items and repeated labels unchecked.
std::set<std::string> labels(const json& completion) {
  std::set<std::string> found;
  for (const json& item : completion["items"]) {
    found.insert(item["label"].get<std::string>());
  }
  return found;
}

json completion_at(const Document& document, std::string_view needle, std::size_t into) {
  return document.ok(completion, {{"position", document.at(needle, 0, into)}});
}

TEST(LspCompletion, OffersWhatFitsTheCursor) {
  const Document document(
      "$core = [TAG(\"W\")];\n"
      "SELECT 1 FROM CLASS( : \"a\";\n"
      "SELECT 1 FROM TAG( : \"b\";\n"
      "SELECT 1 FROM RANGE_TAG(MATH 1000, MATH 2000, ) : \"c\";\n"
      "SELECT 1 FROM  : \"d\"; // note\n"
      "SELECT 1  : \"e\";\n"
      "$late = 2;\n"
      "\n");
  // Six bytes into "CLASS(" is right after the parenthesis, where a course is due: departments and
  // variables bound above the cursor fit, functions do not.
  auto in_class = labels(completion_at(document, "CLASS(", 6));
  EXPECT_TRUE(in_class.contains("MATH"));
  EXPECT_TRUE(in_class.contains("$core"));
  EXPECT_FALSE(in_class.contains("$late"));  // bound below the cursor
  EXPECT_FALSE(in_class.contains("TAG"));

  // The argument's place decides, not just the function around it. RANGE_TAG takes two courses and
  // then a string, so MATH is offered right after its parenthesis but not after "2000, ".
  auto in_string_argument = labels(completion_at(document, "TAG( :", 4));
  EXPECT_FALSE(in_string_argument.contains("MATH"));
  EXPECT_TRUE(in_string_argument.contains("$core"));
  EXPECT_FALSE(labels(completion_at(document, "2000, )", 6)).contains("MATH"));
  EXPECT_TRUE(labels(completion_at(document, "TAG(MATH", 4)).contains("MATH"));

  // The cursor stands between the two spaces after FROM. A nested SELECT is offered there, LIMIT
  // is not.
  auto selector = labels(completion_at(document, "FROM  :", 5));
  for (std::string_view expected :
       {"CLASS", "RANGE_DIST", "PLACEMENT", "SELECT", "CHEM", "$core"}) {
    EXPECT_TRUE(selector.contains(std::string(expected))) << expected;
  }
  EXPECT_FALSE(selector.contains("LIMIT"));
  EXPECT_EQ(labels(completion_at(document, "SELECT 1  :", 9)), (std::set<std::string>{"FROM"}));

  // On the empty last line a new item may start. $late is offered now because its binding lies
  // above this cursor.
  auto item_start = labels(completion_at(document, "\n\n", 1));
  EXPECT_EQ(item_start, (std::set<std::string>{"SELECT", "LIMIT", "extern", "$core", "$late"}));
  EXPECT_TRUE(completion_at(document, "\"W\"", 1)["items"].empty());
  EXPECT_TRUE(completion_at(document, "// note", 3)["items"].empty());

  // A function's item tells its arguments.
  const json in_selector = completion_at(document, "FROM  :", 5);
  // Without this flag the loop would pass when no RANGE item is offered at all.
  bool range_seen = false;
  for (const json& item : in_selector["items"]) {
    if (item["label"] == "RANGE") {
      EXPECT_EQ(item["detail"], "RANGE(course, course)");
      EXPECT_EQ(item["kind"], 3);
      range_seen = true;
    }
  }
  EXPECT_TRUE(range_seen);
}

TEST(LspCompletion, GoesOnWithAnItemLeftOpenAtTheEnd) {
  const Document document("$core = 1;\nSELECT 1 FROM CLASS(");
  // The offset equal to the text's size is the cursor after the last byte. The parenthesis left
  // open there still decides, so a course is offered and not the start of a new item.
  auto at_end = labels(
      document.ok(completion, {{"position", document.positions.position(document.text.size())}}));
  EXPECT_TRUE(at_end.contains("MATH"));
  EXPECT_FALSE(at_end.contains("SELECT"));
}

TEST(LspCompletion, ReplacesTheWordBeingTyped) {
  const Document document("$calculus = 1;\nSELECT $ca");
  json result = document.ok(completion, {{"position", document.at("$ca", 1, 3)}});
  ASSERT_EQ(labels(result), (std::set<std::string>{"$calculus"}));
  EXPECT_EQ(result["items"][0]["textEdit"],
            (json{{"range", range(1, 7, 10)}, {"newText", "$calculus"}}));
}

TEST(LspDocumentSymbols, NameRequirementsAndVariables) {
  const Document document(
      "extern $e;\n"
      "$core = [TAG(\"W\")];\n"
      "SELECT 2 FROM $core : \"Core \"\"A\"\"\" : 2;\n"
      "SELECT 1 FROM CLASS(MATH 1210\n"  // broken: no ")", no description
      "  ;\n"
      "LIMIT 1 FROM $core : \"\";\n");
  json symbols = document.ok(document_symbols, json::object());
  std::vector<std::tuple<std::string, int, std::string, json, json>> found;
  for (const json& symbol : symbols) {
    found.emplace_back(symbol["name"], symbol["kind"], symbol["detail"], symbol["range"],
                       symbol["selectionRange"]);
    EXPECT_TRUE(symbol["children"].is_array());
  }
  // The broken item runs on to its ";" at column 2 of the next line, which the one-line range()
  // cannot express.
  const json multi_line = {{"start", {{"line", 3}, {"character", 0}}},
                           {"end", {{"line", 4}, {"character", 3}}}};
  // The first range covers the item with its ";", the second what to select. A requirement is
  // named by its description, with doubled quotes made single, and selects that string. Where the
  // description is absent or empty, the name falls back to keyword and quantity; the empty string
  // is still selected (columns 21 to 23), while the broken item selects its keyword.
  EXPECT_EQ(found,
            (std::vector<std::tuple<std::string, int, std::string, json, json>>{
                {"$e", 13, "extern", range(0, 0, 10), range(0, 7, 9)},
                {"$core", 13, "[TAG(\"W\")]", range(1, 0, 19), range(1, 0, 5)},
                {"Core \"A\"", 19, "SELECT 2, priority 2", range(2, 0, 39), range(2, 22, 34)},
                {"SELECT 1", 19, "SELECT 1", multi_line, range(3, 0, 6)},
                {"LIMIT 1", 19, "LIMIT 1", range(5, 0, 24), range(5, 21, 23)}}));
}

// Values are shown cut short, never inside a character, so that the answer
// stays valid UTF-8 (the server could not send it otherwise).
TEST(LspLanguageFeatures, CutLongValuesBetweenCharacters) {
  std::string long_string = "\"";
  for (int i = 0; i < 300; ++i) {
    long_string += "\xC3\xA9";
  }
  long_string += "\"";
  const Document document("$v = " + long_string + ";\n$w = 1;\nSELECT $v FROM TAG($v) : $v;\n");
  const json symbols = document.ok(document_symbols, json::object());
  // What is kept is the opening quote and 39 characters of two bytes, 79 bytes in all; one byte
  // more would split the fortieth character.
  EXPECT_EQ(symbols[0]["detail"].get<std::string>(),
            "\"" + std::string(long_string.substr(1, 78)) + " …");
  // dump throws on a string that is not valid UTF-8, so it doubles as the check that no character
  // was halved. The hover and completion answers are put through it too.
  EXPECT_NO_THROW((void)symbols.dump());
  const json shown = document.ok_at(hover, "$v", 1);
  EXPECT_NO_THROW((void)shown.dump());
  EXPECT_NE(shown["contents"]["value"].get<std::string>().find("é …;"), std::string::npos);
  EXPECT_NO_THROW((void)document.ok(completion, {{"position", document.at("TAG(", 0, 4)}}).dump());
}

TEST(LspFoldingRanges, FoldListsAndCommentBlocks) {
  const Document document(
      "// Physics\n"             // 0
      "// B.S.\n"                // 1
      "SELECT 4 FROM [\n"        // 2
      "    RANGE(CSCI 3000,\n"   // 3
      "          CSCI 4999),\n"  // 4
      "    TAG(\"x\")\n"         // 5
      "] : \"Electives\";\n"     // 6
      "$y = [TAG(\"a\"),\n"      // 7
      "      TAG(\"b\")];\n");   // 8: closes on the next line, nothing to hide
  EXPECT_EQ(document.ok(folding_ranges, json::object()),
            (json{{{"startLine", 0}, {"endLine", 1}, {"kind", "comment"}},
                  {{"startLine", 2}, {"endLine", 5}}}));
}

// (line, character, length, type, modifiers) of each token, decoded.
std::vector<std::array<std::uint32_t, 5>> decoded(const json& tokens) {
  std::vector<std::array<std::uint32_t, 5>> found;
  const std::vector<std::uint32_t> data = tokens["data"].get<std::vector<std::uint32_t>>();
  EXPECT_EQ(data.size() % 5, 0U);
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  // Each group of five is relative to the token before it: a step in lines, then a column that is
  // a step on the same line but counts from 0 on a new one. After a token at column 11, the pair
  // (0, 5) means column 16, and (1, 0) the start of the next line. The bound i + 4 keeps an
  // incomplete last group from being read.
  for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
    character = data[i] == 0 ? character + data[i + 1] : data[i + 1];
    line += data[i];
    found.push_back({line, character, data[i + 2], data[i + 3], data[i + 4]});
  }
  return found;
}

TEST(LspSemanticTokens, ColourEveryTokenRelativeToTheLastOne) {
  // keyword 0, function 1, variable 2, namespace 3, number 4, string 5, comment 6;
  // declaration 1, defaultLibrary 2.
  const Document document(
      "$c = CLASS(MATH 1210L); // \xF0\x9F\x98\x80 x\n"
      "SELECT 1-2 FROM [$c, Foo(\"\xC3\xA9\")] : \"d\";");
  using Row = std::array<std::uint32_t, 5>;
  // Lengths count UTF-16 units, so the comment is 7 long with its emoji counting 2. Punctuation
  // gets no token and neither does the unknown name Foo, which is why the string at column 25
  // follows $c at column 17.
  EXPECT_EQ(decoded(document.ok(semantic_tokens_full, json::object())),
            (std::vector<Row>{{0, 0, 2, 2, 1},
                              {0, 5, 5, 1, 2},
                              {0, 11, 4, 3, 0},
                              {0, 16, 5, 4, 0},
                              {0, 24, 7, 6, 0},
                              {1, 0, 6, 0, 0},
                              {1, 7, 1, 4, 0},
                              {1, 9, 1, 4, 0},
                              {1, 11, 4, 0, 0},
                              {1, 17, 2, 2, 0},
                              {1, 25, 3, 5, 0},
                              {1, 33, 3, 5, 0}}));
  // The range starts inside MATH (columns 11 to 15) and ends inside SELECT, and both come back
  // whole; CLASS ends at column 10 and is left out. The first token is counted from the start of
  // the document, not of the range, or decoding would not give column 11.
  json in_range =
      document.ok(semantic_tokens_range, {{"range",
                                           {{"start", {{"line", 0U}, {"character", 12U}}},
                                            {"end", {{"line", 1U}, {"character", 1U}}}}}});
  EXPECT_EQ(
      decoded(in_range),
      (std::vector<Row>{{0, 11, 4, 3, 0}, {0, 16, 5, 4, 0}, {0, 24, 7, 6, 0}, {1, 0, 6, 0, 0}}));
}

TEST(LspSemanticTokens, ColourABrokenDocument) {
  // An unclosed string ends with its line: the 5 characters from column 33 are one token, and "$x"
  // on the next line is a variable again. Missing and surplus brackets cost no tokens.
  const Document document("SELECT 1 FROM [CLASS(MATH 1210 : \"open\n$x = ]]; $x");
  using Row = std::array<std::uint32_t, 5>;
  EXPECT_EQ(decoded(document.ok(semantic_tokens_full, json::object())),
            (std::vector<Row>{{0, 0, 6, 0, 0},
                              {0, 7, 1, 4, 0},
                              {0, 9, 4, 0, 0},
                              {0, 15, 5, 1, 2},
                              {0, 21, 4, 3, 0},
                              {0, 26, 4, 4, 0},
                              {0, 33, 5, 5, 0},
                              // Still inside the SELECT item, which no ";" ended: a use.
                              {1, 0, 2, 2, 0},
                              {1, 9, 2, 2, 0}}));
}

// The answers written straight as text are, byte for byte, what nlohmann's
// compact dump writes for the same value: for generated documents, broken
// ones, and names holding bytes that are not UTF-8.
TEST(LspLanguageFeatures, AnswersWrittenAsTextAreTheirCompactDump) {
  // Constant seeds, so that a failure can be repeated.
  std::mt19937 random(9);
  zavuro::testing::DocumentGenerator generator(23);
  // The fixed texts hold what a JSON writer can get wrong: nothing at all, a backslash and a
  // control byte to escape, stray bytes, and a character broken off midway.
  std::vector<std::string> texts = {
      "", "SELECT 1 FROM CLASS(MATH 1210) : \"caf\xC3\xA9 \xF0\x9F\x98\x80 \\\" \x01\";\n",
      "SELECT 1 FROM CLASS(MATH 1210) : \"bad \xFF\xC3\";\n$v = \"\xE2\x82\";\n"};
  for (int round = 0; round < 40; ++round) {
    texts.push_back(round % 2 == 0 ? generator.document()
                                   : zavuro::testing::mutated(generator.document(), random));
  }
  const json whole_range = {
      {"range",
       {{"start", {{"line", 0U}, {"character", 3U}}}, {"end", {{"line", 9U}, {"character", 0U}}}}}};
  for (const std::string& text : texts) {
    const Document document(text);
    for (FeatureHandler handler :
         {document_symbols, folding_ranges, semantic_tokens_full, semantic_tokens_range}) {
      FeatureResult result = document.call(handler, whole_range);
      ASSERT_TRUE(result);
      // Guards the dereference below and also holds these four handlers to answering in written
      // form.
      ASSERT_NE(result->encoded_text(), nullptr);
      const std::string& written = *result->encoded_text();
      // parse throws if the text is not valid JSON in UTF-8. The dump then uses no indentation
      // (-1) and leaves non-ASCII characters unescaped (false). As json keeps object keys sorted,
      // a writer must emit its keys in alphabetical order to match.
      EXPECT_EQ(written, json::parse(written).dump(-1, ' ', false, json::error_handler_t::replace))
          << text;
    }
  }
}

// Any text, any cursor: every feature answers (with a result or a refusal)
// and every range it gives lies inside the text.
TEST(LspLanguageFeatures, AnswerOnAnyTextAtAnyPosition) {
  std::mt19937 random(5);
  zavuro::testing::DocumentGenerator generator(17);
  for (int round = 0; round < 150; ++round) {
    std::string text = zavuro::testing::mutated(generator.document(), random);
    const Document document(text,
                            round % 2 == 0 ? PositionEncoding::Utf16 : PositionEncoding::Utf8);
    const json end = document.positions.position(text.size());
    for (int probe = 0; probe < 6; ++probe) {
      // Both bounds are inclusive, so the cursor can also stand after the last byte; an offset may
      // fall inside a character.
      const std::size_t offset = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      // One object carries the parameters of all the methods. Starting the range at offset / 2
      // keeps its start from passing its end.
      json params{{"position", document.positions.position(offset)},
                  {"newName", "fresh"},
                  {"context", {{"includeDeclaration", probe % 2 == 0}}},
                  {"range", document.positions.range(offset / 2, offset)}};
      for (const FeatureMethod& method : language_feature_methods()) {
        FeatureResult result = document.call(method.handler, params);
        // A refusal is a valid outcome, for instance a rename away from any variable, but it has
        // to say why.
        if (!result) {
          EXPECT_FALSE(result.error().message.empty());
          continue;
        }
        // Every line the answer names exists.
        const json answer = result->value();
        // Walks the answer with a stack of pointers and tests any object that has a "line", so it
        // need not know the shape of each method's answer. The pointers stay valid because answer
        // is const and outlives the walk. Columns are not checked.
        std::vector<const json*> pending{&answer};
        while (!pending.empty()) {
          const json* value = pending.back();
          pending.pop_back();
          if (value->is_object() && value->contains("line")) {
            EXPECT_LE((*value)["line"].get<std::uint64_t>(), end["line"].get<std::uint64_t>());
          }
          if (value->is_structured()) {
            for (const json& inner : *value) {
              pending.push_back(&inner);
            }
          }
        }
      }
    }
  }
}

TEST(LspLanguageFeatures, ServeEveryMethodTheyAnnounce) {
  std::set<std::string_view> methods;
  for (const FeatureMethod& method : language_feature_methods()) {
    EXPECT_NE(method.handler, nullptr);
    methods.insert(method.method);
  }
  // Equal sets mean that no method is missing and none was added without being listed here.
  EXPECT_EQ(methods,
            (std::set<std::string_view>{
                "textDocument/definition", "textDocument/references", "textDocument/prepareRename",
                "textDocument/rename", "textDocument/hover", "textDocument/completion",
                "textDocument/documentSymbol", "textDocument/foldingRange",
                "textDocument/semanticTokens/full", "textDocument/semanticTokens/range"}));
  json capabilities = language_feature_capabilities();
  // The order is part of the contract: a token carries only an index into this list, so keyword is
  // 0 and comment 6, as the token tests expect.
  EXPECT_EQ(capabilities["semanticTokensProvider"]["legend"]["tokenTypes"],
            (json{"keyword", "function", "variable", "namespace", "number", "string", "comment"}));
  EXPECT_EQ(capabilities["renameProvider"]["prepareProvider"], true);
}

}  // namespace
}  // namespace qor_lsp
