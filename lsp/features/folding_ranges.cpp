#include <algorithm>
#include <vector>

#include "features/feature_handlers.hpp"
#include "features/json_text.hpp"
#include "source_index/source_index.hpp"

namespace qor_lsp {

// Multi-line lists and calls fold up to the line before their closing
// bracket, which stays in view; runs of comment lines fold whole.
FeatureResult folding_ranges(const FeatureRequest& request) {
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  struct Fold {
    std::uint32_t start_line;
    std::uint32_t end_line;
    bool comment;
  };
  std::vector<Fold> folded;
  std::uint32_t last_start = zavuro::kNoIndex;
  for (const zavuro::FoldRegion& fold : index.folds) {
    const std::uint32_t end = fold.comment ? fold.end_line : fold.end_line - 1;
    if (end <= fold.start_line) {
      continue;
    }
    // Of brackets opening on one line, the one that closes last folds.
    if (fold.start_line == last_start) {
      folded.back().end_line = std::max(folded.back().end_line, end);
      continue;
    }
    last_start = fold.start_line;
    folded.push_back(Fold{fold.start_line, end, fold.comment});
  }
  JsonText json;
  json.raw("[");
  for (std::size_t i = 0; i < folded.size(); ++i) {
    json.raw(i == 0 ? "{\"endLine\":" : ",{\"endLine\":");
    json.number(folded[i].end_line);
    json.raw(folded[i].comment ? ",\"kind\":\"comment\",\"startLine\":" : ",\"startLine\":");
    json.number(folded[i].start_line);
    json.raw("}");
  }
  json.raw("]");
  return FeatureAnswer::encoded(json.take());
}

}  // namespace qor_lsp
