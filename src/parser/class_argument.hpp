#pragma once

#include <expected>

#include "parser/error.hpp"
#include "parser/model.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// A `class_argument` node to a checked course reference.
std::expected<Class, QORError> build_class_argument(const ParseNode& node);

}  // namespace zavuro
