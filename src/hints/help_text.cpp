/*
 * Picks the hint's message over the syntax expectation, dropping the place the hint points at.
 */
#include "hints/help_text.hpp"

namespace zavuro {

std::optional<std::string> preferred_help(const std::optional<Hint>& hint,
                                          const std::optional<std::string>& expected_help) {
  if (hint) {
    return hint->message;
  }
  return expected_help;
}

}  // namespace zavuro
