/*
 * Sorts the offsets, converts them in one call and finds each again by binary search. The two
 * vectors run in parallel, so an offset's place in one is its position's place in the other.
 */
#include "features/position_table.hpp"

#include <algorithm>

#include "base/internal_fault.hpp"

namespace qor_lsp {
PositionTable::PositionTable(const TextPositions& positions, std::vector<std::size_t> offsets)
    : offsets_(std::move(offsets)) {
  std::sort(offsets_.begin(), offsets_.end());
  // Offsets 9, 4, 9 become 4, 9; looking up 9 then finds index 1 and returns the second converted
  // pair.
  offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
  converted_.reserve(offsets_.size());
  for (TextPositions::LineCharacter counted : positions.line_characters(offsets_)) {
    converted_.emplace_back(static_cast<std::uint32_t>(counted.line),
                            static_cast<std::uint32_t>(counted.character));
  }
}

std::pair<std::uint32_t, std::uint32_t> PositionTable::line_character(std::size_t offset) const {
  auto found = std::lower_bound(offsets_.begin(), offsets_.end(), offset);
  // lower_bound gives the first offset not below the one asked for, so equality must be checked
  // too, or a neighbour's position would be returned.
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
