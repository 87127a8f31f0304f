#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "feature_request.hpp"

namespace qor_lsp {

// A request method served by a language feature ("textDocument/hover", ...),
// every one of them about the document named by params.textDocument.uri.
struct FeatureMethod {
  std::string_view method;
  FeatureHandler handler;
};

// The language features: hover, definition, references, rename, completion,
// document symbols, folding ranges and semantic tokens.
std::span<const FeatureMethod> language_feature_methods();

// What those features add to the server's capabilities in the answer to
// "initialize" (hoverProvider, semanticTokensProvider with its legend, ...).
nlohmann::json language_feature_capabilities();

}  // namespace qor_lsp
