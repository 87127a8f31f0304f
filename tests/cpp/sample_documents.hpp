#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "parser/model.hpp"

namespace zavuro::testing {

inline Class make_class(std::string department, std::uint16_t number, bool lab = false) {
  return Class{.department_id = std::move(department), .course_number = number, .lab = lab};
}

inline QORQuery select_query(Quantity quantity, std::vector<Selector> selectors) {
  return QORQuery{
      .quantity = quantity, .type = QueryType::Select, .selector = std::move(selectors)};
}

inline QORQueryFile single_requirement_file(QORQuery query, std::string description,
                                            std::uint16_t priority = 1) {
  QORQueryFile file;
  file.requirements.push_back(QORRequirement{
      .query = std::move(query), .description = std::move(description), .priority = priority});
  return file;
}

// One requirement "Core": one or two of MATH 1200, a writing-tagged ECON
// course, or one course of a nested query over the Advanced placement.
inline QORQueryFile core_requirement_file() {
  QORQuery nested = select_query(Quantity{Single{1}}, {Selector{Placement{"Advanced"}}});
  QORQuery query = select_query(Quantity{Many{1, 2}}, {
                                                          Selector{make_class("MATH", 1200)},
                                                          Selector{TagCode{"Writing", "ECON"}},
                                                          Selector{std::move(nested)},
                                                      });
  return single_requirement_file(std::move(query), "Core");
}

// A document whose one query nests `depth` queries in total (1 = no nesting).
inline QORQueryFile nested_query_file(std::size_t depth) {
  QORQuery query = select_query(Quantity{Single{1}}, {Selector{Tag{"innermost"}}});
  for (std::size_t level = 1; level < depth; ++level) {
    query = select_query(Quantity{Single{1}}, {Selector{std::move(query)}});
  }
  return single_requirement_file(std::move(query), "deep");
}

}  // namespace zavuro::testing
