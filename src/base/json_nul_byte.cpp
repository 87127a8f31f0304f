/*
 * Finds the NUL at which a JSON parse stopped as though the input had ended, and builds the text
 * whose parse fails there instead.
 */
#include "base/json_nul_byte.hpp"

namespace zavuro {

std::optional<std::size_t> nul_taken_for_end(std::string_view text,
                                             std::optional<std::size_t> error_offset,
                                             bool unexpected_end) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    return std::nullopt;
  }
  // An error elsewhere, or of another kind, was not caused by this NUL.
  if (error_offset && (*error_offset != nul || !unexpected_end)) {
    return std::nullopt;
  }
  return nul;
}

std::string stray_byte_for_nul(std::string_view text, std::size_t nul) {
  std::string stray(text.substr(0, nul));
  stray.push_back('\x01');
  return stray;
}

}  // namespace zavuro
