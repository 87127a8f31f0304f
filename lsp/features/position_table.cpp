#include "features/position_table.hpp"

#include <algorithm>

#include "parser/internal_fault.hpp"

namespace qor_lsp {
namespace {

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0xC0) {
    return 1;
  }
  if (lead < 0xE0) {
    return 2;
  }
  if (lead < 0xF0) {
    return 3;
  }
  return 4;
}

}  // namespace

// The same count as TextPositions::position (an offset inside a character
// counts as its start, one inside a line break as the line's end), resumed
// from the previous offset of the same line.
PositionTable::PositionTable(std::string_view text, const TextPositions& positions,
                             std::vector<std::size_t> offsets)
    : offsets_(std::move(offsets)) {
  std::sort(offsets_.begin(), offsets_.end());
  offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
  converted_.reserve(offsets_.size());
  const bool utf16 = positions.encoding() == PositionEncoding::Utf16;
  std::size_t line = 0;
  std::size_t content_end = positions.line_content_end(0);
  std::size_t cursor = positions.line_start(0);
  std::size_t units = 0;
  for (std::size_t wanted : offsets_) {
    const std::size_t offset = std::min(wanted, text.size());
    while (line + 1 < positions.line_count() && positions.line_start(line + 1) <= offset) {
      ++line;
      content_end = positions.line_content_end(line);
      cursor = positions.line_start(line);
      units = 0;
    }
    const std::size_t stop = std::min(offset, content_end);
    while (cursor < stop) {
      std::size_t length = sequence_length(static_cast<unsigned char>(text[cursor]));
      if (cursor + length > stop) {
        break;
      }
      units += utf16 ? (length == 4 ? 2 : 1) : length;
      cursor += length;
    }
    converted_.emplace_back(static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(units));
  }
}

std::pair<std::uint32_t, std::uint32_t> PositionTable::line_character(std::size_t offset) const {
  auto found = std::lower_bound(offsets_.begin(), offsets_.end(), offset);
  if (found == offsets_.end() || *found != offset) {
    throw zavuro::InternalFault("an offset was converted that the position table was not given");
  }
  return converted_[static_cast<std::size_t>(found - offsets_.begin())];
}

nlohmann::json PositionTable::position(std::size_t offset) const {
  auto [line, character] = line_character(offset);
  return nlohmann::json{{"line", line}, {"character", character}};
}

nlohmann::json PositionTable::range(std::size_t start, std::size_t end) const {
  return nlohmann::json{{"start", position(start)}, {"end", position(end)}};
}

}  // namespace qor_lsp
