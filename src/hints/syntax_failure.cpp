/*
 * Parses the text again to recover the structured grammar failure behind an already reported
 * error, or just to test acceptance, with both entry points checking the size limit before the
 * parse runs.
 */
#include "hints/syntax_failure.hpp"

#include <variant>

#include "base/input_size_limit.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

std::expected<ParseTree, GrammarError> parse_document(std::string_view text) {
  return with_enough_stack([text] { return parse(Rule::file, text); });
}

}  // namespace

std::optional<ParseFailure> syntax_failure(std::string_view text, const QORError& error) {
  if (error.links().size() != 1 || text.size() > kLargestInputBytes) {
    return std::nullopt;
  }
  const auto* located = std::get_if<LocatedLink>(&error.links().front());
  if (located == nullptr || located->diagnostic.end) {
    return std::nullopt;
  }
  auto parsed = parse_document(text);
  if (parsed) {
    return std::nullopt;
  }
  const auto* failure = std::get_if<ParseFailure>(&parsed.error());
  // Position and message must both match to tie the fresh failure to `error`; a different error at
  // the same position is told apart by its message.
  if (failure == nullptr || failure->position != located->diagnostic.start ||
      syntax_message(failure->expected, failure->unexpected) != located->diagnostic.message) {
    return std::nullopt;
  }
  return *failure;
}

bool grammar_accepts(std::string_view text) {
  return text.size() <= kLargestInputBytes && parse_document(text).has_value();
}

}  // namespace zavuro
