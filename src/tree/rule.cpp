/*
 * Turns a rule into its grammar name by using the rule's number as a table index.
 */
#include "tree/rule.hpp"

#include <array>

namespace zavuro {
namespace {

// The order must match the enum's numbers: Rule::class_ is 12, so "class" sits at index 12. A name
// left out still compiles, but shifts the later ones and leaves the last entry empty.
constexpr std::array<std::string_view, kRuleCount> kRuleNames = {
    "EOI",
    "WHITESPACE",
    "COMMENT",
    "var_start",
    "var_continue",
    "variable",
    "select",
    "limit",
    "from",
    "quantity_single",
    "quantity_many",
    "quantity",
    "class",
    "placement",
    "tag",
    "range",
    "tag_dept",
    "dist",
    "dist_dept",
    "range_dist",
    "range_tag",
    "bad_query",
    "query_name",
    "string",
    "department_id_char",
    "bad_department_id",
    "department_id",
    "class_id",
    "class_argument",
    "query_argument",
    "lpar",
    "rpar",
    "XYZ",
    "selector_list",
    "selector_single",
    "selector",
    "semicolon",
    "statement",
    "sep",
    "description",
    "priority",
    "special_statement",
    "var_value",
    "var_assign",
    "extern_keyword",
    "extern_decl",
    "file",
};

}  // namespace

// The index is unchecked, so `rule` must be a declared enumerator.
std::string_view rule_name(Rule rule) {
  return kRuleNames[static_cast<std::size_t>(rule)];
}

}  // namespace zavuro
