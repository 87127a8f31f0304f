#include "format/verify_layout.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "base/internal_fault.hpp"
#include "format/gap_scanner.hpp"
#include "format/node_cursor.hpp"
#include "format/output_pieces.hpp"
#include "format/token_node.hpp"

namespace zavuro::format {
namespace {

// The bytes [from, to) of a text between two tokens of its tree.
struct Gap {
  std::string_view text;
  std::size_t from;
  std::size_t to;
};

// The text of what the last next() of `scanner` found.
std::string_view found_text(const GapScanner& scanner, const Gap& gap, GapScanner::Found found) {
  if (found == GapScanner::Found::Token) {
    return gap.text.substr(scanner.token_start(), scanner.token_end() - scanner.token_start());
  }
  const Comment& comment = scanner.comment();
  return gap.text.substr(comment.start, comment.end - comment.start);
}

// The next token (`want` Token) or comment (`want` Comment) of a gap, or none.
std::optional<std::string_view> next_in_gap(GapScanner& scanner, const Gap& gap,
                                            GapScanner::Found want) {
  for (;;) {
    const GapScanner::Found found = scanner.next(gap.to);
    if (found == GapScanner::Found::Nothing) {
      return std::nullopt;
    }
    if (found == want) {
      return found_text(scanner, gap, found);
    }
  }
}

// Whether two texts of the same size up to 16 bytes are the same, by two
// words or two halves that overlap, reading no byte outside either.
bool same_short_bytes(const char* before, const char* after, std::size_t size) {
  const auto load = [](const char* at, std::size_t bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, bytes);
    return word;
  };
  if (size >= 8) {
    return load(before, 8) == load(after, 8) &&
           load(before + size - 8, 8) == load(after + size - 8, 8);
  }
  if (size >= 4) {
    return load(before, 4) == load(after, 4) &&
           load(before + size - 4, 4) == load(after + size - 4, 4);
  }
  return size == 0 || (before[0] == after[0] && before[size / 2] == after[size / 2] &&
                       before[size - 1] == after[size - 1]);
}

// Whether two texts are the same; gaps and tokens are mostly a few bytes
// long, too short to be worth a call to memcmp.
bool same_bytes(std::string_view before, std::string_view after) {
  if (before.size() != after.size()) {
    return false;
  }
  if (before.size() > 16) {
    return before == after;
  }
  return same_short_bytes(before.data(), after.data(), before.size());
}

bool same_bytes(const Gap& before, const Gap& after) {
  return same_bytes(std::string_view(before.text.data() + before.from, before.to - before.from),
                    std::string_view(after.text.data() + after.from, after.to - after.from));
}

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

bool is_punctuation(char byte) {
  switch (byte) {
    case '[':
    case ']':
    case '(':
    case ')':
    case ',':
    case ';':
    case ':':
    case '=':
      return true;
    default:
      return false;
  }
}

// Whether two gaps hold the same punctuation once blanks are skipped; none
// where either holds something else (a comment, "extern"), which only a
// scanner tells apart.
std::optional<bool> same_punctuation(const Gap& before, const Gap& after) {
  std::size_t old_position = before.from;
  std::size_t new_position = after.from;
  for (;; ++old_position, ++new_position) {
    while (old_position < before.to && is_blank(before.text[old_position])) {
      ++old_position;
    }
    while (new_position < after.to && is_blank(after.text[new_position])) {
      ++new_position;
    }
    const bool old_done = old_position == before.to;
    const bool new_done = new_position == after.to;
    if (old_done || new_done) {
      // Whatever is left of the other gap holds at least one more part.
      return old_done == new_done;
    }
    const char old_byte = before.text[old_position];
    const char new_byte = after.text[new_position];
    if (!is_punctuation(old_byte) || !is_punctuation(new_byte)) {
      return std::nullopt;
    }
    if (old_byte != new_byte) {
      return false;
    }
  }
}

// Whether every comment of a gap runs to a line feed or to the end of the
// text, as comments do where the whole text is parsed at once. One that stops
// at the start of the next token instead was cut at the end of a piece and
// would take that token in.
bool comments_end_their_lines(const Gap& gap) {
  GapScanner scanner(gap.text, gap.from);
  for (;;) {
    const GapScanner::Found found = scanner.next(gap.to);
    if (found == GapScanner::Found::Nothing) {
      return true;
    }
    const std::size_t stop = scanner.position();
    if (found == GapScanner::Found::Comment && stop < gap.text.size() && gap.text[stop] != '\n') {
      return false;
    }
  }
}

// The same punctuation in the same order, and the same comments in the same
// order. A comment may move past punctuation, so the two are compared apart
// where the gaps do not hold them in the same order.
bool same_gap(const Gap& before, const Gap& after) {
  if (same_bytes(before, after)) {
    return true;
  }
  if (const std::optional<bool> same = same_punctuation(before, after)) {
    return *same;
  }
  if (!comments_end_their_lines(after)) {
    return false;
  }
  GapScanner old_scanner(before.text, before.from);
  GapScanner new_scanner(after.text, after.from);
  for (;;) {
    const GapScanner::Found old_found = old_scanner.next(before.to);
    const GapScanner::Found new_found = new_scanner.next(after.to);
    if (old_found != new_found) {
      break;
    }
    if (old_found == GapScanner::Found::Nothing) {
      return true;
    }
    if (found_text(old_scanner, before, old_found) != found_text(new_scanner, after, new_found)) {
      return false;
    }
  }
  for (const GapScanner::Found want : {GapScanner::Found::Token, GapScanner::Found::Comment}) {
    GapScanner old_part_scanner(before.text, before.from);
    GapScanner new_part_scanner(after.text, after.from);
    for (;;) {
      const auto old_part = next_in_gap(old_part_scanner, before, want);
      const auto new_part = next_in_gap(new_part_scanner, after, want);
      if (old_part != new_part) {
        return false;
      }
      if (!old_part) {
        break;
      }
    }
  }
  return true;
}

// Compares an item of the input with the matching item of the output. Both
// trees hold their nodes in pre-order with the size of each subtree, so two
// subtrees have the same rules in the same shape exactly when their nodes
// have the same rules and sizes one by one; the tokens among them are
// compared with the gaps before them as the nodes go by.
class ItemComparison {
 public:
  ItemComparison(const ParseTree& input_tree, std::string_view output)
      : input_(input_tree.input()), output_(output), input_nodes_(input_tree.nodes()) {}

  bool same(std::uint32_t before_index, const ParseTree& after_tree, std::uint32_t after_index,
            std::size_t after_offset) {
    NodeCursor after_nodes(after_tree.nodes());
    const PackedNode& before_item = input_nodes_[before_index];
    const PackedNode& after_item = after_nodes[after_index];
    const std::uint32_t count = input_nodes_.subtree_end(before_item, before_index) - before_index;
    if (after_nodes.subtree_end(after_item, after_index) - after_index != count) {
      return false;
    }
    // Nodes before this index lie inside a token compared already.
    std::uint32_t token_end = before_index;
    for (std::uint32_t offset = 0; offset < count;) {
      const std::span<const PackedNode> before_run = input_nodes_.run(before_index + offset);
      const std::span<const PackedNode> after_run = after_nodes.run(after_index + offset);
      const std::uint32_t run_size = static_cast<std::uint32_t>(
          std::min<std::size_t>({before_run.size(), after_run.size(), count - offset}));
      for (std::uint32_t in_run = 0; in_run < run_size; ++in_run, ++offset) {
        const PackedNode& before = before_run[in_run];
        const PackedNode& after = after_run[in_run];
        const std::uint32_t word = before.rule_and_extent;
        if (word != after.rule_and_extent || packed_extent(word) == kExtentKeptAside) [[unlikely]] {
          if (!same_rule_and_extent(after_nodes, before_index + offset, after_index + offset)) {
            return false;
          }
        }
        const std::uint32_t before_at = before_index + offset;
        if (before_at >= token_end && is_token_node(word)) [[unlikely]] {
          if (!same_token(before, after, after_offset)) {
            return false;
          }
          token_end = input_nodes_.subtree_end(before, before_at);
        }
      }
    }
    return true;
  }

 private:
  // The same rule and subtree size, where one of them is kept aside.
  bool same_rule_and_extent(NodeCursor& after_nodes, std::uint32_t before_at,
                            std::uint32_t after_at) {
    const PackedNode before = input_nodes_[before_at];
    const PackedNode after = after_nodes[after_at];
    return packed_rule(before.rule_and_extent) == packed_rule(after.rule_and_extent) &&
           input_nodes_.subtree_end(before, before_at) - before_at ==
               after_nodes.subtree_end(after, after_at) - after_at;
  }

  bool same_token(const PackedNode& before, const PackedNode& after, std::size_t after_offset) {
    const std::size_t after_start = after_offset + after.start;
    const std::size_t after_end = after_offset + after.end;
    // Mostly the gap and the token that follows it are the same bytes in
    // both texts, which one comparison tells.
    const bool same_gap_and_token =
        before.start - input_end_ == after_start - output_end_ &&
        same_bytes(std::string_view(input_.data() + input_end_, before.end - input_end_),
                   std::string_view(output_.data() + output_end_, after_end - output_end_));
    if (!same_gap_and_token &&
        (!same_bytes(std::string_view(input_.data() + before.start, before.end - before.start),
                     std::string_view(output_.data() + after_start, after_end - after_start)) ||
         !same_gap(Gap{input_, input_end_, before.start},
                   Gap{output_, output_end_, after_start}))) {
      return false;
    }
    input_end_ = before.end;
    output_end_ = after_end;
    return true;
  }

  std::string_view input_;
  std::string_view output_;
  NodeCursor input_nodes_;
  // Where the last token compared ends in each text.
  std::size_t input_end_ = 0;
  std::size_t output_end_ = 0;
};

}  // namespace

void verify_layout(const ParseTree& input_tree, std::string_view output,
                   std::span<const std::size_t> piece_starts) {
  const ParseNode::ChildRange top = input_tree.top_level();
  if (top.empty()) {
    throw InternalFault("should have parsed the input to a document");
  }
  OutputPieces pieces(output, piece_starts);
  ItemComparison comparison(input_tree, output);
  const NodeStore& input_nodes = input_tree.nodes();
  const std::uint32_t items_end = input_nodes.subtree_end(0);
  for (std::uint32_t item = 1; item != items_end; item = input_nodes.subtree_end(item)) {
    const std::optional<OutputPieces::Node> formatted = pieces.next();
    if (!formatted ||
        !comparison.same(item, pieces.tree(), formatted->index, formatted->piece_start)) {
      throw InternalFault("formatting would change the document; refusing to write it");
    }
  }
  if (pieces.next()) {
    throw InternalFault("formatting would change the document; refusing to write it");
  }
}

}  // namespace zavuro::format
