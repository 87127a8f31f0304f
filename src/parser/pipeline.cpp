/*
 * Parses a text into a document, a document tree or a single variable value, checking its size
 * before any parsing. A document is first read and built statement by statement; if the reader
 * refuses the text, that result is discarded, and the whole text is parsed into a tree and built
 * from scratch. The external values move into the first builder and are taken back for the second
 * pass. Expected failures travel as QORError values through each step.
 */
#include "parser/pipeline.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "base/input_size_limit.hpp"
#include "fast_path/fast_parse.hpp"
#include "grammar/parser.hpp"
#include "parser/builders.hpp"
#include "parser/last_appearances.hpp"
#include "parser/statement_builder.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

bool input_too_large(std::string_view text) {
  // The comparison is strict: a text of exactly kLargestInputBytes is still accepted.
  return text.size() > kLargestInputBytes;
}

QORError input_too_large_error() {
  return make_plain_error("input is too large: 4 GiB or more");
}

QORError grammar_error(std::string_view text, const GrammarError& error) {
  if (const auto* failure = std::get_if<ParseFailure>(&error)) {
    return make_syntax_error(text, *failure);
  }
  // Whatever is not a ParseFailure is taken to be a NestingLimitExceeded; with a further
  // alternative in the variant, std::get would throw here.
  return make_nesting_limit_error(text, std::get<NestingLimitExceeded>(error).position);
}

std::optional<ParseNode> first_top_level_node(const ParseTree& tree) {
  auto nodes = tree.top_level();
  if (nodes.empty()) {
    return std::nullopt;
  }
  return *nodes.begin();
}

// The whole tree, then the statements: for texts the recognizer does not take
// or refuses, whose error (or, should they match after all, whose document)
// the grammar's engine decides.
std::expected<QORQueryFile, QORError> build_from_tree(std::string_view text,
                                                      ExternalValues externals,
                                                      std::size_t input_size,
                                                      std::size_t minimum_expansion_limit) {
  auto parsed = parse_document_tree(text);
  if (!parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  // Nodes point at their tree, so the tree stays in this frame while they live.
  const ParseTree tree = std::move(*parsed);
  std::optional<ParseNode> file = first_top_level_node(tree);
  if (!file) {
    return std::unexpected(make_plain_error("File should have a child rule"));
  }
  return build_file(*file, std::move(externals), input_size, minimum_expansion_limit);
}

// Each statement is built as the recognizer reads it and its tree dropped, so
// a build never holds the whole tree, and a binding is dropped after the last
// statement that can read it. A syntax error anywhere outranks the
// first failed statement, so after one the rest is only read.
std::expected<QORQueryFile, QORError> build_document(std::string_view text,
                                                     ExternalValues externals,
                                                     std::size_t external_text_bytes,
                                                     std::size_t minimum_expansion_limit) {
  // Only the text's own length is tested; the external bytes count in input_size below but not
  // against this limit.
  if (input_too_large(text)) {
    return std::unexpected(input_too_large_error());
  }
  // A text of 1000 bytes with 200 external bytes gives 1200. Both passes get this same figure, so
  // the fallback does not build under a different size.
  const std::size_t input_size = text.size() + external_text_bytes;
  fast_path::FileStatements statements(text);
  {
    StatementBuilder builder(std::move(externals), input_size, minimum_expansion_limit);
    LastAppearances appearances(text);
    QORQueryFile document;
    std::optional<QORError> failed;
    // The loop runs to the null pointer even after a failed build, because refused() is consulted
    // only once reading has stopped.
    while (const ParseTree* statement = statements.next()) {
      if (!failed) {
        const ParseNode node = *statement->top_level().begin();
        if (auto built = builder.build(node, document); !built) {
          failed = std::move(built.error());
        }
        // Names are dropped after the build, since the statement itself may read them. If a
        // statement ends at 50, a name last seen at 40 is forgotten now, while one seen again at
        // 70 stays bound.
        appearances.for_each_ending_before(node.end(),
                                           [&](std::string_view name) { builder.forget(name); });
      }
    }
    // Refusal is tested before `failed`, so a build error is returned only if the reader accepted
    // the text; otherwise the second pass decides the outcome.
    if (!statements.refused()) {
      if (failed) {
        return std::unexpected(std::move(*failed));
      }
      return document;
    }
    // The externals were moved into the builder, so they must be taken back before the block ends
    // and destroys it. The partial document and any stored error go with it, before the whole tree
    // is made.
    externals = std::move(builder).take_externals();
  }
  return build_from_tree(text, std::move(externals), input_size, minimum_expansion_limit);
}

std::expected<VarValue, QORError> build_var_value(std::string_view text) {
  if (input_too_large(text)) {
    return std::unexpected(input_too_large_error());
  }
  auto parsed = parse(Rule::var_value, text);
  if (!parsed) {
    return std::unexpected(grammar_error(text, parsed.error()));
  }
  const ParseTree tree = std::move(*parsed);
  std::optional<ParseNode> value = first_top_level_node(tree);
  if (!value) {
    return std::unexpected(make_plain_error("var_value should have a child"));
  }
  // A lone value is built against an empty variable table and a budget based on its own text size,
  // so it shares neither bindings nor spending with a document.
  const VariableTable variables;
  ExpansionBudget budget(text.size());
  // The node and context arguments select the overload that builds from a tree, not this function
  // again.
  auto built = build_var_value(*value, BuildContext{variables, budget});
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  return std::move(built->value);
}

}  // namespace

std::expected<ParseTree, QORError> parse_document_tree(std::string_view text) {
  if (input_too_large(text)) {
    return std::unexpected(input_too_large_error());
  }
  auto parsed = parse(Rule::file, text);
  if (!parsed) {
    return std::unexpected(grammar_error(text, parsed.error()));
  }
  return std::move(*parsed);
}

std::expected<QORQueryFile, QORError> parse_file(std::string_view text) {
  return parse_file_with_externals(text, {});
}

std::expected<QORQueryFile, QORError> parse_file_with_externals(std::string_view text,
                                                                ExternalValues externals,
                                                                std::size_t external_text_bytes) {
  return parse_file_with_expansion_minimum(text, std::move(externals), external_text_bytes,
                                           ExpansionBudget::kMinimumLimit);
}

std::expected<QORQueryFile, QORError> parse_file_with_expansion_minimum(
    std::string_view text, ExternalValues externals, std::size_t external_text_bytes,
    std::size_t minimum_expansion_limit) {
  // The lambda captures `externals` by reference and moves from it, so it may run only once and
  // must finish before this call returns.
  return with_enough_stack([&] {
    return build_document(text, std::move(externals), external_text_bytes, minimum_expansion_limit);
  });
}

std::expected<VarValue, QORError> parse_var_value(std::string_view text) {
  return with_enough_stack([&] { return build_var_value(text); });
}

}  // namespace zavuro
