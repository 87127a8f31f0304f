#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "parser/error.hpp"
#include "parser/source_position.hpp"

namespace zavuro {

// A place in the document a hint or an error points at: its byte offset, and
// the line and column (characters, as reports count them) shown for it.
struct TextPlace {
  std::size_t offset = 0;
  LineColumn position;

  bool operator==(const TextPlace& other) const {
    return offset == other.offset && position.line == other.position.line &&
           position.column == other.position.column;
  }
};

TextPlace place_at(std::string_view text, std::size_t offset);

// Advice on a common slip behind an error, at the place the slip most likely
// is, which may differ from where the error is reported.
struct Hint {
  std::string message;
  std::optional<TextPlace> place;
};

// A hint for `error`, which parsing the document `text` gave, when the text
// shows the slip clearly: a missing ';' at the end of a statement, a string
// without its closing quote, a class number without four digits, a keyword in
// the wrong case or misspelt (a statement's keywords all at once), a leading
// byte-order mark, a number above 65535, a department code of the wrong
// length one letter away from a catalog code. The evidence for a syntax slip
// is a repair: made in a copy of the text, it must let the statement it lies
// in parse. None when the evidence is not clear (a wrong hint misleads more
// than none), and for texts over 4 MiB but a number too large or a department
// code.
std::optional<Hint> hint_for(std::string_view text, const QORError& error);

// What a syntax error of `text` expected, in plain words ("expected a
// four-digit class number ..."); none for other errors.
std::optional<std::string> expected_help(std::string_view text, const QORError& error);

// Both of the above, with the text parsed once for the two of them (a large
// document's parse is most of what help costs).
struct ErrorHelp {
  std::optional<Hint> hint;
  std::optional<std::string> expected_help;
};
ErrorHelp error_help(std::string_view text, const QORError& error);

// The number in `text` that `error` found too large, when the error names no
// place of its own: the first number above 65535 outside comments and strings.
std::optional<TextPlace> too_large_number_place(std::string_view text, const QORError& error);

}  // namespace zavuro
