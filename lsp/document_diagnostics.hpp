#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "extern_configuration.hpp"
#include "text_positions.hpp"

namespace qor_lsp {

// The protocol's diagnostics (an array) for `text` checked with `externs`:
// first one per problem of the extern values, at the text's start, then one
// per error of the document in the order zavuro::all_document_errors gives
// them. Each error's range is the span of the link that places it (a stretch:
// its bytes; a point: the character there, or an empty range at a line's or
// the text's end); an error without a place is put where
// zavuro::too_large_number_place finds its number, else at the text's start.
// The first error's message ends with a line "help: ..." when the command
// line would show help for it.
nlohmann::json document_diagnostics(std::string_view text, const DocumentExterns& externs,
                                    PositionEncoding encoding);

}  // namespace qor_lsp
