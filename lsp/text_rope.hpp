#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_positions.hpp"

namespace qor_lsp {

// A text under a run of edits. Its bytes lie in chunks, the nodes of a treap
// ordered by position, and each node sums up its subtree (bytes, line breaks,
// units of both encodings), so that finding a protocol position and replacing
// a range cost the tree's depth plus a chunk's length, whatever the text's
// size and the length of its lines.
//
// Positions resolve as TextPositions::offset resolves them, on the condition
// that the text is valid UTF-8 before and after each edit (its caller sees to
// it): then a character's units can be charged to its first byte.
class TextRope {
 public:
  explicit TextRope(std::string_view text);

  std::size_t size() const;
  // The byte offset of the protocol position (line, character), as
  // TextPositions::offset gives it.
  std::size_t offset(std::uint64_t line, std::uint64_t character, PositionEncoding encoding) const;
  // Replaces the bytes [start, end) with `text`; start <= end <= size().
  void replace(std::size_t start, std::size_t end, std::string_view text);
  std::string text() const;

 private:
  using NodeId = std::uint32_t;
  static constexpr NodeId kNoNode = UINT32_MAX;

  // What a run of bytes holds. `breaks` counts "\n", "\r\n" and a lone "\r"
  // as one each, a "\r" at the run's end as one.
  struct Summary {
    std::size_t bytes = 0;
    std::size_t breaks = 0;
    std::size_t utf16_units = 0;
    std::size_t utf8_units = 0;
    char first = 0;
    char last = 0;
  };
  struct Node {
    std::string chunk;
    NodeId left = kNoNode;
    NodeId right = kNoNode;
    std::uint32_t priority = 0;
    Summary own;
    Summary subtree;
  };

  static Summary joined(const Summary& before, const Summary& after);
  static Summary summary_of(std::string_view bytes);
  const Summary& subtree(NodeId node) const;
  void update(NodeId node);
  NodeId new_node(std::string_view chunk);
  void free_tree(NodeId root);
  NodeId built(std::string_view text);
  // The first `count` bytes of the tree at `root`, and the rest.
  std::pair<NodeId, NodeId> split(NodeId root, std::size_t count);
  NodeId merged(NodeId before, NodeId after);
  // Edits one chunk in place when [start, end) lies within it and it stays
  // small; false (and nothing changed) otherwise.
  bool replaced_within_chunk(NodeId node, std::size_t start, std::size_t end,
                             std::string_view text);

  // The shortest prefix holding `breaks` line breaks (1 <= breaks <= all).
  std::size_t prefix_with_breaks(std::size_t breaks) const;
  std::size_t units_before(std::size_t offset, PositionEncoding encoding) const;
  // The first byte at which the units counted through it exceed `units`, or
  // size() when there is none.
  std::size_t first_byte_past_units(std::uint64_t units, PositionEncoding encoding) const;
  char byte_at(std::size_t offset) const;

  std::vector<Node> nodes_;
  std::vector<NodeId> free_nodes_;
  NodeId root_ = kNoNode;
  std::uint64_t random_state_;
};

}  // namespace qor_lsp
