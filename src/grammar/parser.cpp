#include "grammar/parser.hpp"

#include <cstdint>
#include <limits>
#include <optional>

#include "base/internal_fault.hpp"
#include "fast_path/fast_parse.hpp"
#include "grammar/grammar_rules.hpp"
#include "grammar/peg_engine.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

std::expected<ParseTree, GrammarError> parse_here(Rule entry, std::string_view input) {
  // Offsets are 32-bit and the end of input must be representable; callers
  // reject larger texts before they get here.
  if (input.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw InternalFault("input too large to parse: 4 GiB or more");
  }
  // Most texts are accepted by the hand-written recognizer; the engine
  // decides the others and explains their failure.
  if (std::optional<ParseTree> tree = fast_path::fast_parse(entry, input)) {
    return std::move(*tree);
  }
  const peg::RuleFunction entry_rule = grammar::rule_function(entry);
  peg::Engine engine(input, peg::Tracking::off);
  const bool matched = entry_rule(engine);
  if (const auto stop = engine.nesting_stop()) {
    return std::unexpected(NestingLimitExceeded{*stop});
  }
  if (!matched) {
    // Only a tracked parse knows where and why the text failed to match.
    peg::Engine tracked(input, peg::Tracking::on);
    entry_rule(tracked);
    return std::unexpected(tracked.failure());
  }
  return std::move(engine).take_tree();
}

}  // namespace

std::expected<ParseTree, GrammarError> parse(Rule entry, std::string_view input) {
  return with_enough_stack([&] { return parse_here(entry, input); });
}

}  // namespace zavuro
