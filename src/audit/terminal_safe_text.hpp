#pragma once

#include <string>
#include <string_view>

namespace zavuro::audit {

// A text from the document or the record as the report shows it: control
// characters (C0, DEL, C1) and the controls that reorder the text around
// them (U+202A-U+202E, U+2066-U+2069) written as \uXXXX, so that what an
// input holds can neither drive the terminal nor make a line read other than
// it is. Every other byte is kept.
std::string terminal_safe_text(std::string_view text);

}  // namespace zavuro::audit
