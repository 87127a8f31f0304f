#pragma once

#include <optional>
#include <string_view>

#include "hints/hint.hpp"
#include "parser/error.hpp"

namespace zavuro {

// For a department code of the wrong length (`error` says only that), the
// catalog code one letter away from it, when there is one: `GEOL` for
// `GEOLL`. Codes of the right length have their suggestion in the message.
std::optional<Hint> department_shape_hint(std::string_view text, const QORError& error);

}  // namespace zavuro
