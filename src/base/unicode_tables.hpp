#pragma once

#include <string_view>

namespace zavuro {

// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The Unicode version the tables were generated from.
std::string_view unicode_version();

// False for the general categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and for Zs
// except U+0020 itself.
bool is_printable(char32_t code_point);

// True for characters with the Grapheme_Extend property (combining marks and
// the like).
bool is_grapheme_extend(char32_t code_point);

}  // namespace zavuro
