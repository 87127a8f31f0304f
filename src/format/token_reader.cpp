/*
 * Turns the tree's nodes and the text between them into one queue of tokens, on demand. `peek`
 * calls `read_more` until the queue is long enough; each call pushes the tokens of one gap, then
 * the tree token after it. A gap's first comment waits for the next token pushed, whichever kind
 * that is.
 */
#include "format/token_reader.hpp"

#include <cstring>

#include "base/internal_fault.hpp"
#include "format/character_count.hpp"
#include "format/token_node.hpp"

namespace zavuro::format {

namespace {

// Must be a power of two, as the queue finds its slots with a mask of size minus one.
constexpr std::size_t kFirstQueueSize = 64;

}  // namespace

TokenReader::TokenReader(const ParseTree& tree)
    : input_(tree.input()),
      gaps_(tree.input()),
      nodes_(tree.nodes()),
      tokens_(kFirstQueueSize),
      first_comments_(kFirstQueueSize) {}

// Reads the gap before the next token of the tree, then that token.
void TokenReader::read_more() {
  const PackedNode* node;
  for (;;) {
    // Also true when a skipped subtree ended beyond this run, or when the run held no further
    // token node.
    if (next_node_ - run_start_ >= run_.size()) {
      if (next_node_ >= nodes_.size()) {
        throw InternalFault("should have found no token after the end of the document");
      }
      run_ = nodes_.run(next_node_);
      run_start_ = next_node_;
    }
    node = run_.data() + (next_node_ - run_start_);
    const PackedNode* const run_end = run_.data() + run_.size();
    while (node != run_end && !is_token_node(node->rule_and_extent)) {
      ++node;
    }
    next_node_ = run_start_ + static_cast<std::uint32_t>(node - run_.data());
    if (node != run_end) {
      break;
    }
  }
  const std::uint32_t index = next_node_;
  const std::uint32_t extent = packed_extent(node->rule_and_extent);
  next_node_ = extent == 1 ? index + 1 : nodes_.subtree_end(*node, index);
  const std::uint32_t start = node->start;
  const std::uint32_t end = node->end;
  // A gap of nothing or of one space holds no token, comment or line end.
  const std::size_t position = gaps_.position();
  if (start != position && (start != position + 1 || input_[position] != ' ')) {
    read_gap(start);
  }
  gaps_.pass_token(end);
  push(packed_rule(node->rule_and_extent) == Rule::EOI ? TokenKind::End : TokenKind::Word, start,
       end, width(start, end), gaps_.token_blank_before());
}

void TokenReader::read_gap(std::size_t end) {
  for (;;) {
    const GapScanner::Found found = gaps_.next(end);
    if (found == GapScanner::Found::Nothing) {
      return;
    }
    if (found == GapScanner::Found::Token) {
      // Punctuation and "extern" are ASCII: a character a byte.
      push(gaps_.token_kind(), gaps_.token_start(), gaps_.token_end(),
           gaps_.token_end() - gaps_.token_start(), gaps_.token_blank_before());
    } else if (!comments_pending_) {
      // Later comments before the same token are passed over; `push` clears the flag.
      comments_pending_ = true;
      first_comment_ = gaps_.comment();
    }
  }
}

std::uint32_t TokenReader::width_beyond_ascii(std::uint32_t start, std::uint32_t end) {
  // The known ASCII stretch ended before this token, so look again from its start.
  if (ascii_until_ < start) {
    ascii_until_ = next_non_ascii(start);
    if (end <= ascii_until_) {
      return end - start;
    }
  }
  // The next search starts after this token. For [5, 9) with a two-byte character at 7, the scan
  // stops at 7 and the width is 3.
  ascii_until_ = next_non_ascii(end);
  return character_count(input_.substr(start, end - start));
}

std::size_t TokenReader::next_non_ascii(std::size_t from) const {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t position = from;
  // Eight bytes at a time; the loop below finds the exact byte within a word, and covers a tail
  // shorter than eight.
  while (position + 8 <= input_.size()) {
    std::uint64_t bytes;
    std::memcpy(&bytes, input_.data() + position, sizeof bytes);
    if ((bytes & kHighBits) != 0) {
      break;
    }
    position += 8;
  }
  while (position < input_.size() && static_cast<unsigned char>(input_[position]) < 0x80) {
    ++position;
  }
  return position;
}

}  // namespace zavuro::format
