#pragma once

#include <nlohmann/json.hpp>

namespace qor_lsp {

// The legend announced in the capabilities: the token types and modifiers
// that the numbers of semantic tokens index.
nlohmann::json semantic_tokens_legend();

}  // namespace qor_lsp
