#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/builders.hpp"
#include "parser/declared_externs.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::testing {

// A document built from its whole tree, as before statements were built while
// the fast path read them.
inline std::expected<QORQueryFile, QORError> built_from_whole_tree(std::string_view text,
                                                                   ExternalValues externals) {
  auto tree = parse_document_tree(text);
  if (!tree) {
    return std::unexpected(std::move(tree.error()));
  }
  const ParseTree whole = std::move(*tree);
  return build_file(*whole.top_level().begin(), std::move(externals), text.size());
}

// The law of the build: statement by statement it gives the document, or the
// error, that the whole tree gives, without extern values and with a value for
// every extern declared. Empty when it holds, else what differs.
inline std::string streamed_build_disagreement(std::string_view text) {
  std::vector<ExternalValues> choices(1);
  if (const auto names = declared_extern_names(text)) {
    ExternalValues values;
    for (const std::string& name : *names) {
      values.emplace(name, VarValue{Quantity{Single{2}}});
    }
    choices.push_back(std::move(values));
  }
  for (const ExternalValues& externals : choices) {
    const auto streamed = parse_file_with_externals(text, externals);
    const auto whole = built_from_whole_tree(text, externals);
    if (streamed.has_value() != whole.has_value()) {
      return std::string("the streamed build ") + (streamed ? "succeeds" : "fails") +
             " where the whole tree's " + (whole ? "succeeds" : "fails");
    }
    if (streamed ? !(*streamed == *whole) : !(streamed.error() == whole.error())) {
      return streamed ? "the documents differ" : "the errors differ";
    }
  }
  return {};
}

}  // namespace zavuro::testing
