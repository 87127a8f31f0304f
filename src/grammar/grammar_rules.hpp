#pragma once

#include "grammar/peg_combinators.hpp"
#include "tree/rule.hpp"

namespace zavuro::grammar {

// The function that evaluates `entry` from the engine's current position.
peg::RuleFunction rule_function(Rule entry);

}  // namespace zavuro::grammar
