#pragma once

#include <string_view>
#include <vector>

#include "source_index/source_token.hpp"

namespace zavuro {

// Every token of `text`, valid document or not, in order, in one pass. Lines
// end at "\n", "\r\n" or a lone "\r"; a comment that a lone "\r" interrupts
// (the grammar reads on to the "\n") continues as a second comment token on
// the next line. Whitespace gives no token. Texts of 4 GiB or more are
// refused with InternalFault: offsets are 32-bit, as in the parse tree.
std::vector<SourceToken> scan_source(std::string_view text);

}  // namespace zavuro
