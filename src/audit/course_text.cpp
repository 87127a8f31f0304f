/*
 * Turns course text into a course and back. Reading moves one index from left to right and gives
 * up at the first part that does not fit, while writing produces a single fixed form that reading
 * accepts for numbers up to 9999 and a valid department.
 */
#include "audit/course_text.hpp"

#include <cstddef>
#include <string>

#include "audit/audit.hpp"

namespace zavuro::audit {

namespace {

bool is_department_char(char c) {
  return (c >= 'A' && c <= 'Z') || c == '&';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Class> read_course_text(std::string_view text) {
  std::size_t at = 0;
  // Stops after four characters, so in "MATHS 1210" the S is left over and fails the digit check.
  while (at < text.size() && at < 4 && is_department_char(text[at])) {
    ++at;
  }
  if (at < 3) {
    return std::nullopt;
  }
  const std::string_view department = text.substr(0, at);
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  std::uint16_t number = 0;
  for (std::size_t digit = 0; digit < 4; ++digit, ++at) {
    if (at == text.size() || !is_digit(text[at])) {
      return std::nullopt;
    }
    number = static_cast<std::uint16_t>(number * 10 + (text[at] - '0'));
  }
  const bool lab = at < text.size() && text[at] == 'L';
  if (at + (lab ? 1 : 0) != text.size()) {
    return std::nullopt;
  }
  return Class{std::string(department), number, lab};
}

std::string course_text(std::string_view department, std::uint16_t number, bool lab) {
  std::string text(department);
  text += ' ';
  const std::string digits = std::to_string(number);
  // The number 45 gets two zeros and becomes 0045. The size test keeps the unsigned subtraction
  // from wrapping on five digits.
  text.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
  text += digits;
  if (lab) {
    text += 'L';
  }
  return text;
}

std::string course_text(const RecordCourse& course) {
  return course_text(course.department, course.number, course.lab);
}

}  // namespace zavuro::audit
