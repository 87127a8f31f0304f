#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <variant>
#include <vector>

#include "base/nesting_limit.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// Why a text did not match: the furthest position at which a tracked rule
// failed and the rules recorded there, ascending by number, no duplicates.
struct ParseFailure {
  std::size_t position = 0;
  std::vector<Rule> expected;
  std::vector<Rule> unexpected;

  bool operator==(const ParseFailure&) const = default;
};

// The parse stopped because nesting passed kMaxNestingDepth at `position`.
struct NestingLimitExceeded {
  std::size_t position = 0;

  bool operator==(const NestingLimitExceeded&) const = default;
};

using GrammarError = std::variant<ParseFailure, NestingLimitExceeded>;

// Parses `input` from one of the two entry rules, Rule::file (anchored at both
// ends) or Rule::var_value (unanchored prefix match). The tree views `input`.
std::expected<ParseTree, GrammarError> parse(Rule entry, std::string_view input);

}  // namespace zavuro
