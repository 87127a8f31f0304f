#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tree/rule.hpp"

namespace zavuro {

// What a grammar rule stands for, in words a newcomer reads without knowing
// the grammar: "a four-digit class number such as 1234" for class_id. Every
// rule has words, so any rule a syntax message names can be explained.
std::string_view plain_words(Rule rule);

// "expected W" for one rule, "expected one of: W1; W2; W3" for several, from
// the plain words of `expected`; empty when `expected` is.
std::string expected_in_plain_words(const std::vector<Rule>& expected);

}  // namespace zavuro
