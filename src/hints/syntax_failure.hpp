#pragma once

#include <optional>
#include <string_view>

#include "grammar/parser.hpp"
#include "parser/error.hpp"

namespace zavuro {

// The grammar's failure behind `error` when `error` is the syntax error of
// the document `text`: its rule lists, which the message only names. None for
// any other error.
std::optional<ParseFailure> syntax_failure(std::string_view text, const QORError& error);

// Whether the grammar takes `text` as a document.
bool grammar_accepts(std::string_view text);

}  // namespace zavuro
