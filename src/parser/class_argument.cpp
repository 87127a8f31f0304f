/*
 * Turns a department node and the class id after it into a Class, returning the first failure met.
 * The department's shape is checked first, then the number, and the catalog last, so an argument
 * with both a bad number and an unknown department reports the number. A node of another rule is a
 * caller's mistake and throws instead.
 */
#include "parser/class_argument.hpp"

#include <string>
#include <string_view>

#include "base/internal_fault.hpp"
#include "parser/known_departments.hpp"
#include "parser/token_conversions.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro {

namespace {

struct ClassId {
  std::string_view digits;
  bool lab = false;
};

// Takes off one trailing L as the lab marker: "61L" gives digits "61" with lab true, "61" gives
// lab false. The digits stay a view into the text passed in.
ClassId split_lab_marker(std::string_view class_id) {
  if (class_id.ends_with('L')) {
    class_id.remove_suffix(1);
    return ClassId{class_id, true};
  }
  return ClassId{class_id, false};
}

// An empty suggestion is thrown as an internal fault, since the message has no form without one.
QORError unknown_department_error(const ParseNode& department) {
  const std::optional<std::string_view> suggestion = suggest_department(department.text());
  if (!suggestion) {
    throw InternalFault("ZORV_DEPARTMENTS_LIST is never empty");
  }
  std::string message = "this department does not exist in Zorv's course catalog (Did you mean: ";
  message += *suggestion;
  message += ')';
  return make_located_error(department, std::move(message));
}

}  // namespace

std::expected<Class, QORError> build_class_argument(const ParseNode& node) {
  if (node.rule() != Rule::class_argument) {
    throw InternalFault("build_class_argument got a " + std::string(rule_name(node.rule())) +
                        " node");
  }
  auto child = node.children().begin();
  const auto children_end = node.children().end();

  // A missing child has no node to point at, so this error is plain rather than located.
  if (child == children_end) {
    return std::unexpected(make_plain_error("expected department_id"));
  }
  const ParseNode department = *child;
  if (department.rule() == Rule::bad_department_id) {
    return std::unexpected(make_located_error(department, std::string(kDepartmentShapeMessage)));
  }

  if (++child == children_end) {
    return std::unexpected(make_plain_error("expected class_id"));
  }
  const ClassId class_id = split_lab_marker((*child).text());
  const std::expected<std::uint16_t, NumberFormatFailure> number = parse_u16(class_id.digits);
  if (!number) {
    return std::unexpected(make_number_error("could not parse class_id into u16", number.error()));
  }

  if (!is_catalog_department(department.text())) {
    return std::unexpected(unknown_department_error(department));
  }
  return Class{department.text(), *number, class_id.lab};
}

}  // namespace zavuro
