/*
 * Describes grammar rules in plain words and joins several of them into one line of help. The
 * phrases sit in a constant table indexed directly by the rule's number, so a lookup needs no
 * search. That works only while the table's order matches the enumeration, which is checked at
 * compile time.
 */
#include "hints/plain_words.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace zavuro {
namespace {

struct RuleWords {
  Rule rule;
  std::string_view words;
};

// In rule-number order, one entry per rule (checked below).
constexpr std::array<RuleWords, kRuleCount> kRuleWords = {{
    {Rule::EOI, "the end of the file"},
    {Rule::WHITESPACE, "a space, tab or line break"},
    {Rule::COMMENT, "a comment starting with //"},
    {Rule::var_start, "a letter or _"},
    {Rule::var_continue, "a letter, digit or _"},
    {Rule::variable, "a variable such as $core"},
    {Rule::select, "the keyword SELECT"},
    {Rule::limit, "the keyword LIMIT"},
    {Rule::from, "the keyword FROM"},
    {Rule::quantity_single, "a whole number from 0 to 65535"},
    {Rule::quantity_many, "a range of numbers such as 1-3"},
    {Rule::quantity, "a number of courses such as 2, a range such as 1-3, or a variable"},
    {Rule::class_, "CLASS(...)"},
    {Rule::placement, "PLACEMENT(...)"},
    {Rule::tag, "TAG(...)"},
    {Rule::range, "RANGE(...)"},
    {Rule::tag_dept, "TAG_DEPT(...)"},
    {Rule::dist, "DIST(...)"},
    {Rule::dist_dept, "DIST_DEPT(...)"},
    {Rule::range_dist, "RANGE_DIST(...)"},
    {Rule::range_tag, "RANGE_TAG(...)"},
    {Rule::bad_query, "the name of a selector function"},
    {Rule::query_name, "a selector function such as CLASS, TAG or RANGE"},
    {Rule::string, "a text in double quotes such as \"Calculus\""},
    {Rule::department_id_char, "an upper-case letter or &"},
    {Rule::bad_department_id, "a department code"},
    {Rule::department_id, "a department code of 3 or 4 upper-case letters or & such as MATH"},
    {Rule::class_id, "a four-digit class number such as 1234 (1234L for a lab)"},
    {Rule::class_argument, "a class such as MATH 1234"},
    {Rule::query_argument, "a class such as MATH 1234, a text in double quotes, or a variable"},
    {Rule::lpar, "an opening parenthesis ("},
    {Rule::rpar, "a closing parenthesis )"},
    {Rule::XYZ, "a selector function such as CLASS(MATH 1234)"},
    {Rule::selector_list, "a list of selectors in brackets such as [MATH 1234, MATH 2345]"},
    {Rule::selector_single,
     "a selector: a class such as MATH 1234, a function such as TAG(\"lab\"), a variable, or a "
     "nested SELECT"},
    {Rule::selector, "a selector such as CLASS(MATH 1234), or a list of them in brackets"},
    {Rule::semicolon, "a ; ending the statement"},
    {Rule::statement, "a statement starting with SELECT or LIMIT"},
    {Rule::sep, "a colon :"},
    {Rule::description, "a colon and a description in double quotes, such as : \"Calculus\""},
    {Rule::priority, "a colon and a priority number"},
    {Rule::special_statement,
     "a requirement such as SELECT 1 FROM CLASS(MATH 1234) : \"Calculus\""},
    {Rule::var_value,
     "a value: a number, a range, a text in double quotes, a class, a selector function or a "
     "list"},
    {Rule::var_assign, "a variable assignment such as $core = MATH 1234"},
    {Rule::extern_keyword, "the keyword extern"},
    {Rule::extern_decl, "an extern declaration such as extern $core"},
    {Rule::file, "a QOR document"},
}};

// A row left out shifts the later ones, so their rule no longer equals their index. A row missing
// at the end is filled in by the language with an empty phrase, which the second test catches even
// if the rule number happens to fit.
constexpr bool in_rule_order() {
  for (std::size_t i = 0; i < kRuleWords.size(); ++i) {
    if (static_cast<std::size_t>(kRuleWords[i].rule) != i || kRuleWords[i].words.empty()) {
      return false;
    }
  }
  return true;
}
// A rule added, removed or moved in the enumeration stops the build here until the table follows.
static_assert(in_rule_order(), "kRuleWords holds every rule once, in rule-number order");

}  // namespace

// There is no bounds check, so `rule` must be one of the enumeration's real values. The view
// refers to a string literal and stays valid for the whole run.
std::string_view plain_words(Rule rule) {
  return kRuleWords[static_cast<std::size_t>(rule)].words;
}

// Keeps the order given and does not merge duplicates: a rule listed twice is named twice.
std::string expected_in_plain_words(const std::vector<Rule>& expected) {
  if (expected.empty()) {
    return "";
  }
  if (expected.size() == 1) {
    // The conversion to a string is needed because `+` does not join a literal and a string view.
    return "expected " + std::string(plain_words(expected.front()));
  }
  std::string text = "expected one of: ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The separator goes before every phrase but the first, so none trails. It is a semicolon
    // because some phrases hold commas themselves, such as the one for `quantity`.
    if (i > 0) {
      text += "; ";
    }
    text += plain_words(expected[i]);
  }
  return text;
}

}  // namespace zavuro
