#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "parser/located_layout.hpp"

namespace zavuro {
namespace {

// True when none of the eight bytes of `word` is a tab or a byte of a
// multi-byte character: each of them is filled with one blank.
bool only_plain_ascii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  const std::uint64_t tabs_zeroed = word ^ (kOnes * '\t');
  const bool has_tab = ((tabs_zeroed - kOnes) & ~tabs_zeroed & kHighBits) != 0;
  return (word & kHighBits) == 0 && !has_tab;
}

// Appends `count` fill characters taken one for one from the characters of
// `line`: a tab stays a tab so the marks line up under it, anything else
// becomes a blank. The fill stops at the end of the line. Lines can be
// hundreds of megabytes long, so runs of plain ASCII are passed eight bytes
// at a time over fill that starts out blank.
void append_fill(std::string& out, std::string_view line, std::size_t count) {
  const std::size_t begin = out.size();
  out.resize(begin + std::min(count, line.size()), ' ');
  char* fill = out.data() + begin;
  std::size_t i = 0;
  while (i < line.size() && count > 0) {
    std::uint64_t word = 0;
    if (count >= sizeof word && line.size() - i >= sizeof word) {
      std::memcpy(&word, line.data() + i, sizeof word);
      if (only_plain_ascii(word)) {
        fill += sizeof word;
        i += sizeof word;
        count -= sizeof word;
        continue;
      }
    }
    auto byte = static_cast<unsigned char>(line[i++]);
    if ((byte & 0xC0U) == 0x80U) {
      continue;  // continuation byte: part of a character already filled
    }
    *fill++ = byte == '\t' ? '\t' : ' ';
    --count;
  }
  out.resize(static_cast<std::size_t>(fill - out.data()));
}

void append_stretch_marks(std::string& out, std::size_t start_column, std::size_t end_column) {
  out.push_back('^');
  if (end_column > start_column + 1) {
    out.append(end_column - start_column - 2, '-');
    out.push_back('^');
  }
}

}  // namespace

void append_underline(std::string& out, const Diagnostic& diagnostic) {
  std::size_t start_column = diagnostic.start_column;
  if (!diagnostic.end.has_value()) {
    append_fill(out, diagnostic.line, start_column > 0 ? start_column - 1 : 0);
    out += "^---";
    return;
  }
  std::size_t end_column = diagnostic.end_column;
  if (start_column > end_column) {
    // A stretch over several lines can end left of where it starts; mark the
    // columns between the two ends instead.
    std::size_t former_start = start_column;
    start_column = end_column > 0 ? end_column - 1 : 0;
    end_column = former_start + 1;
  }
  append_fill(out, diagnostic.line, start_column > 0 ? start_column - 1 : 0);
  append_stretch_marks(out, start_column, end_column);
}

}  // namespace zavuro
