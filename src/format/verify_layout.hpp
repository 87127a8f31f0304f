#pragma once

#include <string_view>

#include "format/token_stream.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro::format {

// Throws InternalFault unless `output` parses to a tree of the same rules in
// the same shape as `input_tree` and holds the same tokens and comments, in
// the same order, as `input` (the stream read from that tree).
void verify_layout(const ParseTree& input_tree, const TokenStream& input, std::string_view output);

}  // namespace zavuro::format
