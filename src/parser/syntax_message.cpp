/*
 * Words a syntax error from two lists of grammar rules, those that were expected and those that
 * were not. syntax_message picks the sentence by which of the lists is empty, and
 * joined_rule_names strings a list together from the display names of its rules.
 */
#include <string>
#include <vector>

#include "parser/error.hpp"
#include "tree/rule.hpp"

namespace zavuro {
namespace {

// "a", "a or b", "a, b, or c": the rules by their display names.
std::string joined_rule_names(const std::vector<Rule>& rules) {
  std::string text;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) {
      bool is_last = i + 1 == rules.size();
      if (rules.size() == 2) {
        text += " or ";
      } else {
        // With three rules the loop adds "a", then ", b", then ", or c". A pair never gets here,
        // so it has no comma.
        text += is_last ? ", or " : ", ";
      }
    }
    text += rule_display_name(rules[i]);
  }
  return text;
}

}  // namespace

std::string_view rule_display_name(Rule rule) {
  switch (rule) {
    case Rule::quantity_single:
      return "quantity (u16)";
    case Rule::quantity:
      return "quantity: (single: u16) or (multiple: u16-u16)";
    case Rule::class_:
      return "<CLASS> primitive";
    case Rule::string:
      return "<STRING> primitive";
    case Rule::department_id:
      return "department id (4-symbols)";
    case Rule::class_id:
      return "class id (4-digit int)";
    case Rule::query_argument:
      return "query argument (<CLASS> or <STRING> primitives)";
    case Rule::lpar:
      return "(";
    case Rule::rpar:
      return ")";
    case Rule::semicolon:
      return ";";
    default:
      // A rule without wording of its own is shown by its identifier, so a newly added rule still
      // gives a message.
      return rule_name(rule);
  }
}

std::string syntax_message(const std::vector<Rule>& expected, const std::vector<Rule>& unexpected) {
  if (!unexpected.empty() && !expected.empty()) {
    return "unexpected " + joined_rule_names(unexpected) + "; expected " +
           joined_rule_names(expected);
  }
  if (!unexpected.empty()) {
    return "unexpected " + joined_rule_names(unexpected);
  }
  if (!expected.empty()) {
    return "expected " + joined_rule_names(expected);
  }
  return "unknown parsing error";
}

}  // namespace zavuro
