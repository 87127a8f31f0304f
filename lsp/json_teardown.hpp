#pragma once

#include <nlohmann/json.hpp>

namespace qor_lsp {

// Empties `value` without allocating: the JSON library's own release of a
// large array or object first allocates room for its members, which fails
// when memory has run out, and a destructor cannot fail.
void tear_down(nlohmann::json& value) noexcept;

}  // namespace qor_lsp
