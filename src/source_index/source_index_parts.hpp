#pragma once

#include "source_index/source_index.hpp"

// The passes that build a SourceIndex from its tokens, in the order they run.
namespace zavuro::source_index_parts {

// The first token in [from, end) that is not a comment; `end` when none.
inline std::uint32_t next_code_token(const SourceIndex& index, std::uint32_t from,
                                     std::uint32_t end) {
  while (from < end && index.tokens[from].kind == SourceTokenKind::Comment) {
    ++from;
  }
  return from;
}

void split_statements(SourceIndex& index);
void gather_variables(SourceIndex& index);
void gather_requirements(SourceIndex& index);
void gather_folds(SourceIndex& index);

}  // namespace zavuro::source_index_parts
