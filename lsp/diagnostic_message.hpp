#pragma once

#include <string>

#include "parser/error.hpp"

namespace qor_lsp {

// What an editor shows of an error: the outermost message (after `lead`),
// then each cause on a line of its own. The source lines and underlines of
// the terminal's report are left out: the editor marks the place itself.
std::string diagnostic_message(const zavuro::QORError& error, const std::string& lead = {});

}  // namespace qor_lsp
