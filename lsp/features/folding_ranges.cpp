#include <algorithm>

#include "features/feature_handlers.hpp"
#include "source_index/source_index.hpp"

namespace qor_lsp {

// Multi-line lists and calls fold up to the line before their closing
// bracket, which stays in view; runs of comment lines fold whole.
FeatureResult folding_ranges(const FeatureRequest& request) {
  const zavuro::SourceIndex index = zavuro::index_source(request.text);
  nlohmann::json result = nlohmann::json::array();
  std::uint32_t last_start = zavuro::kNoIndex;
  for (const zavuro::FoldRegion& fold : index.folds) {
    const std::uint32_t end = fold.comment ? fold.end_line : fold.end_line - 1;
    if (end <= fold.start_line) {
      continue;
    }
    // Of brackets opening on one line, the one that closes last folds.
    if (fold.start_line == last_start) {
      nlohmann::json& previous = result.back()["endLine"];
      previous = std::max(previous.get<std::uint32_t>(), end);
      continue;
    }
    last_start = fold.start_line;
    nlohmann::json range{{"startLine", fold.start_line}, {"endLine", end}};
    if (fold.comment) {
      range["kind"] = "comment";
    }
    result.push_back(std::move(range));
  }
  return result;
}

}  // namespace qor_lsp
