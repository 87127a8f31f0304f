/*
 * Parses a text piece by piece and hands out the top-level nodes of all pieces as one sequence.
 * The constructor parses the first piece, and `next` parses the following one when it reaches an
 * EOI before the last piece. Each parse replaces the tree, so a node's index is good only until
 * `next` moves on.
 */
#include "format/output_pieces.hpp"

#include "base/internal_fault.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::format {
namespace {

[[noreturn]] void refuse() {
  throw InternalFault("formatting would change the document; refusing to write it");
}

}  // namespace

OutputPieces::OutputPieces(std::string_view text, std::span<const std::size_t> piece_starts)
    : text_(text), piece_starts_(piece_starts) {
  parse_piece();
}

void OutputPieces::parse_piece() {
  // `piece_starts_` leaves out the first piece: starts 10 and 25 in 40 bytes give [0, 10), [10,
  // 25) and [25, 40).
  piece_start_ = piece_ == 0 ? 0 : piece_starts_[piece_ - 1];
  const std::size_t piece_end =
      piece_ < piece_starts_.size() ? piece_starts_[piece_] : text_.size();
  if (piece_end < piece_start_ || piece_end > text_.size() ||
      (piece_ > 0 && text_[piece_start_ - 1] != '\n')) {
    throw InternalFault("should have cut the output at the starts of lines, in order");
  }
  // The old tree goes before the next is built.
  tree_.reset();
  auto parsed = parse_document_tree(text_.substr(piece_start_, piece_end - piece_start_));
  if (!parsed) {
    refuse();
  }
  tree_.emplace(std::move(*parsed));
  const ParseNode::ChildRange top = tree_->top_level();
  if (top.empty()) {
    refuse();
  }
  // Node 0 is the root, so its first child is node 1.
  next_ = 1;
  end_ = tree_->nodes().subtree_end(0);
  piece_has_item_ = false;
}

std::optional<OutputPieces::Node> OutputPieces::next() {
  while (next_ != end_) {
    const std::uint32_t index = next_;
    next_ = tree_->nodes().subtree_end(index);
    if (tree_->nodes().rule(index) != Rule::EOI) {
      piece_has_item_ = true;
      return Node{index, piece_start_};
    }
    // Only the last piece's EOI reaches the caller.
    if (piece_ == piece_starts_.size()) {
      return Node{index, piece_start_};
    }
    if (!piece_has_item_) {
      refuse();
    }
    ++piece_;
    parse_piece();
  }
  return std::nullopt;
}

}  // namespace zavuro::format
