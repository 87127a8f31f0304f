// Times each language feature of `qor lsp` on one document, called as the
// server calls it, and the source index alone; the median of a few runs.
//
//   lsp_features_bench DOCUMENT [--one-line]
//
// --one-line puts the whole document on one line (comments dropped, line
// breaks made blanks), where a conversion of positions that restarted at each line's
// start would cost the whole text each time. The cursor of the requests
// that need one stands on the middle variable use of the document.
// Not a test: it checks nothing beyond that each feature answers.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "feature_request.hpp"
#include "features/language_features.hpp"
#include "source_index/source_index.hpp"
#include "text_positions.hpp"

namespace {

template <typename Run>
double median_milliseconds(Run&& run) {
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lsp_features_bench DOCUMENT [--one-line]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (argc > 2 && std::string(argv[2]) == "--one-line") {
    // Without its comments, which would otherwise run to the end.
    std::string joined;
    std::size_t kept = 0;
    for (const zavuro::SourceToken& token : zavuro::index_source(text).tokens) {
      if (token.kind == zavuro::SourceTokenKind::Comment) {
        joined.append(text, kept, token.start - kept);
        kept = token.end;
      }
    }
    joined.append(text, kept);
    std::replace_if(joined.begin(), joined.end(), [](char c) { return c == '\n' || c == '\r'; },
                    ' ');
    text = std::move(joined);
  }
  const qor_lsp::TextPositions positions(text, qor_lsp::PositionEncoding::Utf16);
  const zavuro::SourceIndex index = zavuro::index_source(text);
  std::printf("%zu bytes, %zu lines, %zu tokens, %zu variable occurrences\n", text.size(),
              positions.line_count(), index.tokens.size(), index.occurrences.size());
  std::printf("%-36s %8.2f ms\n", "source index",
              median_milliseconds([&] { (void)zavuro::index_source(text); }));
  std::size_t cursor = 0;
  for (const zavuro::VariableOccurrence& occurrence : index.occurrences) {
    if (!occurrence.is_binding && index.tokens[occurrence.token].start >= text.size() / 2) {
      cursor = index.tokens[occurrence.token].start + 1;
      break;
    }
  }
  const std::string uri = "file:///bench.qor";
  nlohmann::json params{{"textDocument", {{"uri", uri}}},
                        {"position", positions.position(cursor)},
                        {"context", {{"includeDeclaration", true}}},
                        {"newName", "$renamed_in_bench"},
                        {"range", positions.range(text.size() / 2, text.size() / 2 + 4000)}};
  for (const qor_lsp::FeatureMethod& method : qor_lsp::language_feature_methods()) {
    const qor_lsp::FeatureRequest request{uri, text, positions, params};
    qor_lsp::FeatureResult result = method.handler(request);
    if (!result) {
      std::printf("%-36s refused: %s\n", std::string(method.method).c_str(),
                  result.error().message.c_str());
      continue;
    }
    const double milliseconds = median_milliseconds([&] { (void)method.handler(request); });
    std::printf("%-36s %8.2f ms  (%zu bytes of JSON)\n", std::string(method.method).c_str(),
                milliseconds, result->dump().size());
  }
  return 0;
}
