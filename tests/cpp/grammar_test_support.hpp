#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "grammar/parser.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// Lets GoogleTest print rules by name.
inline void PrintTo(Rule rule, std::ostream* os) {
  *os << rule_name(rule);
}

}  // namespace zavuro

namespace zavuro::testing {

// Renders a node as an S-expression: `rule(child child ...)` for nodes with
// children and `rule[text]` for leaves, so a whole tree compares as one string.
inline void append_sexpr(const ParseNode& node, std::string& out) {
  out += rule_name(node.rule());
  if (node.children().empty()) {
    out += '[';
    out += node.text();
    out += ']';
    return;
  }
  out += '(';
  bool first = true;
  for (ParseNode child : node.children()) {
    if (!first) {
      out += ' ';
    }
    first = false;
    append_sexpr(child, out);
  }
  out += ')';
}

inline std::string sexpr(const ParseTree& tree) {
  std::string out;
  for (ParseNode node : tree.top_level()) {
    if (!out.empty()) {
      out += ' ';
    }
    append_sexpr(node, out);
  }
  return out;
}

// The failure of a parse that must fail with a ParseFailure.
inline ParseFailure parse_failure(Rule entry, std::string_view input) {
  auto result = parse(entry, input);
  if (result.has_value() || !std::holds_alternative<ParseFailure>(result.error())) {
    return ParseFailure{static_cast<std::size_t>(-1), {}, {}};
  }
  return std::get<ParseFailure>(result.error());
}

}  // namespace zavuro::testing
