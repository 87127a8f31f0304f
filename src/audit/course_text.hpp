#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parser/model.hpp"

namespace zavuro::audit {

// Reads a course written as in the language: a department code of 3 or 4
// characters from A-Z and `&`, any number of spaces (none included, no tabs),
// four digits, and `L` for a laboratory section. The department need not be
// one of the catalog's codes (transfer credit). Nothing may stand around it.
std::optional<Class> read_course_text(std::string_view text);

// "MATH 1210L": a course written with one space and four digits.
std::string course_text(std::string_view department, std::uint16_t number, bool lab);

// What read_course_text accepts, for messages.
inline constexpr std::string_view kCourseTextForm =
    "a course is a department code of 3 or 4 characters from A-Z and &, spaces, four digits and "
    "an optional L, e.g. \"MATH 1210L\"";

}  // namespace zavuro::audit
