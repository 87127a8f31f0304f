#pragma once

#include <optional>
#include <string>

#include "hints/hint.hpp"

namespace zavuro {

// The one line of help shown for an error where there is room for one only:
// the hint on the slip when there is one, else what a syntax error expected.
std::optional<std::string> preferred_help(const std::optional<Hint>& hint,
                                          const std::optional<std::string>& expected_help);

}  // namespace zavuro
