#pragma once

#include <cstddef>
#include <string_view>

#include "fast_path/byte_classes.hpp"
#include "fast_path/token_scan.hpp"
#include "tree/rule.hpp"

namespace zavuro::fast_path {

struct QueryName {
  Rule rule;
  std::size_t end;
};

// The query name at `start`, a byte of var_continue: the whole run of such
// bytes, and the rule it yields there. That is the keyword rule when the word
// is one of its two spellings, all capitals or all small letters, so a
// keyword matches where its spelling is not followed by another such byte;
// any other word is a bad_query.
inline QueryName query_name_at(const Text& text, std::size_t start) {
  const bool capitals = text.at(start) < 'a';
  const auto is = [&](std::string_view upper, std::string_view lower) {
    return text.starts_with(start, capitals ? upper : lower) &&
           !text.in(start + upper.size(), kNameChar);
  };
  switch (text.at(start)) {
    case 'C':
    case 'c':
      if (is("CLASS", "class")) {
        return {Rule::class_, start + 5};
      }
      break;
    case 'P':
    case 'p':
      if (is("PLACEMENT", "placement")) {
        return {Rule::placement, start + 9};
      }
      break;
    case 'T':
    case 't':
      if (is("TAG", "tag")) {
        return {Rule::tag, start + 3};
      }
      if (is("TAG_DEPT", "tag_dept")) {
        return {Rule::tag_dept, start + 8};
      }
      break;
    case 'R':
    case 'r':
      if (is("RANGE", "range")) {
        return {Rule::range, start + 5};
      }
      if (is("RANGE_TAG", "range_tag")) {
        return {Rule::range_tag, start + 9};
      }
      if (is("RANGE_DIST", "range_dist")) {
        return {Rule::range_dist, start + 10};
      }
      break;
    case 'D':
    case 'd':
      if (is("DIST", "dist")) {
        return {Rule::dist, start + 4};
      }
      if (is("DIST_DEPT", "dist_dept")) {
        return {Rule::dist_dept, start + 9};
      }
      break;
    default:
      break;
  }
  return {Rule::bad_query, text.run_end(start, kNameChar)};
}

}  // namespace zavuro::fast_path
