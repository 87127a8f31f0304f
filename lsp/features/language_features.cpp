/*
 * Ties the protocol's method names to their handlers and tells the client which features exist.
 * The table and the capabilities are separate lists that have to be kept in step by hand, since a
 * client goes by the capabilities when it decides what to request.
 */
#include "features/language_features.hpp"

#include <array>

#include "features/feature_handlers.hpp"
#include "features/semantic_tokens.hpp"

namespace qor_lsp {
namespace {

// The size is written out: an eleventh row would not compile, and a missing one would leave an
// entry with an empty name.
constexpr std::array<FeatureMethod, 10> kMethods = {{
    {"textDocument/definition", definition},
    {"textDocument/references", references},
    {"textDocument/prepareRename", prepare_rename},
    {"textDocument/rename", rename},
    {"textDocument/hover", hover},
    {"textDocument/completion", completion},
    {"textDocument/documentSymbol", document_symbols},
    {"textDocument/foldingRange", folding_ranges},
    {"textDocument/semanticTokens/full", semantic_tokens_full},
    {"textDocument/semanticTokens/range", semantic_tokens_range},
}};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const FeatureMethod> language_feature_methods() {
  return kMethods;
}

nlohmann::json language_feature_capabilities() {
  return nlohmann::json{
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"$", "(", "[", ","}}}},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", semantic_tokens_legend()}, {"full", true}, {"range", true}}},
  };
}

}  // namespace qor_lsp
