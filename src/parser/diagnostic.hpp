#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "parser/error.hpp"

namespace zavuro {

// A point at byte `position` of `input` (which may equal its length).
Diagnostic make_point_diagnostic(std::string_view input, std::size_t position, std::string message);

// A stretch over the bytes [start, end) of `input`.
Diagnostic make_stretch_diagnostic(std::string_view input, std::size_t start, std::size_t end,
                                   std::string message);

}  // namespace zavuro
