#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_index/source_token.hpp"

namespace zavuro {

inline constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

enum class StatementKind : std::uint8_t { Extern, Assignment, Requirement, Other };

// The tokens of one item, up to and including its ";" (or to the end of the
// text): tokens[first_token, end_token). Bytes [start, end) run from its first
// token that is not a comment to its last.
struct SourceStatement {
  std::uint32_t first_token;
  std::uint32_t end_token;
  std::uint32_t start;
  std::uint32_t end;
  StatementKind kind;
  bool terminated;  // ends with ";"
};

// `extern $x;` (is_extern, empty value) or `$x = value;`. The binding is seen
// by what follows its statement: `$x = [$x, ...]` uses the earlier $x.
struct VariableBinding {
  std::uint32_t name_token;
  std::uint32_t statement;
  std::uint32_t value_start;
  std::uint32_t value_end;
  std::uint32_t visible_from;
  bool is_extern;
};

// A variable token. `binding` is the binding it makes (is_binding) or the
// one it reads (kNoIndex when none above it); `name` numbers the distinct
// variable names of the text.
struct VariableOccurrence {
  std::uint32_t token;
  std::uint32_t binding;
  std::uint32_t name;
  bool is_binding;
};

// A top-level SELECT or LIMIT item. The quantity is the text between the
// keyword and FROM; the description and priority tokens (a string, number or
// variable) are kNoIndex when absent.
struct SourceRequirement {
  std::uint32_t statement;
  std::uint32_t keyword_token;
  std::uint32_t quantity_start;
  std::uint32_t quantity_end;
  std::uint32_t description_token;
  std::uint32_t priority_token;
};

// Lines that can fold: a bracket list or call whose brackets stand on
// different lines (from the opening line to the closing one), or a run of
// comments each alone on consecutive lines.
struct FoldRegion {
  std::uint32_t start_line;
  std::uint32_t end_line;
  bool comment;
};

// A tolerant view of any QOR text, built in time linear in its size (plus a
// sort of the fold regions): tokens, items, variables and requirements. On a
// valid document it reads tokens where the grammar reads them.
struct SourceIndex {
  std::string_view text;
  std::vector<SourceToken> tokens;
  std::vector<SourceStatement> statements;
  std::vector<VariableBinding> bindings;
  std::vector<VariableOccurrence> occurrences;  // in token order
  std::vector<std::string_view> names;          // by VariableOccurrence::name
  std::vector<SourceRequirement> requirements;
  std::vector<FoldRegion> folds;  // by start line

  std::string_view token_text(std::uint32_t token) const { return tokens[token].text(text); }
  std::string_view binding_name(const VariableBinding& binding) const {
    return token_text(binding.name_token);
  }
  std::string_view binding_value(const VariableBinding& binding) const {
    return text.substr(binding.value_start, binding.value_end - binding.value_start);
  }

  // The token holding byte `offset`, else one that ends right there (a cursor
  // just after a word); none between tokens.
  std::optional<std::uint32_t> token_at(std::size_t offset) const;
  // The first token that starts at or after `offset`.
  std::uint32_t first_token_from(std::size_t offset) const;
  // The occurrence of a variable token, if it is one.
  const VariableOccurrence* occurrence_of_token(std::uint32_t token) const;
  // The statement holding token `token`.
  std::uint32_t statement_of_token(std::uint32_t token) const;
};

SourceIndex index_source(std::string_view text);

// The text of a string token: the quotes taken off, a doubled quote made one.
std::string string_token_value(std::string_view token_text);

}  // namespace zavuro
