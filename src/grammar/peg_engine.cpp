#include "grammar/peg_engine.hpp"

#include <algorithm>
#include <limits>

#include "parser/internal_fault.hpp"

namespace zavuro::peg {
namespace {

// The byte length of the UTF-8 character that starts with `lead`. Stray
// continuation bytes and invalid lead bytes count as one byte so that the
// parser always moves forward.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xC0 && lead < 0xE0) {
    return 2;
  }
  return 1;
}

std::vector<Rule> sorted_unique(std::vector<Rule> rules) {
  std::ranges::sort(rules);
  const auto duplicates = std::ranges::unique(rules);
  rules.erase(duplicates.begin(), duplicates.end());
  return rules;
}

}  // namespace

bool Engine::any_char() {
  if (at_end()) {
    return false;
  }
  const std::size_t length = utf8_length(static_cast<unsigned char>(input_[position_]));
  position_ += static_cast<std::uint32_t>(std::min(length, input_.size() - position_));
  return true;
}

std::uint32_t Engine::open_node(Rule rule, std::uint32_t start) {
  if (nodes_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw InternalFault("parse tree has more nodes than 32-bit indices can address");
  }
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(NodeRecord{rule, start, start, index + 1});
  return index;
}

void Engine::close_node(std::uint32_t index) {
  NodeRecord& node = nodes_[index];
  node.end = position_;
  node.subtree_end = static_cast<std::uint32_t>(nodes_.size());
}

// Keeps, at the furthest position where tracked rules failed, the most
// specific rules that failed there: a rule replaces what its nested rules
// recorded at its start, unless they recorded exactly one rule.
void Engine::track(Rule rule, std::uint32_t start, Attempts at_entry) {
  const Attempts now = attempts_at(start);
  const std::size_t count_at_entry = at_entry.expected + at_entry.unexpected;
  const std::size_t count_now = now.expected + now.unexpected;
  if (count_now > count_at_entry && count_now - count_at_entry == 1) {
    return;
  }
  if (start == failure_position_) {
    expected_.resize(std::min(expected_.size(), at_entry.expected));
    unexpected_.resize(std::min(unexpected_.size(), at_entry.unexpected));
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
