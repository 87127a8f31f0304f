#include <cstddef>
#include <string>
#include <string_view>

#include "parser/located_layout.hpp"

namespace zavuro {
namespace {

// `count` fill characters taken one for one from the characters of `line`: a
// tab stays a tab so the marks line up under it, anything else becomes a
// blank. The fill stops at the end of the line.
std::string fill_from(std::string_view line, std::size_t count) {
  std::string fill;
  for (std::size_t i = 0; i < line.size() && count > 0; ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0U) == 0x80U) {
      continue;  // continuation byte: part of a character already filled
    }
    fill.push_back(byte == '\t' ? '\t' : ' ');
    --count;
  }
  return fill;
}

std::string stretch_marks(std::size_t start_column, std::size_t end_column) {
  std::string marks = "^";
  if (end_column > start_column + 1) {
    marks.append(end_column - start_column - 2, '-');
    marks.push_back('^');
  }
  return marks;
}

}  // namespace

std::string underline(const Diagnostic& diagnostic) {
  std::size_t start_column = diagnostic.start_column;
  if (!diagnostic.end.has_value()) {
    return fill_from(diagnostic.line, start_column > 0 ? start_column - 1 : 0) + "^---";
  }
  std::size_t end_column = diagnostic.end_column;
  if (start_column > end_column) {
    // A stretch over several lines can end left of where it starts; mark the
    // columns between the two ends instead.
    std::size_t former_start = start_column;
    start_column = end_column > 0 ? end_column - 1 : 0;
    end_column = former_start + 1;
  }
  std::size_t fill_count = start_column > 0 ? start_column - 1 : 0;
  return fill_from(diagnostic.line, fill_count) + stretch_marks(start_column, end_column);
}

}  // namespace zavuro
