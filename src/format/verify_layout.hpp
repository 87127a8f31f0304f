#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "tree/parse_tree.hpp"

namespace zavuro::format {

// Throws InternalFault unless `output` parses to a tree of the same rules in
// the same shape as `input_tree`, with the same tokens and comments in the
// same order as its input. `piece_starts` (ascending, each at the start of an
// item and of a line) cut the output into pieces that are parsed and compared
// one at a time, so that only one piece's tree is held beside the input's.
void verify_layout(const ParseTree& input_tree, std::string_view output,
                   std::span<const std::size_t> piece_starts = {});

}  // namespace zavuro::format
