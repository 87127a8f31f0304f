#pragma once

#include <cstdint>
#include <string_view>

namespace zavuro {

// What a stretch of source text is, as the grammar would read it.
enum class SourceTokenKind : std::uint8_t {
  Keyword,      // SELECT, LIMIT, FROM, extern
  Function,     // one of the nine function names
  Name,         // any other identifier: a misspelled function, a stray word
  Variable,     // $name
  Department,   // the code of a class argument (MATH in MATH 1210)
  ClassNumber,  // the number of a class argument, with its L (1210L)
  Number,       // a quantity, a priority, either end of a range
  String,       // a double-quoted text; one left open ends with its line
  Comment,      // from // to the end of the line
  Punctuation,  // ( ) [ ] , ; : = -
  Unknown,      // one character that starts no token
};

enum class SourceKeyword : std::uint8_t { Select, Limit, From, Extern };

// The nine selector functions, in the order of the language guide's table.
enum class SelectorFunction : std::uint8_t {
  Class,
  Placement,
  Tag,
  TagDept,
  Dist,
  DistDept,
  Range,
  RangeDist,
  RangeTag,
};
inline constexpr std::size_t kSelectorFunctionCount = 9;

// One token: bytes [start, end) on 0-based line `line`. No token spans a line
// break. `detail` says which keyword or function (the enums above), which
// punctuation byte, or for a string whether it is left open (1).
struct SourceToken {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t line;
  SourceTokenKind kind;
  std::uint8_t detail;

  SourceKeyword keyword() const { return static_cast<SourceKeyword>(detail); }
  SelectorFunction function() const { return static_cast<SelectorFunction>(detail); }
  char punctuation() const { return static_cast<char>(detail); }
  bool is_keyword(SourceKeyword which) const {
    return kind == SourceTokenKind::Keyword && keyword() == which;
  }
  bool is_punctuation(char which) const {
    return kind == SourceTokenKind::Punctuation && punctuation() == which;
  }
  std::string_view text(std::string_view source) const { return source.substr(start, end - start); }
};

}  // namespace zavuro
