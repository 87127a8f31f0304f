#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "text_positions.hpp"

namespace qor_lsp {

// The protocol positions of many offsets of one text, converted together in
// one pass (one at a time, each would cost its line, which a long line of
// many tokens pays again and again) into plain numbers, then looked up by
// offset. Same rules as TextPositions::position.
class PositionTable {
 public:
  PositionTable(const TextPositions& positions, std::vector<std::size_t> offsets);

  // Both for an offset given to the constructor (others are an internal fault).
  std::pair<std::uint32_t, std::uint32_t> line_character(std::size_t offset) const;
  nlohmann::json position(std::size_t offset) const;
  nlohmann::json range(std::size_t start, std::size_t end) const;

 private:
  std::vector<std::size_t> offsets_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> converted_;
};

}  // namespace qor_lsp
