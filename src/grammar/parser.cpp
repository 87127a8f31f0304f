#include "grammar/parser.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/internal_fault.hpp"
#include "fast_path/fast_parse.hpp"
#include "grammar/grammar_rules.hpp"
#include "grammar/peg_engine.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

// The engine from the start: an untracked parse, then, when it fails, a
// tracked one that knows where and why the text failed to match.
std::expected<ParseTree, GrammarError> engine_parse(Rule entry, std::string_view input) {
  const peg::RuleFunction entry_rule = grammar::rule_function(entry);
  peg::Engine engine(input, peg::Tracking::off);
  const bool matched = entry_rule(engine);
  if (const auto stop = engine.nesting_stop()) {
    return std::unexpected(NestingLimitExceeded{*stop});
  }
  if (!matched) {
    peg::Engine tracked(input, peg::Tracking::on);
    entry_rule(tracked);
    return std::unexpected(tracked.failure());
  }
  return std::move(engine).take_tree();
}

// Why a document the recognizer refused fails, from the tracked engine run
// on the statement where it stopped and what follows. The statements before
// it matched, and no attempt inside one of them reaches past its ";", so
// they are stood in for by one of the same section: the engine meets the
// rest in the state the whole document would leave it in, and its furthest
// failure lies in the rest.
std::expected<ParseTree, GrammarError> explain_refusal(std::string_view input,
                                                       fast_path::ResumePoint resume) {
  if (resume.offset == 0) {
    return engine_parse(Rule::file, input);
  }
  const std::string_view stand_in = resume.after_externs ? "extern $a;" : "$a=1;";
  std::string rest;
  rest.reserve(stand_in.size() + input.size() - resume.offset);
  rest.append(stand_in).append(input.substr(resume.offset));
  const auto moved = [&](std::size_t position) -> std::optional<std::size_t> {
    if (position < stand_in.size()) {
      return std::nullopt;
    }
    return position - stand_in.size() + resume.offset;
  };
  peg::Engine tracked(rest, peg::Tracking::on);
  const bool matched = grammar::rule_function(Rule::file)(tracked);
  if (const auto stop = tracked.nesting_stop()) {
    if (const auto position = moved(*stop)) {
      return std::unexpected(NestingLimitExceeded{*position});
    }
  } else if (!matched) {
    ParseFailure failure = tracked.failure();
    if (const auto position = moved(failure.position)) {
      failure.position = *position;
      return std::unexpected(std::move(failure));
    }
  }
  // The recognizer and the engine disagree: the engine decides.
  return engine_parse(Rule::file, input);
}

std::expected<ParseTree, GrammarError> parse_here(Rule entry, std::string_view input) {
  // Offsets are 32-bit and the end of input must be representable; callers
  // reject larger texts before they get here.
  if (input.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw InternalFault("input too large to parse: 4 GiB or more");
  }
  // Most texts are accepted by the hand-written recognizer; the engine
  // decides the others and explains their failure.
  if (entry == Rule::file) {
    auto tree = fast_path::fast_parse_file(input);
    if (tree) {
      return std::move(*tree);
    }
    if (tree.error().decided) {
      return explain_refusal(input, tree.error().resume);
    }
    return engine_parse(entry, input);
  }
  if (std::optional<ParseTree> tree = fast_path::fast_parse(entry, input)) {
    return std::move(*tree);
  }
  return engine_parse(entry, input);
}

}  // namespace

std::expected<ParseTree, GrammarError> parse(Rule entry, std::string_view input) {
  return with_enough_stack([&] { return parse_here(entry, input); });
}

}  // namespace zavuro
