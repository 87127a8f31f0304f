#pragma once

#include <string_view>

#include "tree/rule.hpp"

namespace zavuro::fast_path {

// The rule a query name yields: the keyword rule when the whole word is one
// of its two spellings (all capitals or all small letters), else bad_query.
inline Rule query_keyword(std::string_view word) {
  struct Keyword {
    std::string_view upper;
    std::string_view lower;
    Rule rule;
  };
  static constexpr Keyword kKeywords[] = {
      {"CLASS", "class", Rule::class_},
      {"PLACEMENT", "placement", Rule::placement},
      {"TAG", "tag", Rule::tag},
      {"TAG_DEPT", "tag_dept", Rule::tag_dept},
      {"RANGE", "range", Rule::range},
      {"RANGE_DIST", "range_dist", Rule::range_dist},
      {"RANGE_TAG", "range_tag", Rule::range_tag},
      {"DIST", "dist", Rule::dist},
      {"DIST_DEPT", "dist_dept", Rule::dist_dept},
  };
  if (word.size() < 3 || word.size() > 10) {
    return Rule::bad_query;
  }
  for (const Keyword& keyword : kKeywords) {
    if (word == keyword.upper || word == keyword.lower) {
      return keyword.rule;
    }
  }
  return Rule::bad_query;
}

}  // namespace zavuro::fast_path
