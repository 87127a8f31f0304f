#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zavuro {

// The grammar's rules. The numbers are part of the contract: failure records
// list expected rules in ascending number, and messages show the names.
enum class Rule : std::uint8_t {
  EOI = 0,
  WHITESPACE = 1,
  COMMENT = 2,
  var_start = 3,
  var_continue = 4,
  variable = 5,
  select = 6,
  limit = 7,
  from = 8,
  quantity_single = 9,
  quantity_many = 10,
  quantity = 11,
  class_ = 12,
  placement = 13,
  tag = 14,
  range = 15,
  tag_dept = 16,
  dist = 17,
  dist_dept = 18,
  range_dist = 19,
  range_tag = 20,
  bad_query = 21,
  query_name = 22,
  string = 23,
  department_id_char = 24,
  bad_department_id = 25,
  department_id = 26,
  class_id = 27,
  class_argument = 28,
  query_argument = 29,
  lpar = 30,
  rpar = 31,
  XYZ = 32,
  selector_list = 33,
  selector_single = 34,
  selector = 35,
  semicolon = 36,
  statement = 37,
  sep = 38,
  description = 39,
  priority = 40,
  special_statement = 41,
  var_value = 42,
  var_assign = 43,
  extern_keyword = 44,
  extern_decl = 45,
  file = 46,
};

inline constexpr std::size_t kRuleCount = 47;

// The rule's identifier exactly as the grammar names it ("class" for Rule::class_).
std::string_view rule_name(Rule rule);

}  // namespace zavuro
