#include "unified_diff.hpp"

#include <string>
#include <vector>

#include "dtl/dtl.hpp"

namespace qor_cli {
namespace {

// The lines of a text, each with its line end ("\n", or none for a last line
// that has none).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

void append_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (!line.ends_with('\n')) {
    out += "\n\\ No newline at end of file\n";
  }
}

// An empty range is named by the line before it, as diff(1) and patch(1) expect.
std::string range_text(long long start, long long count) {
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

}  // namespace

std::string unified_diff(std::string_view name, std::string_view before, std::string_view after) {
  if (before == after) {
    return {};
  }
  using Sequence = std::vector<std::string_view>;
  dtl::Diff<std::string_view, Sequence> diff(lines_of(before), lines_of(after));
  diff.compose();
  diff.composeUnifiedHunks();

  std::string out;
  out += "--- ";
  out += name;
  out += "\n+++ ";
  out += name;
  out += " (formatted)\n";
  for (const auto& hunk : diff.getUniHunks()) {
    out += "@@ -" + range_text(hunk.a, hunk.b) + " +" + range_text(hunk.c, hunk.d) + " @@\n";
    for (const auto& element : hunk.common[0]) {
      append_line(out, ' ', element.first);
    }
    for (const auto& element : hunk.change) {
      const char mark = element.second.type == dtl::SES_ADD      ? '+'
                        : element.second.type == dtl::SES_DELETE ? '-'
                                                                 : ' ';
      append_line(out, mark, element.first);
    }
    for (const auto& element : hunk.common[1]) {
      append_line(out, ' ', element.first);
    }
  }
  return out;
}

}  // namespace qor_cli
