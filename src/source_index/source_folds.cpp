/*
 * Derives the foldable line ranges from the scanned tokens alone. Two passes append to the same
 * fold list, first for brackets and then for comments, and a sort puts the result in order of
 * start line. A region that would begin and end on one line is not recorded.
 */
#include <algorithm>

#include "base/stable_sort.hpp"
#include "source_index/source_index_parts.hpp"

namespace zavuro::source_index_parts {
namespace {

void gather_bracket_folds(SourceIndex& index) {
  std::vector<std::uint32_t> open;
  for (std::uint32_t t = 0; t < index.tokens.size(); ++t) {
    const SourceToken& token = index.tokens[t];
    if (token.is_punctuation('[') || token.is_punctuation('(')) {
      open.push_back(t);
    } else if (token.is_punctuation(']') || token.is_punctuation(')')) {
      if (open.empty()) {
        continue;
      }
      const SourceToken& opening = index.tokens[open.back()];
      open.pop_back();
      if (opening.line < token.line) {
        index.folds.push_back(FoldRegion{opening.line, token.line, false});
      }
    } else if (token.is_punctuation(';')) {
      // Dropping the brackets still open keeps an unclosed one from pairing with a closing bracket
      // in a later statement.
      open.clear();
    }
  }
}

void gather_comment_folds(SourceIndex& index) {
  std::uint32_t run_start = 0;
  std::uint32_t run_end = 0;
  bool in_run = false;
  std::uint32_t previous_line = kNoIndex;
  for (const SourceToken& token : index.tokens) {
    const bool alone = token.kind == SourceTokenKind::Comment && token.line != previous_line;
    previous_line = token.line;
    if (!alone) {
      if (token.kind != SourceTokenKind::Comment && in_run) {
        if (run_end > run_start) {
          index.folds.push_back(FoldRegion{run_start, run_end, true});
        }
        in_run = false;
      }
      continue;
    }
    if (in_run && token.line == run_end + 1) {
      run_end = token.line;
      continue;
    }
    if (in_run && run_end > run_start) {
      index.folds.push_back(FoldRegion{run_start, run_end, true});
    }
    run_start = run_end = token.line;
    in_run = true;
  }
  // A run that reaches the end of the text has no later token to close it.
  if (in_run && run_end > run_start) {
    index.folds.push_back(FoldRegion{run_start, run_end, true});
  }
}

}  // namespace

void gather_folds(SourceIndex& index) {
  gather_bracket_folds(index);
  gather_comment_folds(index);
  // Bracket folds are recorded at their closing bracket, so an inner one comes before the outer
  // one that starts above it.
  zavuro::stable_sort(
      index.folds.begin(), index.folds.end(),
      [](const FoldRegion& a, const FoldRegion& b) { return a.start_line < b.start_line; });
}

}  // namespace zavuro::source_index_parts
