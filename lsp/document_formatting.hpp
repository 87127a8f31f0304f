#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "feature_request.hpp"
#include "text_positions.hpp"

namespace qor_lsp {

// The answer to textDocument/formatting: one edit that replaces the whole
// text by its canonical layout, or none when the text is laid out so already.
// A document that does not parse is refused (RequestFailed) with its error's
// line "LINE:COLUMN: error: MESSAGE".
JsonResult format_whole_document(std::string_view text, const TextPositions& positions);

// The answer to textDocument/rangeFormatting: the whole document is laid out,
// and the one edit that covers every change (the text between the longest
// unchanged start and end) is given when it lies within the lines of `range`;
// a layout that would change text outside them is refused (RequestFailed),
// as is a document that does not parse.
JsonResult format_document_range(std::string_view text, const TextPositions& positions,
                                 const nlohmann::json& range);

}  // namespace qor_lsp
