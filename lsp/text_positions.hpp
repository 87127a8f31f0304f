#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qor_lsp {

// How the client counts characters within a line: UTF-16 code units (the
// protocol's default) or bytes of UTF-8 (when the client offers "utf-8").
enum class PositionEncoding : std::uint8_t { Utf16, Utf8 };

// The numbers of a protocol position ({"line": L, "character": C}).
struct ProtocolPosition {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
};
// None when `position` is not {"line": N, "character": N} with integers N of
// no sign.
std::optional<ProtocolPosition> read_position(const nlohmann::json& position);

// Converts between byte offsets of one text and the protocol's positions
// ({"line": L, "character": C}, both 0-based). Lines end at "\n", "\r\n" or a
// lone "\r", as the protocol says. Built once per text version in time linear
// in its size; each conversion costs the length of one line at most.
class TextPositions {
 public:
  TextPositions(std::string_view text, PositionEncoding encoding);

  // The position of byte `offset` (clamped to the text's size). An offset in
  // the middle of a UTF-8 sequence counts as the start of that character, one
  // within a line break as the line's end.
  nlohmann::json position(std::size_t offset) const;
  // {"start": ..., "end": ...} for the bytes [start, end).
  nlohmann::json range(std::size_t start, std::size_t end) const;
  // The positions of many offsets at once, in their order, in time linear in
  // the text's size and their number whatever lines they fall on.
  std::vector<nlohmann::json> positions(const std::vector<std::size_t>& offsets) const;
  // The same as plain numbers, for offsets in ascending order (repeats
  // allowed): building a JSON object per position costs more than counting.
  struct LineCharacter {
    std::size_t line = 0;
    std::size_t character = 0;
  };
  std::vector<LineCharacter> line_characters(std::span<const std::size_t> ascending_offsets) const;
  // The same one offset at a time, without a table: each offset is counted
  // from the one before when it lies on the same line further on.
  class AscendingCursor {
   public:
    explicit AscendingCursor(const TextPositions& positions) : positions_(positions) {}
    LineCharacter at(std::size_t offset);

   private:
    const TextPositions& positions_;
    std::size_t line_ = 0;
    std::size_t counted_to_ = 0;
    std::size_t units_ = 0;
  };
  // The byte offset of a protocol position; a character past the end of its
  // line means the line's end, a line past the last means the text's end, and
  // a position inside a character (the second unit of a surrogate pair) means
  // that character's start. None when `position` is not {"line": N,
  // "character": N} with integers N of no sign.
  std::optional<std::size_t> offset(const nlohmann::json& position) const;
  std::size_t offset(ProtocolPosition position) const;

  PositionEncoding encoding() const { return encoding_; }
  std::size_t line_count() const { return line_starts_.size(); }
  // The byte where 0-based line `line` starts, and where its content ends
  // (before its line break).
  std::size_t line_start(std::size_t line) const { return line_starts_[line]; }
  std::size_t line_content_end(std::size_t line) const;

 private:
  std::size_t line_of(std::size_t offset) const;
  // How many units the bytes [from, offset) of one line count, stopping at
  // the line's content end.
  std::size_t units_between(std::size_t from, std::size_t offset, std::size_t line) const;

  std::string_view text_;
  PositionEncoding encoding_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace qor_lsp
