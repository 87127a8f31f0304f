#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tree/parse_tree.hpp"

namespace zavuro::format {

// Lines longer than this break their selector lists, one selector per line.
inline constexpr std::size_t kLineWidth = 100;
inline constexpr std::size_t kIndentWidth = 4;

// The canonical text of a document, and where in it some of its items start
// (at the start of a line, in ascending order), a piece every so many bytes,
// for checking it a piece at a time.
struct LaidOut {
  std::string text;
  std::vector<std::size_t> piece_starts;
};

// Lays out the tokens and comments of a whole document's tree, its lines ended
// by CR LF when every line of the input is, else by LF.
LaidOut lay_out(const ParseTree& tree);

}  // namespace zavuro::format
