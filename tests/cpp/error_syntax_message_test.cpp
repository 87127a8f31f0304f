/*
 * Checks the wording of syntax errors in two steps: first the name shown for a single grammar
 * rule, then the sentence built from lists of expected and unexpected rules. The second table
 * repeats names from the first, so a changed name has to be updated in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/error.hpp"
#include "tree/rule.hpp"

namespace zavuro {
namespace {

TEST(RuleDisplayName, RulesWithOwnNamesAndRulesShownByIdentifier) {
  struct Case {
    Rule rule;
    std::string_view name;
  };
  // Rules without a wording of their own, such as var_value or EOI, are shown by their identifier.
  const Case cases[] = {
      {Rule::quantity_single, "quantity (u16)"},
      {Rule::quantity, "quantity: (single: u16) or (multiple: u16-u16)"},
      {Rule::class_, "<CLASS> primitive"},
      {Rule::string, "<STRING> primitive"},
      {Rule::department_id, "department id (4-symbols)"},
      {Rule::class_id, "class id (4-digit int)"},
      {Rule::query_argument, "query argument (<CLASS> or <STRING> primitives)"},
      {Rule::lpar, "("},
      {Rule::rpar, ")"},
      {Rule::semicolon, ";"},
      {Rule::var_value, "var_value"},
      {Rule::EOI, "EOI"},
      {Rule::quantity_many, "quantity_many"},
      {Rule::XYZ, "XYZ"},
      {Rule::file, "file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rule_display_name(c.rule), c.name) << rule_name(c.rule);
  }
}

TEST(SyntaxMessage, JoinsRuleListsByLength) {
  struct Case {
    std::vector<Rule> expected;
    std::vector<Rule> unexpected;
    std::string message;
  };
  // Two names are joined by "or" alone; from three on, commas separate them, with one before the
  // "or" as well. Names keep the order of the list. When both lists are filled, the unexpected
  // part comes first, and two empty lists give a fixed message.
  const Case cases[] = {
      {{Rule::quantity}, {}, "expected quantity: (single: u16) or (multiple: u16-u16)"},
      {{Rule::variable, Rule::string}, {}, "expected variable or <STRING> primitive"},
      {{Rule::EOI, Rule::variable, Rule::statement}, {}, "expected EOI, variable, or statement"},
      {{Rule::EOI, Rule::variable, Rule::class_, Rule::statement},
       {},
       "expected EOI, variable, <CLASS> primitive, or statement"},
      {{}, {Rule::class_id}, "unexpected class id (4-digit int)"},
      {{}, {Rule::select, Rule::limit}, "unexpected select or limit"},
      {{Rule::from}, {Rule::select}, "unexpected select; expected from"},
      {{Rule::from, Rule::variable},
       {Rule::select, Rule::limit, Rule::EOI},
       "unexpected select, limit, or EOI; expected from or variable"},
      {{}, {}, "unknown parsing error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(syntax_message(c.expected, c.unexpected), c.message);
  }
}

}  // namespace
}  // namespace zavuro
