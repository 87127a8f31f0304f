#pragma once

#include <string>

#include "parser/model.hpp"

namespace vazazade {

// One-line debug text of a parse result or a value: structs as
// `Name { field: value, ... }`, variants by name, texts quoted and escaped.
std::string debug_text(const zavuro::ParseResult& result);
std::string debug_text(const zavuro::VarValue& value);

}  // namespace vazazade
