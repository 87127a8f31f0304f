#pragma once

#include <cstddef>
#include <string>

#include "parser/model.hpp"

namespace zavuro::audit {

// How the report names what a query holds, in the language's own words:
// a leaf as written (`SPAN 2010`, `TAG("W")`), a group that asks for every
// one of its classes and placements as their sum (`SPAN 2010 + SPAN 2020`), any other as
// its amount (`1 of TAG("Lab"), PLACEMENT("AP")`), a cap as `at most 1 of
// ...` or `none of ...`. Long lists and deep nesting are cut with `…`; texts
// are made terminal-safe.
std::string leaf_name(const Selector& leaf);
std::string query_name(const QORQuery& query);

// "2" for SELECT 2, "1-3" for SELECT 1-3.
std::string amount_name(std::size_t lower, std::size_t upper);

// Whether a leaf can match one item only (a class or a placement).
bool names_one_item(const Selector& leaf);

}  // namespace zavuro::audit
