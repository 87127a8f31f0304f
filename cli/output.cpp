/*
 * Writes through the buffered C streams; write failures are not reported at once but looked up at
 * the end.
 */
#include "output.hpp"

#include <cstdio>

namespace qor_cli {

void write_output(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_error_line(std::string_view line) {
  // Keeps earlier output ahead of the error when both streams go to one place.
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

bool output_complete() {
  // The flush reports only its own failure; the stream's error flag remembers earlier ones.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace qor_cli
