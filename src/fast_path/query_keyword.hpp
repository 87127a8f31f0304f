#pragma once

#include <string_view>

#include "tree/rule.hpp"

namespace zavuro::fast_path {

// The rule a query name yields: the keyword rule when the whole word is one
// of its two spellings (all capitals or all small letters), else bad_query.
inline Rule query_keyword(std::string_view word) {
  const auto is = [word](std::string_view upper, std::string_view lower) {
    return word == upper || word == lower;
  };
  switch (word.size()) {
    case 3:
      return is("TAG", "tag") ? Rule::tag : Rule::bad_query;
    case 4:
      return is("DIST", "dist") ? Rule::dist : Rule::bad_query;
    case 5:
      return is("CLASS", "class")   ? Rule::class_
             : is("RANGE", "range") ? Rule::range
                                    : Rule::bad_query;
    case 8:
      return is("TAG_DEPT", "tag_dept") ? Rule::tag_dept : Rule::bad_query;
    case 9:
      return is("PLACEMENT", "placement")   ? Rule::placement
             : is("RANGE_TAG", "range_tag") ? Rule::range_tag
             : is("DIST_DEPT", "dist_dept") ? Rule::dist_dept
                                            : Rule::bad_query;
    case 10:
      return is("RANGE_DIST", "range_dist") ? Rule::range_dist : Rule::bad_query;
    default:
      return Rule::bad_query;
  }
}

}  // namespace zavuro::fast_path
