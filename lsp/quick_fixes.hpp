#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "text_positions.hpp"

namespace qor_lsp {

// The answer to textDocument/codeAction: for each of the request's
// diagnostics whose message holds "(Did you mean: X)" and whose range covers
// one name in `text`, a preferred quick fix that puts X in its place.
nlohmann::json quick_fixes(std::string_view uri, std::string_view text,
                           const TextPositions& positions, const nlohmann::json& params);

}  // namespace qor_lsp
