#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "parser/error.hpp"

namespace zavuro {

// The canonical layout of a QOR document: one item per line, single spaces
// between tokens, selector lists broken one selector per line when a line
// would pass 100 columns, every comment kept. Only the space between tokens
// changes. A document that does not parse gives the same error as parse_file.
// Throws InternalFault rather than return a text whose tokens or comments
// differ from the input's.
std::expected<std::string, QORError> format_document(std::string_view text);

}  // namespace zavuro
