/*
 * Turns an error about a department code's shape into a "did you mean" hint. The error's links are
 * searched for the diagnostic with that message, its byte range cuts the code out of the text, and
 * the catalog codes one edit away go to the ranking, whose pick is named in the hint.
 */
#include "hints/department_hint.hpp"

#include <string>
#include <variant>
#include <vector>

#include "base/suggestions.hpp"
#include "parser/class_argument.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {
namespace {

// Whether `shorter` is `longer` without one of its bytes.
bool one_byte_dropped(std::string_view longer, std::string_view shorter) {
  // Needs `longer` to be exactly one byte longer, which keeps `i + 1` within it. For `GEOLL` and
  // `GEOL` the loop stops at 4 and both remainders are empty, so they match.
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) {
    ++i;
  }
  return longer.substr(i + 1) == shorter.substr(i);
}

// Whether one byte put in, left out or changed turns `a` into `b`.
bool one_edit_apart(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    std::size_t differences = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      differences += a[i] != b[i] ? 1 : 0;
    }
    // Equal codes give 0 and two swapped letters give 2, so neither counts as one edit.
    return differences == 1;
  }
  if (a.size() == b.size() + 1) {
    return one_byte_dropped(a, b);
  }
  return b.size() == a.size() + 1 && one_byte_dropped(b, a);
}

// The result points into the list of links, so it is good only while that list lives.
const Diagnostic* department_shape_error(const QORError& error) {
  for (const ErrorLink& link : error.links()) {
    const auto* located = std::get_if<LocatedLink>(&link);
    if (located != nullptr && located->diagnostic.message == kDepartmentShapeMessage) {
      return &located->diagnostic;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Hint> department_shape_hint(std::string_view text, const QORError& error) {
  const Diagnostic* diagnostic = department_shape_error(error);
  // Checked before the slice: an end before the start would wrap the unsigned length.
  if (diagnostic == nullptr || !diagnostic->end || *diagnostic->end > text.size() ||
      diagnostic->start > *diagnostic->end) {
    return std::nullopt;
  }
  const std::string_view code =
      text.substr(diagnostic->start, *diagnostic->end - diagnostic->start);
  std::vector<std::string_view> near;
  for (std::string_view department : ZORV_DEPARTMENTS_LIST()) {
    if (one_edit_apart(code, department)) {
      near.push_back(department);
    }
  }
  const std::optional<std::string_view> best = rank_suggestion(code, near);
  if (!best) {
    return std::nullopt;
  }
  std::string message;
  message.append("`").append(code).append("` is not a department; did you mean `");
  message.append(*best).append("`?");
  return Hint{std::move(message), place_at(text, diagnostic->start)};
}

}  // namespace zavuro
