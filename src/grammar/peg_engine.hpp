#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "grammar/parse_tree.hpp"
#include "grammar/parser.hpp"
#include "grammar/rule.hpp"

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

  explicit Engine(std::string_view input) : input_(input) {}

  bool spaced() const { return mode_ == Mode::spaced; }
  bool at_start() const { return position_ == 0; }
  bool at_end() const { return position_ == input_.size(); }

  Mark mark() const { return Mark{position_, nodes_.size()}; }
  void restore(Mark mark) {
    position_ = mark.position;
    nodes_.resize(mark.node_count);
  }

  bool literal(std::string_view text) {
    if (input_.substr(position_).starts_with(text)) {
      position_ += static_cast<std::uint32_t>(text.size());
      return true;
    }
    return false;
  }

  // One byte in [low, high]; the grammar only uses ASCII ranges.
  bool char_range(char low, char high) {
    if (position_ < input_.size() && input_[position_] >= low && input_[position_] <= high) {
      ++position_;
      return true;
    }
    return false;
  }

  // One whole UTF-8 character.
  bool any_char();

  // Evaluates the body of the rule `R` of kind `K`: switches the mode, opens
  // and closes its node, and records it in the failure tracking.
  template <Rule R, Kind K, class Body>
  bool invoke(const Body& body);

  // As invoke, for the rules through which the grammar nests. Entering one
  // more level than kMaxNestingDepth stops the whole parse.
  template <Rule R, Kind K, class Body>
  bool invoke_nested(const Body& body);

  template <class Body>
  bool negative_lookahead(const Body& body);

  // Set once nesting went too deep; every expression then fails at once.
  bool stopped() const { return nesting_stop_.has_value(); }
  std::optional<std::size_t> nesting_stop() const { return nesting_stop_; }

  ParseFailure failure() const;
  std::vector<NodeRecord> take_nodes() { return std::move(nodes_); }

 private:
  // The failure lists as they stood when a rule was entered.
  struct Attempts {
    std::size_t expected;
    std::size_t unexpected;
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

  template <Kind K>
  Mode entry_mode() const {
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
    return Attempts{expected_.size(), unexpected_.size()};
  }

  std::uint32_t open_node(Rule rule, std::uint32_t start);
  void close_node(std::uint32_t index);
  void track(Rule rule, std::uint32_t start, Attempts at_entry);

  std::string_view input_;
  std::uint32_t position_ = 0;
  Mode mode_ = Mode::spaced;
  Lookahead lookahead_ = Lookahead::none;
  std::vector<NodeRecord> nodes_;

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
    const ModeScope entered(*this, entry_mode<K>());
    const std::uint32_t start = position_;
    const Attempts at_entry = attempts_at(start);
    const bool yields_node = lookahead_ == Lookahead::none && mode_ != Mode::atomic;
    const std::uint32_t index = yields_node ? open_node(R, start) : 0;

    bool matched;
    if constexpr (K == Kind::atomic) {
      const ModeScope atomic_body(*this, Mode::atomic);
      matched = body(*this);
    } else {
      matched = body(*this);
    }
    if (stopped()) {
      return false;
    }

    // A failure counts outside a negative lookahead, a match inside one.
    if (mode_ != Mode::atomic && matched == (lookahead_ == Lookahead::negative)) {
      track(R, start, at_entry);
    }
    if (matched) {
      if (yields_node) {
        close_node(index);
      }
      return true;
    }
    if (yields_node) {
      nodes_.resize(index);
    }
    position_ = start;
    return false;
  }
}

template <Rule R, Kind K, class Body>
bool Engine::invoke_nested(const Body& body) {
  if (depth_ == kMaxNestingDepth) {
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
