#pragma once

#include <optional>
#include <string_view>

#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro::fast_path {

// The tree the grammar gives `input` from Rule::file or Rule::var_value, by a
// hand-written recognizer: the same nodes in the same order. std::nullopt when
// the grammar would not match, when nesting passes kMaxNestingDepth, or for
// any other entry rule; the grammar's engine then decides and explains. Needs
// the stack that parse() guarantees.
std::optional<ParseTree> fast_parse(Rule entry, std::string_view input);

}  // namespace zavuro::fast_path
