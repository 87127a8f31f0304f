/*
 * Builds the index of a source text and answers position queries on it. The passes fill one
 * SourceIndex in turn: statements are split first because the variable and requirement passes walk
 * them. The lookups are binary searches that rely on tokens, statements and occurrences lying in
 * text order. The index keeps views into the text, so the text must outlive it.
 */
#include "source_index/source_index.hpp"

#include <algorithm>

#include "source_index/source_index_parts.hpp"
#include "source_index/source_scanner.hpp"

namespace zavuro {

SourceIndex index_source(std::string_view text) {
  SourceIndex index;
  index.text = text;
  index.tokens = scan_source(text);
  source_index_parts::split_statements(index);
  source_index_parts::gather_variables(index);
  source_index_parts::gather_requirements(index);
  source_index_parts::gather_folds(index);
  return index;
}

std::uint32_t SourceIndex::first_token_from(std::size_t offset) const {
  auto found =
      std::lower_bound(tokens.begin(), tokens.end(), offset,
                       [](const SourceToken& token, std::size_t at) { return token.start < at; });
  return static_cast<std::uint32_t>(found - tokens.begin());
}

std::optional<std::uint32_t> SourceIndex::token_at(std::size_t offset) const {
  // Searching from offset + 1 finds the token after the last one starting at or before offset.
  // With tokens [4, 7) and [7, 9), offset 7 gives the second; without the second, it gives the
  // first by its end.
  std::uint32_t after = first_token_from(offset + 1);
  if (after == 0) {
    return std::nullopt;
  }
  std::uint32_t candidate = after - 1;
  const SourceToken& token = tokens[candidate];
  if (offset < token.end || offset == token.end) {
    return candidate;
  }
  return std::nullopt;
}

const VariableOccurrence* SourceIndex::occurrence_of_token(std::uint32_t token) const {
  auto found = std::lower_bound(
      occurrences.begin(), occurrences.end(), token,
      [](const VariableOccurrence& occurrence, std::uint32_t at) { return occurrence.token < at; });
  if (found == occurrences.end() || found->token != token) {
    return nullptr;
  }
  return &*found;
}

std::uint32_t SourceIndex::statement_of_token(std::uint32_t token) const {
  // With statements ending at tokens 4 and 9, token 4 belongs to statement 1, since end_token is
  // exclusive. A token past the last statement gives statements.size().
  auto found = std::upper_bound(
      statements.begin(), statements.end(), token,
      [](std::uint32_t at, const SourceStatement& statement) { return at < statement.end_token; });
  return static_cast<std::uint32_t>(found - statements.begin());
}

std::string string_token_value(std::string_view token_text) {
  std::string value;
  if (token_text.empty()) {
    return value;
  }
  std::string_view inner = token_text.substr(1);
  // A string left open may have no closing quote to take off.
  if (!inner.empty() && inner.back() == '"') {
    inner.remove_suffix(1);
  }
  value.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    value.push_back(inner[i]);
    // Skipping the second quote of a pair turns "a""b" into a"b.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') {
      ++i;
    }
  }
  return value;
}

}  // namespace zavuro
