/*
 * Tests the scanner that cuts query text into tokens and the index of statements, bindings,
 * requirements and folds built over them. Tables of short texts pin down exact results, while
 * mutated documents check what must hold for any input, broken or not. The last tests parse a text
 * with the grammar as well and compare the tree with the index through expect_agreement, which
 * needs text the grammar accepts. The random documents come from generators with fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "document_generator.hpp"
#include "grammar/parser.hpp"
#include "source_index/source_index.hpp"
#include "source_index/source_scanner.hpp"

namespace zavuro {
namespace {

using Kind = SourceTokenKind;

// A token reduced to its kind and text. Its offsets are left out, so the table below says nothing
// about places; expect_covering_tokens and expect_agreement check those.
struct Expected {
  Kind kind;
  std::string_view text;
};

// The result holds views, not copies, so the text passed in must outlive it.
std::vector<Expected> tokens_of(std::string_view text) {
  std::vector<Expected> found;
  for (const SourceToken& token : scan_source(text)) {
    found.push_back(Expected{token.kind, token.text(text)});
  }
  return found;
}

// Flattens a token list into one string, each kind as its enumerator's number, so that two lists
// compare with a plain string equality and a failure prints both in full.
std::string describe(const std::vector<Expected>& tokens) {
  std::string text;
  for (const Expected& token : tokens) {
    text += std::to_string(static_cast<int>(token.kind)) + ":" + std::string(token.text) + " ";
  }
  return text;
}

TEST(SourceScanner, ReadsTokensAsTheGrammarDoes) {
  struct Case {
    std::string_view text;
    std::vector<Expected> tokens;
  };
  // The kind of a word depends on what follows it: TAG before " 1234" is a department, but before
  // "(" it is a function. A class number takes four digits and an optional capital L, so "MATH
  // 12345" gives the class number 1234 and then the number 5, and "1234l" leaves the name l
  // behind.
  const std::vector<Case> cases = {
      {"SELECT 1 FROM CLASS(MATH 1210) : \"x\" : 2;",
       {{Kind::Keyword, "SELECT"},
        {Kind::Number, "1"},
        {Kind::Keyword, "FROM"},
        {Kind::Function, "CLASS"},
        {Kind::Punctuation, "("},
        {Kind::Department, "MATH"},
        {Kind::ClassNumber, "1210"},
        {Kind::Punctuation, ")"},
        {Kind::Punctuation, ":"},
        {Kind::String, "\"x\""},
        {Kind::Punctuation, ":"},
        {Kind::Number, "2"},
        {Kind::Punctuation, ";"}}},
      // Keywords need no blank after them where the grammar reads on.
      {"SELECT1FROMCLASS(MATH1210L)",
       {{Kind::Keyword, "SELECT"},
        {Kind::Number, "1"},
        {Kind::Keyword, "FROM"},
        {Kind::Function, "CLASS"},
        {Kind::Punctuation, "("},
        {Kind::Department, "MATH"},
        {Kind::ClassNumber, "1210L"},
        {Kind::Punctuation, ")"}}},
      {"select 1 from", {{Kind::Name, "select"}, {Kind::Number, "1"}, {Kind::Name, "from"}}},
      {"SELECTED", {{Kind::Name, "SELECTED"}}},
      {"CLASSES Class tag_dept RANGE_TAGS range_tag DIST_DEPT placement",
       {{Kind::Name, "CLASSES"},
        {Kind::Name, "Class"},
        {Kind::Function, "tag_dept"},
        {Kind::Name, "RANGE_TAGS"},
        {Kind::Function, "range_tag"},
        {Kind::Function, "DIST_DEPT"},
        {Kind::Function, "placement"}}},
      {"\"a\"\"b\" \"\" \"x // y\" \"open\n1",
       {{Kind::String, "\"a\"\"b\""},
        {Kind::String, "\"\""},
        {Kind::String, "\"x // y\""},
        {Kind::String, "\"open"},
        {Kind::Number, "1"}}},
      {"\"a\\\" 1", {{Kind::String, "\"a\\\""}, {Kind::Number, "1"}}},
      {"// c\r\nx // d", {{Kind::Comment, "// c"}, {Kind::Name, "x"}, {Kind::Comment, "// d"}}},
      // The grammar's comment runs over a lone CR; the line breaks there.
      {"// a\rb\nc", {{Kind::Comment, "// a"}, {Kind::Comment, "b"}, {Kind::Name, "c"}}},
      {"$a1_b $1x $_ $a-b",
       {{Kind::Variable, "$a1_b"},
        {Kind::Unknown, "$"},
        {Kind::Number, "1"},
        {Kind::Name, "x"},
        {Kind::Variable, "$_"},
        {Kind::Variable, "$a"},
        {Kind::Punctuation, "-"},
        {Kind::Name, "b"}}},
      {"M&E 1234 &&&& 1234 MATHS 1234 MA 1234 MATHEMATICS1234",
       {{Kind::Department, "M&E"},
        {Kind::ClassNumber, "1234"},
        {Kind::Department, "&&&&"},
        {Kind::ClassNumber, "1234"},
        {Kind::Department, "MATHS"},
        {Kind::ClassNumber, "1234"},
        {Kind::Department, "MA"},
        {Kind::ClassNumber, "1234"},
        {Kind::Department, "MATHEMATICS"},
        {Kind::ClassNumber, "1234"}}},
      // Not class arguments: a code of the wrong case, a tab, three digits.
      {"math 1234 MATH\t1234 MATH 123 MATH 12345 MATH 1234l",
       {{Kind::Name, "math"},
        {Kind::Number, "1234"},
        {Kind::Name, "MATH"},
        {Kind::Number, "1234"},
        {Kind::Name, "MATH"},
        {Kind::Number, "123"},
        {Kind::Department, "MATH"},
        {Kind::ClassNumber, "1234"},
        {Kind::Number, "5"},
        {Kind::Department, "MATH"},
        {Kind::ClassNumber, "1234"},
        {Kind::Name, "l"}}},
      {"TAG 1234 TAG(",
       {{Kind::Department, "TAG"},
        {Kind::ClassNumber, "1234"},
        {Kind::Function, "TAG"},
        {Kind::Punctuation, "("}}},
      {"1-3 1 - 007",
       {{Kind::Number, "1"},
        {Kind::Punctuation, "-"},
        {Kind::Number, "3"},
        {Kind::Number, "1"},
        {Kind::Punctuation, "-"},
        {Kind::Number, "007"}}},
      {"extern$a;extern $b; externals",
       {{Kind::Keyword, "extern"},
        {Kind::Variable, "$a"},
        {Kind::Punctuation, ";"},
        {Kind::Keyword, "extern"},
        {Kind::Variable, "$b"},
        {Kind::Punctuation, ";"},
        {Kind::Name, "externals"}}},
      {"/* \xC3\xA9 */",
       {{Kind::Unknown, "/"},
        {Kind::Unknown, "*"},
        {Kind::Unknown, "\xC3\xA9"},
        {Kind::Unknown, "*"},
        {Kind::Unknown, "/"}}},
      // FROM where a quantity ended, a selector right after it.
      {"SELECT $n FROMMATH 1234",
       {{Kind::Keyword, "SELECT"},
        {Kind::Variable, "$n"},
        {Kind::Keyword, "FROM"},
        {Kind::Department, "MATH"},
        {Kind::ClassNumber, "1234"}}},
  };
  for (const Case& c : cases) {
    std::vector<Expected> found = tokens_of(c.text);
    EXPECT_EQ(describe(found), describe(c.tokens)) << c.text;
  }
}

TEST(SourceScanner, CountsLinesAsTheProtocolDoes) {
  const std::string_view text = "a\nb\r\nc\rd // e\r\n\"f";
  std::vector<std::uint32_t> lines;
  for (const SourceToken& token : scan_source(text)) {
    lines.push_back(token.line);
  }
  EXPECT_EQ(lines, (std::vector<std::uint32_t>{0, 1, 2, 3, 3, 4}));
}

// Every byte that is not whitespace lies in exactly one token; tokens are in
// order, inside the text, and none holds a line break.
void expect_covering_tokens(std::string_view text) {
  std::vector<SourceToken> tokens = scan_source(text);
  // End of the last token seen. The bytes from here to the next token's start must be blanks or
  // line breaks: in "a  b" the first token ends at 1, so bytes 1 and 2 are checked before the
  // token at 3.
  std::size_t covered = 0;
  for (const SourceToken& token : tokens) {
    ASSERT_LT(token.start, token.end) << text;
    ASSERT_LE(token.end, text.size()) << text;
    // A start below `covered` would mean that two tokens overlap or are out of order. The loop
    // below would then run zero times and not notice.
    ASSERT_GE(token.start, covered) << text;
    for (std::size_t i = covered; i < token.start; ++i) {
      const char c = text[i];
      ASSERT_TRUE(c == ' ' || c == '\t' || c == '\n' || c == '\r') << text << " at " << i;
    }
    const std::string_view inside = token.text(text);
    ASSERT_EQ(inside.find_first_of("\r\n"), std::string_view::npos) << text;
    covered = token.end;
  }
  // The tail after the last token gets the same check. With no tokens at all, `covered` is still 0
  // and the whole text must be whitespace.
  for (std::size_t i = covered; i < text.size(); ++i) {
    ASSERT_TRUE(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') << text;
  }
}

TEST(SourceIndex, TakesAnyTextWhole) {
  std::mt19937 random(7);
  testing::DocumentGenerator generator(11);
  for (int round = 0; round < 400; ++round) {
    std::string text = testing::mutated(generator.document(), random);
    expect_covering_tokens(text);
    SourceIndex index = index_source(text);
    // Statements follow each other and cover every token.
    std::uint32_t next = 0;
    // Each statement must start where the one before it ended and hold at least one token, and the
    // last must end at the token count. A text without tokens therefore has to give no statements.
    for (const SourceStatement& statement : index.statements) {
      ASSERT_EQ(statement.first_token, next);
      ASSERT_LT(statement.first_token, statement.end_token);
      next = statement.end_token;
    }
    ASSERT_EQ(next, index.tokens.size());
    for (const VariableOccurrence& occurrence : index.occurrences) {
      // A use may read only a binding that is visible by the place where the use starts.
      // Unresolved uses are skipped because kNoIndex is no valid position in `bindings`, and
      // binding occurrences because they refer to the binding they make, not to one they read.
      if (occurrence.binding != kNoIndex && !occurrence.is_binding) {
        ASSERT_LE(index.bindings[occurrence.binding].visible_from,
                  index.tokens[occurrence.token].start);
      }
    }
  }
  // Unclosed brackets and strings, stray closers, lone markers and bytes that are not valid UTF-8.
  // The index itself is not examined here: index_source only has to return, while the tokens still
  // have to cover the text.
  for (std::string_view broken :
       {"SELECT 1 FROM [CLASS(MATH 1210", "$x = [[[[", "\"", "//", "$", "]]]);;;", "extern",
        "SELECT 1 FROM CLASS(MATH 1210) : \"unclosed\n$y = 2;", "\xFF\xFE\xC3", "-1-"}) {
    expect_covering_tokens(broken);
    index_source(broken);
  }
}

// A binding is not yet visible inside its own value: in "$x = [$x, $e]" the inner $x reads binding
// 1 from the line above, and only the SELECT below reads binding 2. $y is never bound, so it keeps
// kNoIndex, yet it is still listed among the names. A name is listed once, though $x occurs four
// times.
TEST(SourceIndex, ResolvesEachUseToTheLastBindingAboveIt) {
  const std::string_view text =
      "extern $e;\n"
      "$x = 1;\n"
      "$x = [$x, $e];\n"
      "SELECT $x FROM $y : \"d\";\n";
  SourceIndex index = index_source(text);
  ASSERT_EQ(index.bindings.size(), 3U);
  EXPECT_TRUE(index.bindings[0].is_extern);
  EXPECT_EQ(index.binding_value(index.bindings[1]), "1");
  EXPECT_EQ(index.binding_value(index.bindings[2]), "[$x, $e]");
  // (text, is a binding, the binding it makes or reads)
  std::vector<std::tuple<std::string_view, bool, std::uint32_t>> found;
  for (const VariableOccurrence& occurrence : index.occurrences) {
    found.emplace_back(index.token_text(occurrence.token), occurrence.is_binding,
                       occurrence.binding);
  }
  EXPECT_EQ(found, (std::vector<std::tuple<std::string_view, bool, std::uint32_t>>{
                       {"$e", true, 0},
                       {"$x", true, 1},
                       {"$x", true, 2},
                       {"$x", false, 1},
                       {"$e", false, 0},
                       {"$x", false, 2},
                       {"$y", false, kNoIndex}}));
  EXPECT_EQ(index.names, (std::vector<std::string_view>{"$e", "$x", "$y"}));
}

TEST(SourceIndex, FindsRequirementsWithTheirParts) {
  struct Case {
    std::string_view text;
    std::string_view quantity;
    std::string_view description;
    std::string_view priority;
  };
  // An empty view stands for a part that is not there. The nested SELECT must not count as a
  // requirement of its own, and a statement without a semicolon still counts as one. In the last
  // case 5 is no description and "q" no priority, so both stay empty instead of being taken from
  // the wrong place.
  const std::vector<Case> cases = {
      {"SELECT 2 FROM [CLASS(MATH 1210)] : \"Calc\" : 3;", "2", "\"Calc\"", "3"},
      {"LIMIT 1-3 FROM $s : $d;", "1-3", "$d", ""},
      {"SELECT $n FROM [SELECT 1 FROM TAG(\"a\"), TAG(\"b\")] : \"x\" : $p;", "$n", "\"x\"", "$p"},
      {"SELECT 1 FROM TAG(\"a\")", "1", "", ""},
      {"SELECT FROM TAG(\"a\") : 5 : \"q\";", "", "", ""},
  };
  for (const Case& c : cases) {
    SourceIndex index = index_source(c.text);
    ASSERT_EQ(index.requirements.size(), 1U) << c.text;
    const SourceRequirement& requirement = index.requirements[0];
    // The quantity is a byte range and not a token index, since a range such as 1-3 spans three
    // tokens. When it is missing, start and end must be equal to give the empty text.
    EXPECT_EQ(c.text.substr(requirement.quantity_start,
                            requirement.quantity_end - requirement.quantity_start),
              c.quantity)
        << c.text;
    auto text_of = [&](std::uint32_t token) {
      return token == kNoIndex ? std::string_view() : index.token_text(token);
    };
    EXPECT_EQ(text_of(requirement.description_token), c.description) << c.text;
    EXPECT_EQ(text_of(requirement.priority_token), c.priority) << c.text;
  }
}

TEST(SourceIndex, FoldsMultiLineBracketsAndCommentRuns) {
  const std::string_view text =
      "// one\n"                  // 0
      "// two\n"                  // 1
      "SELECT 1 FROM [\n"         // 2
      "  TAG(\n"                  // 3
      "    \"a\"),\n"             // 4
      "  TAG(\"b\")\n"            // 5
      "] : \"x\"; // trailing\n"  // 6
      "// lone\n"                 // 7
      "$x = [TAG(\"c\")];\n"      // 8
      "  // three\n"              // 9
      "  // four\n";              // 10
  SourceIndex index = index_source(text);
  std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> folds;
  for (const FoldRegion& fold : index.folds) {
    folds.emplace_back(fold.start_line, fold.end_line, fold.comment);
  }
  EXPECT_EQ(folds, (std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{
                       {0, 1, true}, {2, 6, false}, {3, 4, false}, {9, 10, true}}));
}

// Both outer quotes are dropped and a doubled quote inside becomes a single one. An unclosed
// string loses only its opening quote, so its last character must survive.
TEST(SourceIndex, ReadsStringValues) {
  EXPECT_EQ(string_token_value("\"a\"\"b\""), "a\"b");
  EXPECT_EQ(string_token_value("\"\""), "");
  EXPECT_EQ(string_token_value("\"open"), "open");
}

// The kind of token the index must give where the tree has a node of `rule`.
std::optional<Kind> token_kind_of(Rule rule) {
  // Rules without a single matching token give nullopt, and expect_agreement leaves their nodes
  // out. A rule added to the grammar needs a case here if its node stands for one token; otherwise
  // the index will show a token that the tree side lacks.
  switch (rule) {
    case Rule::variable:
      return Kind::Variable;
    case Rule::string:
      return Kind::String;
    case Rule::quantity_single:
      return Kind::Number;
    case Rule::select:
    case Rule::limit:
    case Rule::from:
      return Kind::Keyword;
    case Rule::class_:
    case Rule::placement:
    case Rule::tag:
    case Rule::range:
    case Rule::tag_dept:
    case Rule::dist:
    case Rule::dist_dept:
    case Rule::range_dist:
    case Rule::range_tag:
      return Kind::Function;
    case Rule::bad_query:
      return Kind::Name;
    // Both rules map to one kind because the scanner does not judge the length of a code: MATHS
    // and MATHEMATICS are departments to it just as MATH is.
    case Rule::department_id:
    case Rule::bad_department_id:
      return Kind::Department;
    case Rule::class_id:
      return Kind::ClassNumber;
    default:
      return std::nullopt;
  }
}

using Place = std::tuple<std::size_t, std::size_t, int>;

// On a document the grammar accepts, the index has exactly the tree's
// tokens at the tree's places, one binding per declaration or assignment
// and one requirement per requirement node, with the same parts.
void expect_agreement(std::string_view text) {
  auto tree = parse(Rule::file, text);
  ASSERT_TRUE(tree.has_value()) << text;
  SourceIndex index = index_source(text);
  std::vector<Place> from_tree;
  std::vector<Place> from_index;
  std::vector<std::size_t> binding_names;
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> requirement_parts;
  // Walks the records by index and compares in that order, so the check relies on nodes being
  // stored in the order of the text, with a parent before its children.
  for (std::uint32_t i = 0; i < tree->size(); ++i) {
    const NodeRecord node = tree->record(i);
    if (auto kind = token_kind_of(node.rule)) {
      from_tree.emplace_back(node.start, node.end, static_cast<int>(*kind));
    }
    if (node.rule == Rule::extern_decl || node.rule == Rule::var_assign) {
      // The record right after a parent is its first child, which is what makes i + 1 the declared
      // or assigned variable.
      binding_names.push_back(tree->record(i + 1).start);  // the variable child
    }
    if (node.rule == Rule::special_statement) {
      std::vector<std::size_t> children;
      for (ParseNode child : ParseNode(&*tree, i).children()) {
        children.push_back(child.start());
      }
      // The children are read by position: the first must begin at the SELECT or LIMIT keyword,
      // the second is the description, and the third, if there is one, is the priority. A missing
      // priority becomes kNoIndex, the same mark the index uses.
      requirement_parts.emplace_back(children[0], children[1],
                                     children.size() > 2 ? children[2] : kNoIndex);
    }
  }
  for (const SourceToken& token : index.tokens) {
    ASSERT_NE(token.kind, Kind::Unknown) << text;
    // These tokens have no counterpart in token_kind_of, so they are dropped from the index side.
    // Extern needs its own test because its kind is Keyword, which SELECT, LIMIT and FROM share
    // and which must stay in the comparison.
    if (token.kind == Kind::Comment || token.kind == Kind::Punctuation ||
        token.is_keyword(SourceKeyword::Extern)) {
      continue;
    }
    from_index.emplace_back(token.start, token.end, static_cast<int>(token.kind));
  }
  EXPECT_EQ(from_index, from_tree) << text;

  std::vector<std::size_t> index_binding_names;
  for (const VariableBinding& binding : index.bindings) {
    index_binding_names.push_back(index.tokens[binding.name_token].start);
  }
  EXPECT_EQ(index_binding_names, binding_names) << text;
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> index_requirements;
  for (const SourceRequirement& requirement : index.requirements) {
    // Turns token indexes into byte offsets, the only measure that tree and index have in common.
    // kNoIndex passes through unchanged, so a part missing on one side only makes the lists
    // differ.
    auto start_of = [&](std::uint32_t token) -> std::size_t {
      return token == kNoIndex ? kNoIndex : index.tokens[token].start;
    };
    index_requirements.emplace_back(start_of(requirement.keyword_token),
                                    start_of(requirement.description_token),
                                    start_of(requirement.priority_token));
  }
  EXPECT_EQ(index_requirements, requirement_parts) << text;
}

TEST(SourceIndex, AgreesWithTheGrammarOnTheExamples) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VAZAZADE_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".qor") {
      continue;
    }
    // Binary mode keeps a CR LF pair as two bytes on every platform, so the scanner and the
    // grammar see the file as it is stored.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string source = text.str();
    if (!parse(Rule::file, source)) {
      continue;  // an example of a syntax error
    }
    expect_agreement(source);
    ++seen;
  }
  // Without this the test would pass on an empty directory, or if the grammar refused every
  // example. At least three files have to be compared.
  EXPECT_GT(seen, 2);
}

TEST(SourceIndex, AgreesWithTheGrammarOnGeneratedDocuments) {
  testing::DocumentGenerator generator(2024);
  // A second generator with its own options, comments among them, so that tokens the tree has no
  // nodes for also turn up between the compared ones.
  testing::DocumentGenerator wide(2025, {.breadth = 6, .depth = 4, .comments = true});
  for (int round = 0; round < 300; ++round) {
    expect_agreement(generator.document());
    expect_agreement(wide.document());
  }
  // Spellings worth fixing by hand: keywords run together with their neighbours, and words with
  // two roles. In "FROM FROM 1234" the first FROM is the keyword and the second a department, and
  // "TAG 1234" is a class while tag("a") is a function.
  for (std::string_view text :
       {"extern$a;SELECT1FROMCLASS(MATH1234):\"x\";", "SELECT 1 FROM FROM 1234 : \"x\";",
        "SELECT 1 FROM [TAG 1234, SELECT 1 FROM tag(\"a\")] : \"x\";",
        "$x=SELECTION(MATH1234);$y=0-1;SELECT $x FROM $x:$x:$x;"}) {
    expect_agreement(text);
  }
}

}  // namespace
}  // namespace zavuro
