#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tree/parse_tree.hpp"

namespace zavuro::format {

// The top-level nodes of a text parsed a piece at a time: the items of every
// piece in order, then the end of the last piece. Each piece but the last
// holds at least one item. Holds one piece's tree at a time.
//
// Every item ends with its ";" and no rule looks past it, so pieces of whole
// items parse as they would within the whole text as long as no comment runs
// from one piece into the next, which the comparison of the gaps between
// tokens checks: put together, their trees are the whole text's tree.
class OutputPieces {
 public:
  struct Node {
    // The node's index in the tree of its piece, tree().
    std::uint32_t index;
    // Where the node's piece starts in the whole text.
    std::size_t piece_start;
  };

  // Throws InternalFault if a piece does not parse or does not start a line.
  OutputPieces(std::string_view text, std::span<const std::size_t> piece_starts);

  // The next top-level node, none after the last piece's end.
  std::optional<Node> next();
  // The tree of the piece of the last node next() gave.
  const ParseTree& tree() const { return *tree_; }

 private:
  void parse_piece();

  std::string_view text_;
  std::span<const std::size_t> piece_starts_;
  std::size_t piece_ = 0;
  std::size_t piece_start_ = 0;
  bool piece_has_item_ = false;
  std::optional<ParseTree> tree_;
  // The piece's top-level nodes left: from `next_` to `end_`.
  std::uint32_t next_ = 0;
  std::uint32_t end_ = 0;
};

}  // namespace zavuro::format
