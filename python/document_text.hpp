#pragma once

#include <expected>
#include <optional>
#include <string>

#include "argument_parsing.hpp"
#include "parser/model.hpp"

namespace vazazade {

// Parses and checks a document as `parse` does, or as `parse_with_externals`
// does when `externals` is given (its entries in the dict's order). The error
// is the report the module raises as a ValueError.
std::expected<zavuro::QORQueryFile, std::string> parse_document_text(
    const std::string& qor, std::optional<TextMap> externals);

}  // namespace vazazade
