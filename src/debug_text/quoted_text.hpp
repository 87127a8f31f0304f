#pragma once

#include <string>
#include <string_view>

namespace vazazade {

// Appends `text` between double quotes. The quote, the backslash, NUL, tab,
// carriage return and line feed get backslash escapes; characters that are not
// printable or that extend a grapheme are written as \u{hex}; all others as
// themselves. Bytes that are not valid UTF-8 are written as U+FFFD.
void append_quoted_text(std::string& out, std::string_view text);

}  // namespace vazazade
