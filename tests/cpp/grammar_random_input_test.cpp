#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document_generator.hpp"
#include "grammar/grammar_rules.hpp"
#include "grammar/parser.hpp"
#include "grammar/peg_engine.hpp"
#include "grammar_test_support.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"

// Generated documents: valid ones with whitespace and comments wherever the
// language allows them, checked for the span rules of the tree; then the same
// documents mutated into random bytes (invalid UTF-8 included), checked for
// the shape of the failure record and for reports that render without fault.

namespace zavuro {
namespace {

using testing::DocumentGenerator;
using testing::mutated;

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// The file spans the whole input; every other span begins at a token and
// only a special_statement without a priority may end in whitespace or a
// comment, and then it ends just before its ";". Children lie in order inside
// their parent.
void expect_span_rules(const ParseTree& tree) {
  ASSERT_GT(tree.size(), 0U);
  const ParseNode file(&tree, 0);
  EXPECT_EQ(file.rule(), Rule::file);
  EXPECT_EQ(file.end(), tree.input().size());
  EXPECT_EQ(file.start(), 0U);
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    const ParseNode node(&tree, index);
    const std::string_view text = node.text();
    std::size_t previous_end = node.start();
    std::size_t children = 0;
    for (ParseNode child : node.children()) {
      EXPECT_GE(child.start(), previous_end);
      EXPECT_LE(child.end(), node.end());
      previous_end = child.end();
      ++children;
    }
    if (node.rule() == Rule::file || text.empty()) {
      continue;
    }
    EXPECT_FALSE(is_blank(text.front())) << rule_name(node.rule()) << ": [" << text << "]";
    EXPECT_FALSE(text.starts_with("//")) << rule_name(node.rule()) << ": [" << text << "]";
    if (node.rule() == Rule::special_statement && children == 2) {
      EXPECT_EQ(tree.input()[node.end()], ';') << "[" << text << "]";
    } else {
      EXPECT_FALSE(is_blank(text.back())) << rule_name(node.rule()) << ": [" << text << "]";
    }
  }
}

// A semantic error of the builders underlines one node, which begins and
// ends with a token; its report renders.
void expect_stretches_on_tokens(std::string_view input,
                                const std::expected<QORQueryFile, QORError>& built) {
  if (built) {
    return;
  }
  EXPECT_FALSE(report_text(built.error()).empty());
  for (const ErrorLink& link : built.error().links()) {
    const auto* located = std::get_if<LocatedLink>(&link);
    if (located == nullptr || !located->diagnostic.end) {
      continue;
    }
    const std::string_view stretch = input.substr(
        located->diagnostic.start, *located->diagnostic.end - located->diagnostic.start);
    ASSERT_FALSE(stretch.empty()) << located->diagnostic.message;
    EXPECT_FALSE(is_blank(stretch.front()) || is_blank(stretch.back()))
        << located->diagnostic.message << ": [" << stretch << "]";
  }
}

bool is_silent(Rule rule) {
  using enum Rule;
  switch (rule) {
    case WHITESPACE:
    case COMMENT:
    case var_start:
    case var_continue:
    case department_id_char:
    case lpar:
    case rpar:
    case semicolon:
    case sep:
    case description:
    case priority:
    case extern_keyword:
      return true;
    default:
      return false;
  }
}

void expect_failure_record_shape(std::string_view input, const ParseFailure& failure) {
  EXPECT_LE(failure.position, input.size());
  EXPECT_EQ(std::ranges::adjacent_find(failure.expected), failure.expected.end());
  EXPECT_TRUE(std::ranges::is_sorted(failure.expected));
  EXPECT_TRUE(failure.unexpected.empty());
  EXPECT_TRUE(std::ranges::none_of(failure.expected, is_silent));
}

// Without failure tracking the engine skips rules that cannot begin at the
// next byte; it must match exactly where the tracked engine matches, with the
// same nodes and the same nesting stop.
void expect_untracked_parse_agrees(Rule entry, std::string_view input) {
  peg::Engine untracked(input, peg::Tracking::off);
  peg::Engine tracked(input, peg::Tracking::on);
  const bool untracked_matched = grammar::rule_function(entry)(untracked);
  const bool tracked_matched = grammar::rule_function(entry)(tracked);
  EXPECT_EQ(untracked_matched, tracked_matched);
  EXPECT_EQ(untracked.nesting_stop(), tracked.nesting_stop());
  const ParseTree untracked_tree = std::move(untracked).take_tree();
  const ParseTree tracked_tree = std::move(tracked).take_tree();
  ASSERT_EQ(untracked_tree.size(), tracked_tree.size());
  for (std::uint32_t index = 0; index < tracked_tree.size(); ++index) {
    const NodeRecord a = untracked_tree.record(index);
    const NodeRecord b = tracked_tree.record(index);
    EXPECT_TRUE(a.rule == b.rule && a.start == b.start && a.end == b.end &&
                a.subtree_end == b.subtree_end)
        << "node " << index << ": " << rule_name(a.rule) << " / " << rule_name(b.rule);
  }
}

constexpr int kDocuments = 1500;

TEST(GrammarRandomInput, GeneratedDocumentsParseWithTokenBoundSpans) {
  DocumentGenerator generator(20240611);
  for (int round = 0; round < kDocuments; ++round) {
    const std::string document = generator.document();
    auto tree = parse(Rule::file, document);
    if (!tree) {
      const GrammarError& error = tree.error();
      ADD_FAILURE() << "[" << document << "] failed: "
                    << (std::holds_alternative<ParseFailure>(error)
                            ? syntax_message(std::get<ParseFailure>(error).expected, {})
                            : "nesting limit");
      continue;
    }
    expect_span_rules(*tree);
    expect_stretches_on_tokens(document, parse_file(document));
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "in [" << document << "]";
      return;
    }
  }
}

TEST(GrammarRandomInput, MutatedInputsFailCleanlyAndRender) {
  DocumentGenerator generator(7);
  std::mt19937 random(11);
  for (int round = 0; round < kDocuments; ++round) {
    const std::string input = mutated(generator.document(), random);
    for (Rule entry : {Rule::file, Rule::var_value}) {
      auto tree = parse(entry, input);
      if (!tree && std::holds_alternative<ParseFailure>(tree.error())) {
        expect_failure_record_shape(input, std::get<ParseFailure>(tree.error()));
      }
    }
    auto document = parse_file(input);
    if (!document) {
      EXPECT_FALSE(report_text(document.error()).empty());
    }
    auto value = parse_var_value(input);
    if (!value) {
      EXPECT_FALSE(report_text(value.error()).empty());
    }
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "in [" << input << "]";
      return;
    }
  }
}

TEST(GrammarRandomInput, UntrackedParseAgreesWithTrackedParse) {
  DocumentGenerator generator(5);
  std::mt19937 random(13);
  for (int round = 0; round < kDocuments; ++round) {
    const std::string document = generator.document();
    const std::string input = round % 2 == 0 ? document : mutated(document, random);
    for (Rule entry : {Rule::file, Rule::var_value}) {
      expect_untracked_parse_agrees(entry, input);
    }
    // Every suffix starts somewhere inside a token or between tokens.
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, input.size())(random);
    expect_untracked_parse_agrees(Rule::var_value, std::string_view(input).substr(from));
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "in [" << input << "]";
      return;
    }
  }
}

TEST(GrammarRandomInput, RandomBytesFailCleanlyAndRender) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < kDocuments; ++round) {
    std::string input(std::uniform_int_distribution<std::size_t>(0, 64)(random), '\0');
    for (char& character : input) {
      character = static_cast<char>(byte(random));
    }
    auto tree = parse(Rule::file, input);
    if (!tree && std::holds_alternative<ParseFailure>(tree.error())) {
      expect_failure_record_shape(input, std::get<ParseFailure>(tree.error()));
    }
    auto document = parse_file(input);
    if (!document) {
      EXPECT_FALSE(report_text(document.error()).empty());
    }
    // Every point and stretch of the bytes renders, whatever they hold.
    const std::size_t start = std::uniform_int_distribution<std::size_t>(0, input.size())(random);
    const std::size_t end = std::uniform_int_distribution<std::size_t>(start, input.size())(random);
    EXPECT_FALSE(report_text(make_located_error(input, start, end, "m")).empty());
    EXPECT_FALSE(
        report_text(make_syntax_error(input, ParseFailure{start, {Rule::EOI}, {}})).empty());
  }
}

}  // namespace
}  // namespace zavuro
