#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/parser.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"
#include "tree/tree_builder.hpp"

// Combinators and rule invocation are folded into the rule functions that use
// them, also in unoptimised builds, so that each level of nesting costs only
// the frames of a few rule functions.
#define ZAVURO_PEG_INLINE [[gnu::always_inline]] inline

namespace zavuro::peg {

// What the parser does at the moment: skip whitespace between elements and
// record nodes (spaced), only record nodes (compound), or neither (atomic).
enum class Mode : std::uint8_t { spaced, compound, atomic };

// How a rule relates to the mode it is invoked in.
enum class Kind : std::uint8_t {
  normal,         // runs in the caller's mode
  atomic,         // yields and is tracked in the caller's mode; its body runs atomic
  compound,       // switches to compound before it is entered
  non_atomic,     // switches to spaced before it is entered
  silent,         // no node, never tracked, body runs as if written in place
  silent_atomic,  // silent, and its body always runs atomic
};

enum class Lookahead : std::uint8_t { none, positive, negative };

// Whether the engine keeps the record of the furthest failure. A parse that
// matches yields the same nodes either way, so the first attempt runs without
// it and only a failed one is run again to explain the failure.
enum class Tracking : std::uint8_t { off, on };

// A set of bytes, such as the bytes with which a rule can begin.
class ByteSet {
 public:
  // The bytes of `members`, where "a-z" stands for the whole range.
  consteval explicit ByteSet(std::string_view members) {
    for (std::size_t index = 0; index < members.size(); ++index) {
      if (index + 2 < members.size() && members[index + 1] == '-') {
        for (int byte = members[index]; byte <= members[index + 2]; ++byte) {
          add(static_cast<unsigned char>(byte));
        }
        index += 2;
      } else {
        add(static_cast<unsigned char>(members[index]));
      }
    }
  }

  constexpr bool contains(unsigned char byte) const {
    return (words_[byte / 64] >> (byte % 64) & 1) != 0;
  }

 private:
  constexpr void add(unsigned char byte) { words_[byte / 64] |= std::uint64_t{1} << (byte % 64); }

  std::array<std::uint64_t, 4> words_{};
};

// The state of one parse: position, mode, the flat node list and the record of
// the furthest failure. Rules are evaluated by the combinators of
// peg_combinators.hpp, which call back into this class.
class Engine {
 public:
  // Where a failed expression must return to: the position and the node count.
  struct Mark {
    std::uint32_t position;
    std::size_t node_count;
  };

  explicit Engine(std::string_view input, Tracking tracking = Tracking::on);

  bool spaced() const { return mode_ == Mode::spaced; }
  bool tracking() const { return tracking_; }
  bool at_start() const { return position_ == 0; }
  bool at_end() const { return position_ == input_.size(); }

  Mark mark() const { return Mark{position_, nodes_.size()}; }
  void restore(Mark mark) {
    position_ = mark.position;
    truncate_nodes(mark.node_count);
  }

  // Literals are short; comparing bytes in place beats a call to memcmp.
  ZAVURO_PEG_INLINE bool literal(std::string_view text) {
    if (input_.size() - position_ < text.size()) {
      return false;
    }
    const char* at = input_.data() + position_;
    for (std::size_t index = 0; index < text.size(); ++index) {
      if (at[index] != text[index]) {
        return false;
      }
    }
    position_ += static_cast<std::uint32_t>(text.size());
    return true;
  }

  // One byte in [low, high]; the grammar only uses ASCII ranges.
  ZAVURO_PEG_INLINE bool char_range(char low, char high) {
    if (position_ < input_.size() && input_[position_] >= low && input_[position_] <= high) {
      ++position_;
      return true;
    }
    return false;
  }

  // One whole UTF-8 character.
  ZAVURO_PEG_INLINE bool any_char() {
    if (at_end()) {
      return false;
    }
    if (static_cast<unsigned char>(input_[position_]) < 0x80) {
      ++position_;
    } else {
      skip_multibyte_char();
    }
    return true;
  }

  // Runs of bytes the grammar scans without rules inside: no node can open
  // and nothing is tracked there, so they are scanned directly.

  // Blanks (space, tab, CR, LF) and "//" comments up to the line feed.
  ZAVURO_PEG_INLINE void skip_blanks_and_comments() {
    while (position_ < input_.size()) {
      const char byte = input_[position_];
      if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') {
        ++position_;
      } else if (byte == '/' && position_ + 1 < input_.size() && input_[position_ + 1] == '/') {
        position_ += 2;
        skip_comment_text();
      } else {
        return;
      }
    }
  }

  // One byte of `set`.
  ZAVURO_PEG_INLINE bool take_one_of(const ByteSet& set) {
    if (starts_with_one_of(set)) {
      ++position_;
      return true;
    }
    return false;
  }

  // Bytes of `set`, as many as there are; how many were taken.
  ZAVURO_PEG_INLINE std::size_t take_while(const ByteSet& set) {
    const std::uint32_t start = position_;
    while (position_ < input_.size() &&
           set.contains(static_cast<unsigned char>(input_[position_]))) {
      ++position_;
    }
    return position_ - start;
  }

  // The bytes of `set` from the position on, as many as there are, not taken.
  std::string_view run_ahead(const ByteSet& set) const {
    std::size_t end = position_;
    while (end < input_.size() && set.contains(static_cast<unsigned char>(input_[end]))) {
      ++end;
    }
    return input_.substr(position_, end - position_);
  }

  // The inside of a string literal: characters other than '"', CR and LF, and
  // doubled quotes, up to the closing quote (not taken).
  void take_string_text();

  // Evaluates the body of the rule `R` of kind `K`: switches the mode, opens
  // and closes its node, and records it in the failure tracking.
  template <Rule R, Kind K, class Body>
  ZAVURO_PEG_INLINE bool invoke(const Body& body);

  // As invoke, for a rule that can only match when the next byte is in
  // `first`. Without tracking, the rule is not entered at all when it cannot
  // match; with tracking it is, so that its failure is recorded.
  template <Rule R, Kind K, class Body>
  ZAVURO_PEG_INLINE bool invoke_if_starts(const ByteSet& first, const Body& body) {
    if (!tracking_ && !starts_with_one_of(first)) {
      return false;
    }
    return invoke<R, K>(body);
  }
  // As invoke_if_starts, for the rules through which the grammar nests;
  // `body` is a sequence. Opening one more level than kMaxNestingDepth stops the whole
  // parse. A level opens when the first element of the body matches: a rule
  // that fails on its first element never nests, so trying one (as every
  // selector tries a query first) is not counted against the limit.
  template <Rule R, Kind K, class Body>
  ZAVURO_PEG_INLINE bool invoke_nested(const ByteSet& first, const Body& body);

  template <class Body>
  ZAVURO_PEG_INLINE bool negative_lookahead(const Body& body);

  // Set once nesting went too deep; every expression then fails at once.
  bool stopped() const { return nesting_stop_.has_value(); }
  std::optional<std::size_t> nesting_stop() const { return nesting_stop_; }

  ParseFailure failure() const;
  ParseTree take_tree() && { return std::move(nodes_).finish(input_); }

 private:
  // The failure lists' lengths when a rule was entered at the failure
  // position; both 0 when it was entered anywhere else.
  struct Attempts {
    std::uint32_t expected;
    std::uint32_t unexpected;
  };

  // What a rule invocation must know again when its body has run. Kept small
  // and filled out of line: it lives in the frame of every nesting level.
  struct RuleEntry {
    Attempts attempts;
    std::uint32_t start;
    std::uint32_t node_index;
    Mode caller_mode;
    Mode rule_mode;
    bool yields_node;
  };

  class ModeScope {
   public:
    ModeScope(Engine& engine, Mode mode) : engine_(engine), saved_(engine.mode_) {
      engine.mode_ = mode;
    }
    ~ModeScope() { engine_.mode_ = saved_; }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

   private:
    Engine& engine_;
    Mode saved_;
  };

  // Whether `opening` matches here, judged without nodes or failure tracking.
  // Kept out of line so that it adds nothing to the frames of nested rules.
  template <class Opening>
  [[gnu::noinline]] bool opens_here(const Opening& opening) {
    const Mark start = mark();
    const ModeScope quiet(*this, Mode::atomic);
    const bool matched = opening(*this);
    restore(start);
    return matched;
  }

  template <Kind K>
  Mode rule_mode() const {
    if constexpr (K == Kind::compound) {
      return Mode::compound;
    } else if constexpr (K == Kind::non_atomic) {
      return Mode::spaced;
    } else {
      return mode_;
    }
  }

  Attempts attempts_at(std::uint32_t position) const {
    if (position != failure_position_) {
      return Attempts{0, 0};
    }
    return Attempts{static_cast<std::uint32_t>(expected_.size()),
                    static_cast<std::uint32_t>(unexpected_.size())};
  }

  bool starts_with_one_of(const ByteSet& first) const {
    return position_ < input_.size() &&
           first.contains(static_cast<unsigned char>(input_[position_]));
  }

  // The rest of a comment after its "//": up to the line feed, not taken.
  void skip_comment_text();

  RuleEntry enter_rule(Rule rule, Mode rule_mode);

  // enter_rule and leave_rule without the failure tracking, short enough to
  // be folded into every rule.
  ZAVURO_PEG_INLINE RuleEntry enter_rule_untracked(Rule rule, Mode rule_mode) {
    RuleEntry entry{
        Attempts{0, 0}, position_, 0,
        mode_,          rule_mode, lookahead_ == Lookahead::none && rule_mode != Mode::atomic};
    mode_ = rule_mode;
    if (entry.yields_node) {
      entry.node_index = open_node(rule);
    }
    return entry;
  }

  ZAVURO_PEG_INLINE bool leave_rule_untracked(const RuleEntry& entry, bool matched) {
    mode_ = entry.caller_mode;
    if (matched) {
      if (entry.yields_node) {
        close_node(entry.node_index);
      }
    } else {
      if (entry.yields_node) {
        truncate_nodes(entry.node_index);
      }
      position_ = entry.start;
    }
    return matched;
  }

  // A new node for `rule` at the current position; its index.
  ZAVURO_PEG_INLINE std::uint32_t open_node(Rule rule) {
    if (nodes_.size() >= kMaxNodes) [[unlikely]] {
      too_many_nodes();
    }
    return nodes_.open(rule, position_);
  }

  ZAVURO_PEG_INLINE void close_node(std::uint32_t index) { nodes_.close(index, position_); }

  static constexpr std::size_t kMaxNodes = std::numeric_limits<std::uint32_t>::max();
  [[noreturn]] static void too_many_nodes();
  bool leave_rule(Rule rule, const RuleEntry& entry, bool matched);
  void skip_multibyte_char();
  void truncate_nodes(std::size_t count) { nodes_.truncate(count); }
  void track(Rule rule, std::uint32_t start, Attempts at_entry);

  std::string_view input_;
  bool tracking_;
  std::uint32_t position_ = 0;
  Mode mode_ = Mode::spaced;
  Lookahead lookahead_ = Lookahead::none;
  TreeBuilder nodes_;

  std::uint32_t failure_position_ = 0;
  std::vector<Rule> expected_;
  std::vector<Rule> unexpected_;

  std::size_t depth_ = 0;
  std::optional<std::size_t> nesting_stop_;
};

template <Rule R, Kind K, class Body>
bool Engine::invoke(const Body& body) {
  if constexpr (K == Kind::silent) {
    return body(*this);
  } else if constexpr (K == Kind::silent_atomic) {
    const ModeScope atomic_body(*this, Mode::atomic);
    return body(*this);
  } else {
    const RuleEntry entry =
        tracking_ ? enter_rule(R, rule_mode<K>()) : enter_rule_untracked(R, rule_mode<K>());
    if constexpr (K == Kind::atomic) {
      mode_ = Mode::atomic;
    }
    const bool matched = body(*this);
    if (stopped()) {
      return false;
    }
    return tracking_ ? leave_rule(R, entry, matched) : leave_rule_untracked(entry, matched);
  }
}

template <Rule R, Kind K, class Body>
bool Engine::invoke_nested(const ByteSet& first, const Body& body) {
  if (!tracking_ && !starts_with_one_of(first)) {
    return false;
  }
  if (depth_ == kMaxNestingDepth && opens_here(body.first)) {
    nesting_stop_ = position_;
    return false;
  }
  ++depth_;
  const bool matched = invoke<R, K>(body);
  --depth_;
  return matched;
}

template <class Body>
bool Engine::negative_lookahead(const Body& body) {
  const Lookahead saved = lookahead_;
  lookahead_ = saved == Lookahead::negative ? Lookahead::positive : Lookahead::negative;
  const Mark start = mark();
  const bool matched = body(*this);
  restore(start);
  lookahead_ = saved;
  return !matched && !stopped();
}

}  // namespace zavuro::peg
