#pragma once

#include <string>
#include <string_view>

namespace vazazade {

// The UTF-8 encoding of a Latin-1 text (each byte one code point below 256).
std::string utf8_from_latin1(std::string_view latin1);

}  // namespace vazazade
