#pragma once

#include <string>

#include "parser/error.hpp"

namespace zavuro {

// The source excerpt of a located error: header, gutter, source line(s),
// underline and message, lines joined by line feeds, no final line feed.
std::string located_layout(const Diagnostic& diagnostic);

// Appends the marks under the source line to `out`: "^---" for a point,
// carets (and hyphens) over a stretch, after fill that keeps the line's tabs
// aligned.
void append_underline(std::string& out, const Diagnostic& diagnostic);

}  // namespace zavuro
