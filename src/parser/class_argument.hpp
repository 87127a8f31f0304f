#pragma once

#include <expected>
#include <string_view>

#include "parser/error.hpp"
#include "parser/model.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// The message of a department code of other than 3 or 4 capitals.
inline constexpr std::string_view kDepartmentShapeMessage =
    "departments must be 3-4 uppercase ASCII character symbols";

// A `class_argument` node to a checked course reference.
std::expected<Class, QORError> build_class_argument(const ParseNode& node);

}  // namespace zavuro
