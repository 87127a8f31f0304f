/*
 * Tests format_document in two ways: a table of inputs with their exact layouts, and properties
 * that must hold for generated, mutated, example, long and deeply nested documents. The property
 * tests go through expect_guarantees, which formats a text, compares rule outline, comments and
 * JSON before and after, then formats the result again. Comments are collected by a plain scanner
 * instead of the parser, so the two can be held against each other. The check behind the
 * formatter, format::verify_layout, is also called directly with texts that do not match the tree
 * and with cuts at wrong places, and must throw InternalFault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <random>
#include <ranges>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/internal_fault.hpp"
#include "document_generator.hpp"
#include "format/format_document.hpp"
#include "format/verify_layout.hpp"
#include "json/document_json.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

using testing::DocumentGenerator;
using testing::mutated;

// One row of the layout table. The name appears only in failure messages; expected must be exact
// to the last byte and must itself be a stable layout, because the test formats it a second time.
struct LayoutCase {
  std::string name;
  std::string input;
  std::string expected;
};

// $x = [TAG("aaa")]; with the string padded to make the line `width` columns.
std::string tag_line(std::size_t width) {
  // The text around the padding takes 15 columns: 11 before it, up to and including the opening
  // quote, and 4 after it. Width 100 thus gives 85 letters. A width below 15 would wrap the
  // unsigned subtraction.
  return "$x = [TAG(\"" + std::string(width - 15, 'a') + "\")];";
}

// The same line with its string made of "é", two bytes a character.
std::string accented_tag_line(std::size_t width) {
  // Counting from 15 adds width - 15 characters but twice as many bytes: width 100 gives 85
  // accents and a line of 185 bytes. A formatter that measured bytes would break this line, one
  // that measures characters leaves it whole.
  std::string accents;
  for (std::size_t count = 15; count < width; ++count) {
    accents += "\xc3\xa9";
  }
  return "$x = [TAG(\"" + accents + "\")];";
}

// Numbers behind the less obvious rows: width 101 leaves 101 - 15 = 86 padding characters, and the
// selector on its own line then takes 4 + 5 + 86 + 2 = 97 columns. In the accented row, substr(11,
// 2 * 86) skips the 11 ASCII bytes before the string and takes 86 two-byte characters. In the row
// with a broken character, the byte F0 takes the three bytes after it, the line feed, "$" and "y",
// so "$y=2;" belongs to the comment and gets no spaces.
const LayoutCase kLayoutCases[] = {
    {"spacing between tokens",
     "extern$a ;  $x=[ CLASS( MATH 1000 ),TAG(\"W\" ) ] ;SELECT 1-2 FROM $x:\"d\":2;",
     "extern $a;\n$x = [CLASS(MATH 1000), TAG(\"W\")];\nSELECT 1-2 FROM $x : \"d\" : 2;\n"},
    {"one item per line, blank lines collapsed, none at the start",
     "\n\n  $a = 1; $b = 2;\n\n\n\n$c = \"x\";   \n\n", "$a = 1;\n$b = 2;\n\n$c = \"x\";\n"},
    {"requirement written over several lines",
     "SELECT 1\n  FROM CLASS(MATH 1200)\n  : \"Calculus\"\n  : 3\n;",
     "SELECT 1 FROM CLASS(MATH 1200) : \"Calculus\" : 3;\n"},
    {"token texts kept as written",
     "$s=[class(M&E   2000),tag_dept(\"a \"\"b\"\"\",$d),MA1000,Foo(CS1010L)];SELECT 007 FROM "
     "$s:\"caf\xc3\xa9 // not a comment\";",
     "$s = [class(M&E   2000), tag_dept(\"a \"\"b\"\"\", $d), MA1000, Foo(CS1010L)];\n"
     "SELECT 007 FROM $s : \"caf\xc3\xa9 // not a comment\";\n"},
    {"a short list written broken is joined",
     "$core = [\n  CLASS(CSCI 1400),\n  CLASS(CSCI 1410L)\n];\n",
     "$core = [CLASS(CSCI 1400), CLASS(CSCI 1410L)];\n"},
    {"a long list breaks one selector per line",
     "SELECT 2 FROM [RANGE_TAG(MATH 3000, MATH 4999, \"Quantitative\"), TAG_DEPT(\"Data\", "
     "\"ECON\"), "
     "CLASS(STAT 2300)] : \"Electives\" : 2;",
     "SELECT 2 FROM [\n"
     "    RANGE_TAG(MATH 3000, MATH 4999, \"Quantitative\"),\n"
     "    TAG_DEPT(\"Data\", \"ECON\"),\n"
     "    CLASS(STAT 2300)\n"
     "] : \"Electives\" : 2;\n"},
    {"nested lists break only where they do not fit",
     "$x = [SELECT 1 FROM [CLASS(MATH 1000), CLASS(MATH 2000)], SELECT 1 FROM [TAG(\"a long tag "
     "name for the first group\"), TAG(\"another long tag name\"), TAG(\"and one more long "
     "one\")]];",
     "$x = [\n"
     "    SELECT 1 FROM [CLASS(MATH 1000), CLASS(MATH 2000)],\n"
     "    SELECT 1 FROM [\n"
     "        TAG(\"a long tag name for the first group\"),\n"
     "        TAG(\"another long tag name\"),\n"
     "        TAG(\"and one more long one\")\n"
     "    ]\n"
     "];\n"},
    {"a line of exactly 100 columns stays whole", tag_line(100), tag_line(100) + "\n"},
    {"one column more breaks the list", tag_line(101),
     "$x = [\n    TAG(\"" + std::string(86, 'a') + "\")\n];\n"},
    {"columns are characters, after other text beyond ASCII",
     "// caf\xc3\xa9\n$a = \"\xc3\xa9\";\n" + accented_tag_line(100),
     "// caf\xc3\xa9\n$a = \"\xc3\xa9\";\n" + accented_tag_line(100) + "\n"},
    {"one character more breaks the list", "$a = 1;\n" + accented_tag_line(101),
     "$a = 1;\n$x = [\n    TAG(\"" + accented_tag_line(101).substr(11, 2 * 86) + "\")\n];\n"},
    {"comments: end of line, full line re-indented, blank line before a comment kept",
     "// header\n\n\n   // second line\nextern $a; // why\n\n  // about x\n$x = 1;\n// closing",
     "// header\n\n// second line\nextern $a; // why\n\n// about x\n$x = 1;\n// closing\n"},
    {"a comment inside a list breaks it and keeps its place",
     "$x = [CLASS(MATH 1000), // first\n CLASS(MATH 2000)\n // before the end\n];",
     "$x = [\n"
     "    CLASS(MATH 1000), // first\n"
     "    CLASS(MATH 2000)\n"
     "    // before the end\n"
     "];\n"},
    {"a comment before a comma, a parenthesis or a semicolon moves after it",
     "$x = [CLASS(MATH 1000 // a\n) // b\n, TAG(\"W\")] // c\n;",
     "$x = [\n"
     "    CLASS(MATH 1000), // a\n"
     "    // b\n"
     "    TAG(\"W\")\n"
     "]; // c\n"},
    {"a comment inside an item continues it on an indented line",
     "SELECT 1 // one\nFROM $x\n// the description\n: \"d\";",
     "SELECT 1 // one\n    FROM $x\n    // the description\n    : \"d\";\n"},
    {"a closing comment without a line break gets one", "$x = 1; // end", "$x = 1; // end\n"},
    {"trailing blanks of comments dropped", "// a  \t\n$x = 1;   //b \n", "// a\n$x = 1; //b\n"},
    {"CR LF throughout is kept", "$a = 1;\r\n\r\n// c\r\n$b = 2; // d\r\n",
     "$a = 1;\r\n\r\n// c\r\n$b = 2; // d\r\n"},
    {"mixed line ends become LF", "$a = 1;\r\n$b = 2;\n", "$a = 1;\n$b = 2;\n"},
    {"a comment cut short inside its last character ends the text", "$x=1; // a\xf0\x9f",
     "$x = 1; // a\xf0\x9f"},
    {"a broken character in a comment takes the line feed after it", "$x=1; // a\xf0\n$y=2;\n",
     "$x = 1; // a\xf0\n$y=2;\n"},
    {"a CR that a broken character takes into a comment ends no line", "// a\xee\r\r\r",
     "// a\xee\r\r\n"},
    {"nothing but blanks", " \n\t\r\n", ""},
    {"nothing but a comment", "\n  // only\n\n", "// only\n"},
};

TEST(FormatDocument, LaysOutEachCase) {
  for (const LayoutCase& layout : kLayoutCases) {
    auto formatted = format_document(layout.input);
    // Stops at the first input that fails to format, since the value read next exists only on
    // success.
    ASSERT_TRUE(formatted) << layout.name << ": " << report_text(formatted.error());
    EXPECT_EQ(*formatted, layout.expected) << layout.name;
    // The expected text must be a fixed point: formatting it again returns it unchanged, which
    // also proves that it parses.
    EXPECT_EQ(format_document(layout.expected), layout.expected) << layout.name;
  }
}

TEST(FormatDocument, DocumentThatDoesNotParseGivesTheParseError) {
  // A statement without its description, a comma before the closing bracket, and a block comment,
  // which the language does not have. An input added here must fail parse_file too, because its
  // error is read without a check.
  for (std::string_view input :
       {"SELECT 1 FROM CLASS(MATH 1234);", "$x = [CLASS(MATH 1000),];", "/* no */ $x = 1;"}) {
    auto formatted = format_document(input);
    ASSERT_FALSE(formatted) << input;
    EXPECT_EQ(formatted.error(), parse_file(input).error()) << input;
  }
}

TEST(FormatDocument, RefusesAnOutputThatChangesTheDocument) {
  const std::string_view input = "$x = [CLASS(MATH 1000), TAG(\"W\")]; // a\n// b\n";
  auto tree = parse_document_tree(input);
  ASSERT_TRUE(tree);
  // The input is already laid out, so the tree must accept its own text. Without this line, a
  // check that threw for everything would pass the loop below.
  EXPECT_NO_THROW(format::verify_layout(*tree, input));
  for (std::string_view changed : {
           "$x = [CLASS(MATH  1000), TAG(\"W\")]; // a\n// b\n",  // a token's text
           "$x = [CLASS(MATH 1000), tag(\"W\")]; // a\n// b\n",   // a keyword's case
           "$x = [TAG(\"W\"), CLASS(MATH 1000)]; // a\n// b\n",   // token order
           "$x = [CLASS(MATH 1000), TAG(\"W\")]; // a // b\n",    // two comments merged
           "$x = [CLASS(MATH 1000), TAG(\"W\")]; // b\n// a\n",   // comment order
           "$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\n",        // a comment lost
           "$x = [CLASS(MATH 1000) TAG(\"W\")]; // a\n// b\n",    // does not parse
       }) {
    // Each text differs from the input in one respect, so a check that overlooks that kind of
    // change fails on its own row, which the message prints.
    EXPECT_THROW(format::verify_layout(*tree, changed), InternalFault) << changed;
  }
}

// The output cut into pieces at the start of every line that starts an item
// but the first.
std::vector<std::size_t> item_line_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  // The text must end with a line feed: the loop stops when the last one leaves position + 1 equal
  // to the size. The first item is left out because the search looks only behind line feeds.
  for (std::size_t position = text.find('\n'); position + 1 < text.size();
       position = text.find('\n', position + 1)) {
    const char next = text[position + 1];
    // The first byte is enough to know an item: "$" for an assignment, S for SELECT, L for LIMIT,
    // e for extern. Comment lines begin with "/", and the lines inside a broken list with a blank
    // or a bracket.
    if (next == '$' || next == 'S' || next == 'L' || next == 'e') {
      starts.push_back(position + 1);
    }
  }
  return starts;
}

TEST(FormatDocument, ChecksAnOutputCutIntoPieces) {
  const std::string_view input =
      "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\nSELECT 1 FROM $x : \"d\";\n";
  auto tree = parse_document_tree(input);
  ASSERT_TRUE(tree);
  // The cuts are 16, where "$x" begins, and 56, where SELECT begins. The comment "// b" at 51
  // therefore belongs to the piece of the item before it.
  EXPECT_NO_THROW(format::verify_layout(*tree, input, item_line_starts(input)));
  // In order: a changed quantity, a changed comment, an added item, a missing last item and a
  // missing semicolon. The cuts are computed anew for each text, so they lie at real item starts
  // and the exception must come from the content.
  for (std::string_view changed : {
           "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\nSELECT 2 FROM $x : "
           "\"d\";\n",
           "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// c\nSELECT 1 FROM $x : "
           "\"d\";\n",
           "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\nSELECT 1 FROM $x : "
           "\"d\";\n$y = 1;\n",
           "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\n",
           "extern $a; // a\n$x = [CLASS(MATH 1000), TAG(\"W\")];\n// b\nSELECT 1 FROM $x : "
           "\"d\"\n",
       }) {
    EXPECT_THROW(format::verify_layout(*tree, changed, item_line_starts(changed)), InternalFault)
        << changed;
  }
  // A comment whose last character takes the line feed before a cut: parsed
  // whole, the text would have it take the next item in as well.
  const std::string_view comment_input = "$a = 1; // a\xc3\n\n$b = 2;\n";
  auto comment_tree = parse_document_tree(comment_input);
  ASSERT_TRUE(comment_tree);
  EXPECT_NO_THROW(format::verify_layout(*comment_tree, comment_input));
  const std::string_view taken_in = "$a = 1; // a\xc3\n$b = 2;\n";
  // The search starts at 1 to pass the "$" of "$a" and finds offset 14, the start of "$b".
  const std::size_t at_b[] = {taken_in.find('$', 1)};
  EXPECT_THROW(format::verify_layout(*comment_tree, taken_in, at_b), InternalFault);
  // A piece that starts inside a line, or holds no item but is not the last.
  const std::size_t inside_a_line[] = {12};
  EXPECT_THROW(format::verify_layout(*tree, input, inside_a_line), InternalFault);
  // The piece from 51 to 56 is just "// b" and its line feed, with the SELECT item still to come
  // after it.
  const std::size_t before_a_comment[] = {51, 56};
  EXPECT_THROW(format::verify_layout(*tree, input, before_a_comment), InternalFault);
}

// The comments of a text in order, trailing blanks dropped, found without the
// grammar: "//" outside a string literal up to the end of its line.
std::vector<std::string> comments_of(std::string_view text) {
  std::vector<std::string> comments;
  bool in_string = false;
  for (std::size_t position = 0; position < text.size(); ++position) {
    const char byte = text[position];
    if (in_string) {
      // A doubled quote inside a string closes it and opens it again at the next byte, so it needs
      // no case of its own. A backslash does not escape a quote.
      in_string = byte != '"';
    } else if (byte == '"') {
      in_string = true;
    } else if (text.substr(position, 2) == "//") {
      std::size_t end = text.find('\n', position);
      end = end == std::string_view::npos ? text.size() : end;
      std::string comment(text.substr(position, end - position));
      // The comment starts with "//", so a byte that is not blank is always found and the erase
      // keeps at least the two slashes. CR is in the set so that CR LF and LF texts give equal
      // comments.
      comment.erase(comment.find_last_not_of(" \t\r") + 1);
      comments.push_back(std::move(comment));
      // The loop's increment then steps past the line feed. Jumping to the end also keeps a quote
      // inside a comment from opening a string.
      position = end;
    }
  }
  return comments;
}

// Rules in pre-order with the texts of the tokens, one line each.
std::string tree_outline(const ParseTree& tree) {
  std::string outline;
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    const ParseNode node(&tree, index);
    outline += rule_name(node.rule());
    outline += ' ';
    // Nodes lie in pre-order, so this difference counts the node and its descendants. Together
    // with the order of the lines it fixes the shape of the tree: a class argument with a
    // department and a number has size 3.
    outline += std::to_string(tree.record(index).subtree_end - index);
    // Texts of inner nodes hold blanks and comments that formatting may change, so they are left
    // out. A class argument is the exception: the formatter keeps it as written, and the blanks
    // between department and number show in neither child.
    if (node.children().empty() || node.rule() == Rule::class_argument) {
      outline += " [";
      outline += node.text();
      outline += ']';
    }
    outline += '\n';
  }
  return outline;
}

// The guarantees for one document that parses: same tree and tokens, same
// JSON where it builds, the same comments, and a second run changes nothing.
// No line ends in blanks unless a broken UTF-8 sequence in a comment took
// them into its last character (`valid_utf8` false: no check).
void expect_guarantees(std::string_view input, bool valid_utf8 = true) {
  auto before = parse_document_tree(input);
  ASSERT_TRUE(before);
  // Declared with a placeholder because the assignment happens inside the macro's own block, and
  // the result is needed after it.
  std::expected<std::string, QORError> formatted = std::string();
  ASSERT_NO_THROW(formatted = format_document(input)) << "[" << input << "]";
  ASSERT_TRUE(formatted);
  auto after = parse_document_tree(*formatted);
  ASSERT_TRUE(after) << "[" << *formatted << "]";
  EXPECT_EQ(tree_outline(*before), tree_outline(*after));
  EXPECT_EQ(comments_of(input), comments_of(*formatted));

  auto built_before = parse_file(input);
  auto built_after = parse_file(*formatted);
  // A text can have a tree and still fail to build, for a reason beyond the grammar. Formatting
  // must not change that outcome in either direction.
  ASSERT_EQ(built_before.has_value(), built_after.has_value());
  if (built_before) {
    EXPECT_EQ(encode_json_compact(*built_before), encode_json_compact(*built_after));
  }

  auto again = format_document(*formatted);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *formatted);
  if (!valid_utf8) {
    return;
  }
  // Splitting a text that ends in a line feed gives an empty last part, which passes. Each part
  // becomes a string_view so that ends_with can be used.
  for (std::string_view line :
       std::views::split(std::string_view(*formatted), '\n') | std::views::transform([](auto part) {
         return std::string_view(part.begin(), part.end());
       })) {
    EXPECT_FALSE(line.ends_with(' ') || line.ends_with('\t'));
  }
}

constexpr int kDocuments = 3000;

// Half of them wide, without comments, so that lists break for length too.
TEST(FormatDocument, GuaranteesHoldOverGeneratedDocuments) {
  DocumentGenerator generator(4242);
  DocumentGenerator wide_generator(4343, {.breadth = 8, .depth = 4, .comments = false});
  for (int round = 0; round < kDocuments; ++round) {
    // Even rounds draw from the first generator and odd ones from the wide one, 1500 documents
    // each.
    const std::string document = round % 2 == 0 ? generator.document() : wide_generator.document();
    expect_guarantees(document);
    // Stops at the first bad document and prints it whole, instead of repeating one fault over
    // thousands of rounds.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "in [" << document << "]";
      return;
    }
  }
}

// Random edits mostly break a document; those that still parse (an edit in a
// comment, a string or a blank, a changed digit or letter) are formatted, the
// others give the parse error.
TEST(FormatDocument, GuaranteesHoldOverMutatedDocuments) {
  DocumentGenerator generator(99);
  // A fixed seed gives the same sequence of random numbers in each run.
  std::mt19937 random(5);
  for (int round = 0; round < kDocuments; ++round) {
    const std::string input = mutated(generator.document(), random);
    if (parse_document_tree(input)) {
      // An edit may leave broken UTF-8 in a comment, where a trailing blank can be part of a
      // character, so the check on line ends is off.
      expect_guarantees(input, false);
    } else {
      auto formatted = format_document(input);
      ASSERT_FALSE(formatted);
      EXPECT_EQ(formatted.error(), parse_file(input).error());
    }
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "in [" << input << "]";
      return;
    }
  }
}

TEST(FormatDocument, GuaranteesHoldOverTheExamples) {
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VAZAZADE_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".qor") {
      continue;
    }
    // Binary mode keeps CR LF as it is on disk, which decides the line ends of the formatted text.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    expect_guarantees(text.str());
    ++seen;
  }
  // Without this, a directory that holds no examples would pass.
  EXPECT_GT(seen, 0U);
}

// Documents long enough that the formatter checks them a piece at a time,
// with comments and blank lines around the cuts.
TEST(FormatDocument, GuaranteesHoldOverLongDocuments) {
  std::string document = "extern $e; // declared\n";
  for (int item = 0; item < 3000; ++item) {
    const std::string name = "$x" + std::to_string(item);
    document += name + "=[CLASS(MATH 1000), // first\n TAG(\"W\")\n];\n\n\n// on its own line\n";
    // Between 0 and 89 blanks before the comma vary the length of the source while the tokens stay
    // alike. The comment before the semicolon has to move behind it.
    document += "SELECT 1 FROM [" + name + ", $e" + std::string(item % 90, ' ') +
                ", RANGE_TAG(MATH 3000, MATH 4999, \"Quantitative\")] : \"d\" // after\n;";
  }
  std::string crlf;
  for (const char byte : document) {
    crlf += byte == '\n' ? "\r\n" : std::string(1, byte);
  }
  // Guards the premise of the test: if the built text shrank, the checks below could pass without
  // reaching the piecewise path.
  ASSERT_GT(document.size(), 200'000U);
  expect_guarantees(document);
  expect_guarantees(crlf);
  auto formatted = format_document(crlf);
  ASSERT_TRUE(formatted);
  // Line ends that were CR LF throughout stay so, hence one CR for each line feed, also where
  // pieces meet.
  EXPECT_EQ(std::ranges::count(*formatted, '\n'), std::ranges::count(*formatted, '\r'));
}

// Nesting at the limit formats without recursion: queries in one-element
// lists, a list and its query two levels, each list broken over its lines.
TEST(FormatDocument, DeepestNestingFormats) {
  // One level goes to the outermost query and two to each list with its query. A limit of 11, for
  // example, would give 5 lists and 1 + 2 * 5 = 11 levels; with an even limit one level stays
  // free.
  const std::size_t listed_queries = (kMaxNestingDepth - 1) / 2;
  std::string document = "SELECT 1 FROM ";
  for (std::size_t level = 0; level < listed_queries; ++level) {
    document += "[SELECT 1 FROM ";
  }
  document += "TAG(\"x\")" + std::string(listed_queries, ']') + " : \"deep\";";
  expect_guarantees(document);
}

}  // namespace
}  // namespace zavuro
