#include "grammar/peg_engine.hpp"

#include <algorithm>
#include <limits>

#include "base/internal_fault.hpp"
#include "tree/utf8_length.hpp"

namespace zavuro::peg {
namespace {

std::vector<Rule> sorted_unique(std::vector<Rule> rules) {
  std::ranges::sort(rules);
  const auto duplicates = std::ranges::unique(rules);
  rules.erase(duplicates.begin(), duplicates.end());
  return rules;
}

}  // namespace

Engine::Engine(std::string_view input, Tracking tracking)
    : input_(input), tracking_(tracking == Tracking::on), nodes_(input.size()) {}

void Engine::skip_multibyte_char() {
  const std::size_t length = utf8_length(static_cast<unsigned char>(input_[position_]));
  position_ += static_cast<std::uint32_t>(std::min(length, input_.size() - position_));
}

// Characters are taken whole, as any_char takes them, so that a stray lead
// byte may carry a line feed into the comment.
void Engine::skip_comment_text() {
  while (position_ < input_.size()) {
    const auto byte = static_cast<unsigned char>(input_[position_]);
    if (byte == '\n') {
      return;
    }
    any_char();
  }
}

void Engine::take_string_text() {
  while (position_ < input_.size()) {
    const auto byte = static_cast<unsigned char>(input_[position_]);
    if (byte == '"') {
      if (position_ + 1 < input_.size() && input_[position_ + 1] == '"') {
        position_ += 2;
        continue;
      }
      return;
    }
    if (byte == '\r' || byte == '\n') {
      return;
    }
    any_char();
  }
}

void Engine::too_many_nodes() {
  throw InternalFault("parse tree has more nodes than 32-bit indices can address");
}

Engine::RuleEntry Engine::enter_rule(Rule rule, Mode rule_mode) {
  RuleEntry entry;
  entry.start = position_;
  entry.node_index = 0;
  entry.attempts = tracking_ ? attempts_at(position_) : Attempts{0, 0};
  entry.caller_mode = mode_;
  entry.rule_mode = rule_mode;
  entry.yields_node = lookahead_ == Lookahead::none && rule_mode != Mode::atomic;
  mode_ = rule_mode;
  if (entry.yields_node) {
    entry.node_index = open_node(rule);
  }
  return entry;
}

bool Engine::leave_rule(Rule rule, const RuleEntry& entry, bool matched) {
  mode_ = entry.rule_mode;
  // A failure counts outside a negative lookahead, a match inside one.
  if (tracking_ && mode_ != Mode::atomic && matched == (lookahead_ == Lookahead::negative)) {
    track(rule, entry.start, entry.attempts);
  }
  mode_ = entry.caller_mode;
  if (entry.yields_node) {
    if (matched) {
      close_node(entry.node_index);
    } else {
      truncate_nodes(entry.node_index);
    }
  }
  if (!matched) {
    position_ = entry.start;
  }
  return matched;
}

// Keeps, at the furthest position where tracked rules failed, the most
// specific rules that failed there: a rule replaces what its nested rules
// recorded at its start, unless they recorded exactly one rule.
void Engine::track(Rule rule, std::uint32_t start, Attempts at_entry) {
  const Attempts now = attempts_at(start);
  const std::uint32_t count_at_entry = at_entry.expected + at_entry.unexpected;
  const std::uint32_t count_now = now.expected + now.unexpected;
  if (count_now > count_at_entry && count_now - count_at_entry == 1) {
    return;
  }
  if (start == failure_position_) {
    expected_.resize(std::min<std::size_t>(expected_.size(), at_entry.expected));
    unexpected_.resize(std::min<std::size_t>(unexpected_.size(), at_entry.unexpected));
  } else if (start > failure_position_) {
    expected_.clear();
    unexpected_.clear();
    failure_position_ = start;
  } else {
    return;
  }
  if (lookahead_ == Lookahead::negative) {
    unexpected_.push_back(rule);
  } else {
    expected_.push_back(rule);
  }
}

ParseFailure Engine::failure() const {
  return ParseFailure{failure_position_, sorted_unique(expected_), sorted_unique(unexpected_)};
}

}  // namespace zavuro::peg
