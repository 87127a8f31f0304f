/*
 * Keeps an editable text as a binary tree of small chunks, read in order, whose shape is set by
 * random priorities. Each node carries a summary of its own chunk and one of its whole subtree
 * (bytes, line breaks, units), so lookups by offset, line or unit count descend one path and scan
 * at most one chunk at the end of each step. An edit is first tried inside one chunk; failing
 * that, the tree is split around the range and merged again with new chunks. Nodes refer to each
 * other by index into nodes_, and freed indices are reused. Whatever changes a chunk or a child
 * must call update from there up to the root.
 */
#include "text_rope.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <random>
#include <utility>

#include "base/internal_fault.hpp"

namespace qor_lsp {
namespace {

// New text goes into chunks of this size; an edit within a chunk is made in
// place while the chunk stays within the larger one.
constexpr std::size_t kBuiltChunk = 128;
constexpr std::size_t kLargestChunk = 512;

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// What the character starting at `byte` counts, charged to that byte; a
// continuation byte counts nothing.
std::size_t units_of_byte(char byte, PositionEncoding encoding) {
  // Charging a whole character to its first byte makes counts add up across chunks, even where a
  // chunk boundary cuts through a character.
  const auto value = static_cast<unsigned char>(byte);
  if (is_continuation(value)) {
    return 0;
  }
  if (encoding == PositionEncoding::Utf16) {
    return value >= 0xF0 ? 2 : 1;
  }
  return value < 0xC0 ? 1 : value < 0xE0 ? 2 : value < 0xF0 ? 3 : 4;
}

// A "\r" counts at once and a "\n" only when no "\r" stands before it, so "\r\n" is one break,
// counted at its first byte.
bool ends_break(char byte, char before) {
  return byte == '\r' || (byte == '\n' && before != '\r');
}

std::uint64_t next_random(std::uint64_t& state) {
  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Priorities a client cannot foresee, so that no order of edits makes the
// tree deep.
std::uint64_t unforeseeable_seed() {
  // random_device may throw where no source of randomness is available; the clock then serves as
  // the seed.
  try {
    return std::random_device{}();
  } catch (const std::exception&) {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

TextRope::TextRope(std::string_view text) : random_state_(unforeseeable_seed()) {
  root_ = built(text);
}

// Order matters: `before` is the text to the left. An empty side is returned past, since its first
// and last bytes mean nothing. A "\r" and "\n" that meet at the seam were counted on both sides,
// so one is taken back: "a\r" and "\nb" give 1 + 1 - 1 = 1 break.
TextRope::Summary TextRope::joined(const Summary& before, const Summary& after) {
  if (before.bytes == 0) {
    return after;
  }
  if (after.bytes == 0) {
    return before;
  }
  Summary both;
  both.bytes = before.bytes + after.bytes;
  both.breaks = before.breaks + after.breaks - (before.last == '\r' && after.first == '\n' ? 1 : 0);
  both.utf16_units = before.utf16_units + after.utf16_units;
  both.utf8_units = before.utf8_units + after.utf8_units;
  both.first = before.first;
  both.last = after.last;
  return both;
}

TextRope::Summary TextRope::summary_of(std::string_view bytes) {
  Summary summary;
  summary.bytes = bytes.size();
  // A chunk is summed up as if nothing stood before it, so a leading "\n" counts as a break here;
  // joined corrects that once the neighbour is known.
  char before = 0;
  for (char byte : bytes) {
    summary.breaks += ends_break(byte, before) ? 1 : 0;
    summary.utf16_units += units_of_byte(byte, PositionEncoding::Utf16);
    summary.utf8_units += units_of_byte(byte, PositionEncoding::Utf8);
    before = byte;
  }
  if (!bytes.empty()) {
    summary.first = bytes.front();
    summary.last = bytes.back();
  }
  return summary;
}

const TextRope::Summary& TextRope::subtree(NodeId node) const {
  static const Summary kEmpty;
  return node == kNoNode ? kEmpty : nodes_[node].subtree;
}

// Recomputes from the children's stored summaries, so the children must be up to date first:
// callers work from the bottom up.
void TextRope::update(NodeId node) {
  Node& at = nodes_[node];
  at.subtree = joined(joined(subtree(at.left), at.own), subtree(at.right));
}

TextRope::NodeId TextRope::new_node(std::string_view chunk) {
  NodeId id;
  if (!free_nodes_.empty()) {
    id = free_nodes_.back();
    free_nodes_.pop_back();
    nodes_[id] = Node{};
  } else {
    // kNoNode marks an absent child, so it can never be handed out as an index.
    if (nodes_.size() >= kNoNode) {
      throw zavuro::InternalFault("a text of more chunks than a rope holds");
    }
    id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
  }
  Node& node = nodes_[id];
  node.chunk.assign(chunk);
  node.priority = static_cast<std::uint32_t>(next_random(random_state_));
  node.own = summary_of(chunk);
  node.subtree = node.own;
  return id;
}

// Walks with a list of its own instead of recursion and reads a node's children before its slot is
// released.
void TextRope::free_tree(NodeId root) {
  std::vector<NodeId> pending;
  if (root != kNoNode) {
    pending.push_back(root);
  }
  while (!pending.empty()) {
    const NodeId node = pending.back();
    pending.pop_back();
    for (NodeId child : {nodes_[node].left, nodes_[node].right}) {
      if (child != kNoNode) {
        pending.push_back(child);
      }
    }
    // Swapping with an empty string gives the chunk's memory back, which clear() need not do, as
    // the slot may stay unused for long.
    std::string().swap(nodes_[node].chunk);
    free_nodes_.push_back(node);
  }
}

// Appends the chunks one after another at the right end; 300 bytes become chunks of 128, 128 and
// 44. An empty text gives no node at all.
TextRope::NodeId TextRope::built(std::string_view text) {
  NodeId root = kNoNode;
  for (std::size_t at = 0; at < text.size(); at += kBuiltChunk) {
    root = merged(root, new_node(text.substr(at, kBuiltChunk)));
  }
  return root;
}

// Parts the tree into its first `count` bytes and the rest, reusing its nodes. A cut at the edge
// of a chunk leaves the chunk whole; with 100 bytes to the left and a chunk of 128, a count of 150
// cuts it into 50 and 78.
std::pair<TextRope::NodeId, TextRope::NodeId> TextRope::split(NodeId root, std::size_t count) {
  if (root == kNoNode) {
    return {kNoNode, kNoNode};
  }
  const std::size_t left_bytes = subtree(nodes_[root].left).bytes;
  const std::size_t own_bytes = nodes_[root].chunk.size();
  if (count <= left_bytes) {
    auto [before, after] = split(nodes_[root].left, count);
    nodes_[root].left = after;
    update(root);
    return {before, root};
  }
  if (count >= left_bytes + own_bytes) {
    auto [before, after] = split(nodes_[root].right, count - left_bytes - own_bytes);
    nodes_[root].right = before;
    update(root);
    return {root, after};
  }
  // The cut falls within this node's chunk: its tail becomes a node of its own.
  const std::size_t cut = count - left_bytes;
  // new_node may append to nodes_, so the tail is copied out beforehand and the node is looked up
  // by index again afterwards.
  const std::string tail = nodes_[root].chunk.substr(cut);
  const NodeId tail_node = new_node(tail);
  Node& node = nodes_[root];
  node.chunk.resize(cut);
  node.own = summary_of(node.chunk);
  // The old right subtree follows the tail in the text, so it moves to the second part with it.
  const NodeId right = node.right;
  node.right = kNoNode;
  update(root);
  return {root, merged(tail_node, right)};
}

// Joins two trees, all of `before` preceding all of `after`. The root of higher priority stays on
// top and the other tree is merged into its inner side, which keeps the text's order.
TextRope::NodeId TextRope::merged(NodeId before, NodeId after) {
  if (before == kNoNode) {
    return after;
  }
  if (after == kNoNode) {
    return before;
  }
  if (nodes_[before].priority > nodes_[after].priority) {
    const NodeId right = merged(nodes_[before].right, after);
    nodes_[before].right = right;
    update(before);
    return before;
  }
  const NodeId left = merged(before, nodes_[after].left);
  nodes_[after].left = left;
  update(after);
  return after;
}

// Makes the edit in a single chunk if it can; false means that nothing was changed and replace
// must split. Summaries are renewed on the way back up, only along the path that led to the
// changed chunk.
bool TextRope::replaced_within_chunk(NodeId node, std::size_t start, std::size_t end,
                                     std::string_view text) {
  if (node == kNoNode) {
    return false;
  }
  const std::size_t left_bytes = subtree(nodes_[node].left).bytes;
  const std::size_t own_bytes = nodes_[node].chunk.size();
  bool replaced = false;
  if (start < left_bytes) {
    // The range starts in the left subtree but runs out of it, so no single chunk holds it.
    if (end > left_bytes) {
      return false;
    }
    replaced = replaced_within_chunk(nodes_[node].left, start, end, text);
  } else if (end - left_bytes <= own_bytes) {
    // Replacing 10 bytes of a 500-byte chunk by 30 would give 520 > 512, so it is refused.
    if (own_bytes - (end - start) + text.size() > kLargestChunk) {
      return false;
    }
    Node& at = nodes_[node];
    at.chunk.replace(start - left_bytes, end - start, text);
    at.own = summary_of(at.chunk);
    replaced = true;
  } else if (start - left_bytes >= own_bytes) {
    replaced = replaced_within_chunk(nodes_[node].right, start - left_bytes - own_bytes,
                                     end - left_bytes - own_bytes, text);
  }
  if (replaced) {
    update(node);
  }
  return replaced;
}

std::size_t TextRope::size() const {
  return subtree(root_).bytes;
}

void TextRope::replace(std::size_t start, std::size_t end, std::string_view text) {
  if (start > end || end > size()) {
    throw zavuro::InternalFault("a rope's replaced range lies outside its text");
  }
  if (replaced_within_chunk(root_, start, end, text)) {
    return;
  }
  auto [before, rest] = split(root_, start);
  // The second cut is counted from the start of `rest`: replacing [100, 400) splits at 100 and
  // then at 300.
  auto [removed, after] = split(rest, end - start);
  free_tree(removed);
  root_ = merged(merged(before, built(text)), after);
}

std::string TextRope::text() const {
  std::string text;
  text.reserve(size());
  // In order, without recursion: the nodes whose left subtree is done wait.
  std::vector<NodeId> waiting;
  NodeId node = root_;
  while (node != kNoNode || !waiting.empty()) {
    while (node != kNoNode) {
      waiting.push_back(node);
      node = nodes_[node].left;
    }
    node = waiting.back();
    waiting.pop_back();
    text += nodes_[node].chunk;
    node = nodes_[node].right;
  }
  return text;
}

// The length of the shortest prefix that holds `breaks` line breaks. `breaks` must be at least 1:
// with 0 the walk would keep to the left, run out of nodes and throw.
std::size_t TextRope::prefix_with_breaks(std::size_t breaks) const {
  Summary before;
  NodeId node = root_;
  while (node != kNoNode) {
    const Node& at = nodes_[node];
    // Everything before this chunk, including what was passed on the way down, so that a "\r\n"
    // split between chunks still counts once.
    const Summary with_left = joined(before, subtree(at.left));
    if (with_left.breaks >= breaks) {
      node = at.left;
      continue;
    }
    std::size_t counted = with_left.breaks;
    char previous = with_left.bytes > 0 ? with_left.last : 0;
    for (std::size_t i = 0; i < at.chunk.size(); ++i) {
      if (ends_break(at.chunk[i], previous) && ++counted >= breaks) {
        return with_left.bytes + i + 1;
      }
      previous = at.chunk[i];
    }
    before = joined(with_left, at.own);
    node = at.right;
  }
  throw zavuro::InternalFault("a rope asked for more line breaks than it holds");
}

// Sums whole subtrees and chunks that lie before the offset and counts bytes only in the chunk
// where it falls; `offset` is made relative to each subtree entered.
std::size_t TextRope::units_before(std::size_t offset, PositionEncoding encoding) const {
  auto units = [encoding](const Summary& summary) {
    return encoding == PositionEncoding::Utf16 ? summary.utf16_units : summary.utf8_units;
  };
  std::size_t counted = 0;
  NodeId node = root_;
  while (node != kNoNode) {
    const Node& at = nodes_[node];
    const Summary& left = subtree(at.left);
    if (offset <= left.bytes) {
      node = at.left;
      continue;
    }
    counted += units(left);
    offset -= left.bytes;
    if (offset <= at.chunk.size()) {
      for (std::size_t i = 0; i < offset; ++i) {
        counted += units_of_byte(at.chunk[i], encoding);
      }
      return counted;
    }
    counted += units(at.own);
    offset -= at.chunk.size();
    node = at.right;
  }
  return counted;
}

// Finds the first byte whose charge takes the count above `units`, or the text's size if none
// does. Continuation bytes charge nothing, so the result is not inside a well-formed character: in
// UTF-16, "éa" with 1 unit gives byte 2, the "a".
std::size_t TextRope::first_byte_past_units(std::uint64_t units, PositionEncoding encoding) const {
  auto units_of = [encoding](const Summary& summary) {
    return encoding == PositionEncoding::Utf16 ? summary.utf16_units : summary.utf8_units;
  };
  std::uint64_t counted = 0;
  std::size_t bytes = 0;
  NodeId node = root_;
  while (node != kNoNode) {
    const Node& at = nodes_[node];
    const Summary& left = subtree(at.left);
    if (counted + units_of(left) > units) {
      node = at.left;
      continue;
    }
    counted += units_of(left);
    bytes += left.bytes;
    for (std::size_t i = 0; i < at.chunk.size(); ++i) {
      counted += units_of_byte(at.chunk[i], encoding);
      if (counted > units) {
        return bytes + i;
      }
    }
    bytes += at.chunk.size();
    node = at.right;
  }
  return bytes;
}

char TextRope::byte_at(std::size_t offset) const {
  NodeId node = root_;
  while (node != kNoNode) {
    const Node& at = nodes_[node];
    const std::size_t left_bytes = subtree(at.left).bytes;
    if (offset < left_bytes) {
      node = at.left;
    } else if (offset - left_bytes < at.chunk.size()) {
      return at.chunk[offset - left_bytes];
    } else {
      offset -= left_bytes + at.chunk.size();
      node = at.right;
    }
  }
  throw zavuro::InternalFault("a rope asked for a byte past its end");
}

std::size_t TextRope::offset(std::uint64_t line, std::uint64_t character,
                             PositionEncoding encoding) const {
  const std::size_t breaks = subtree(root_).breaks;
  if (line > breaks) {
    return size();
  }
  std::size_t line_start = 0;
  if (line > 0) {
    line_start = prefix_with_breaks(static_cast<std::size_t>(line));
    // The shortest prefix ends at the "\r" of a "\r\n".
    if (line_start < size() && byte_at(line_start - 1) == '\r' && byte_at(line_start) == '\n') {
      ++line_start;
    }
  }
  // The shortest prefix holding the next break ends at its first byte.
  const std::size_t content_end =
      line < breaks ? prefix_with_breaks(static_cast<std::size_t>(line) + 1) - 1 : size();
  const std::uint64_t units_at_start = units_before(line_start, encoding);
  // A huge character from the client is held at the largest value instead of wrapping round to a
  // small one.
  const std::uint64_t wanted =
      character > UINT64_MAX - units_at_start ? UINT64_MAX : units_at_start + character;
  // A character past its line would land in a later line; the minimum brings it back to the line's
  // end.
  return std::min(first_byte_past_units(wanted, encoding), content_end);
}

}  // namespace qor_lsp
