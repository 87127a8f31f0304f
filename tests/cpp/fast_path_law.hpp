#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fast_path/fast_parse.hpp"
#include "grammar/grammar_rules.hpp"
#include "grammar/parser.hpp"
#include "grammar/peg_engine.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro::testing {

// A node as it stands in the pre-order list, with its depth in place of its
// subtree end (the one determines the other).
struct FlatNode {
  Rule rule;
  std::size_t start;
  std::size_t end;
  std::size_t depth;
  bool operator==(const FlatNode&) const = default;
};

inline std::vector<FlatNode> flat_nodes(const ParseTree& tree) {
  using Iterator = ParseNode::ChildIterator;
  std::vector<FlatNode> nodes;
  std::vector<std::pair<Iterator, Iterator>> open{
      {tree.top_level().begin(), tree.top_level().end()}};
  while (!open.empty()) {
    if (open.back().first == open.back().second) {
      open.pop_back();
      continue;
    }
    const ParseNode node = *open.back().first++;
    nodes.push_back(FlatNode{node.rule(), node.start(), node.end(), open.size()});
    open.emplace_back(node.children().begin(), node.children().end());
  }
  return nodes;
}

// What the engine alone makes of a `file` from its start: nothing when it
// matches, else the error a parse reports.
inline std::optional<GrammarError> engine_file_error(std::string_view input) {
  peg::Engine untracked(input, peg::Tracking::off);
  const bool matched = grammar::rule_function(Rule::file)(untracked);
  if (const auto stop = untracked.nesting_stop()) {
    return NestingLimitExceeded{*stop};
  }
  if (matched) {
    return std::nullopt;
  }
  peg::Engine tracked(input, peg::Tracking::on);
  grammar::rule_function(Rule::file)(tracked);
  return tracked.failure();
}

// A refused document is explained from the statement where the fast path
// stopped: the error must be the one the engine gives from the start.
inline std::string explanation_disagreement(std::string_view input) {
  const std::optional<GrammarError> expected = engine_file_error(input);
  const auto actual = parse(Rule::file, input);
  if (actual.has_value() != !expected.has_value()) {
    return std::string("file: parse ") + (actual ? "accepts" : "refuses") + " what the engine " +
           (expected ? "refuses" : "accepts");
  }
  if (expected && !(actual.error() == *expected)) {
    const auto describe = [](const GrammarError& error) {
      if (const auto* failure = std::get_if<ParseFailure>(&error)) {
        std::string text = "failure at " + std::to_string(failure->position) + ", expected";
        for (const Rule rule : failure->expected) {
          text.append(" ").append(rule_name(rule));
        }
        text += ", unexpected";
        for (const Rule rule : failure->unexpected) {
          text.append(" ").append(rule_name(rule));
        }
        return text;
      }
      return "nesting stop at " + std::to_string(std::get<NestingLimitExceeded>(error).position);
    };
    return "file: parse explains " + describe(actual.error()) + ", the engine " +
           describe(*expected);
  }
  return {};
}

// The law of the fast path: it accepts exactly what the untracked engine
// matches without a nesting stop, with the same nodes. Empty when it holds,
// else what differs.
inline std::string fast_path_disagreement(Rule entry, std::string_view input) {
  peg::Engine engine(input, peg::Tracking::off);
  const bool matched = grammar::rule_function(entry)(engine);
  const bool engine_accepts = matched && !engine.nesting_stop();
  const std::optional<ParseTree> fast = fast_path::fast_parse(entry, input);
  if (entry == Rule::file) {
    if (std::string explanation = explanation_disagreement(input); !explanation.empty()) {
      return explanation;
    }
  }
  if (fast.has_value() != engine_accepts) {
    return std::string(rule_name(entry)) + ": the fast path " + (fast ? "accepts" : "refuses") +
           " what the engine " + (engine_accepts ? "accepts" : "refuses");
  }
  if (!fast) {
    return {};
  }
  const std::vector<FlatNode> expected = flat_nodes(std::move(engine).take_tree());
  const std::vector<FlatNode> actual = flat_nodes(*fast);
  for (std::size_t index = 0; index < std::max(expected.size(), actual.size()); ++index) {
    if (index >= expected.size() || index >= actual.size() || !(expected[index] == actual[index])) {
      const auto describe = [](const std::vector<FlatNode>& nodes, std::size_t at) {
        if (at >= nodes.size()) {
          return std::string("no node");
        }
        const FlatNode& node = nodes[at];
        return std::string(rule_name(node.rule)) + " " + std::to_string(node.start) + ".." +
               std::to_string(node.end) + " at depth " + std::to_string(node.depth);
      };
      return std::string(rule_name(entry)) + ": node " + std::to_string(index) + " is " +
             describe(actual, index) + ", the engine's " + describe(expected, index);
    }
  }
  return {};
}

// The statement reader gives the children of the file node that
// fast_parse_file builds, but its end of input, and refuses where it does.
// Empty when it does, else what differs.
inline std::string statements_disagreement(std::string_view input) {
  const auto whole = fast_path::fast_parse_file(input);
  fast_path::FileStatements statements(input);
  std::vector<FlatNode> read;
  while (const ParseTree* statement = statements.next()) {
    for (FlatNode node : flat_nodes(*statement)) {
      ++node.depth;
      read.push_back(node);
    }
  }
  if (statements.refused() != !whole.has_value()) {
    return std::string("the statement reader ") + (statements.refused() ? "refuses" : "accepts") +
           " what fast_parse_file " + (whole ? "accepts" : "refuses");
  }
  if (!whole) {
    const fast_path::FileRefusal refusal = statements.refusal();
    const fast_path::FileRefusal expected = whole.error();
    if (refusal.decided != expected.decided || refusal.resume.offset != expected.resume.offset ||
        refusal.resume.after_externs != expected.resume.after_externs) {
      return "the statement reader refuses at " + std::to_string(refusal.resume.offset) +
             ", fast_parse_file at " + std::to_string(expected.resume.offset);
    }
    return {};
  }
  std::vector<FlatNode> expected;
  for (const FlatNode& node : flat_nodes(*whole)) {
    if (node.depth > 1 && !(node.depth == 2 && node.rule == Rule::EOI)) {
      expected.push_back(node);
    }
  }
  if (read != expected) {
    return "the statement reader's nodes differ from fast_parse_file's";
  }
  return {};
}

}  // namespace zavuro::testing
