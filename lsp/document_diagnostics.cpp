/*
 * Turns extern value problems and a text's errors into the JSON array of diagnostics an editor
 * shows. Messages and byte spans are gathered in two vectors that share an index, extern problems
 * first and then the errors in the order they are returned. Spans stay byte offsets, clamped to
 * the text, until one call at the end converts them all to positions in the client's encoding.
 */
#include "document_diagnostics.hpp"

#include <optional>
#include <string>

#include "all_errors/all_errors.hpp"
#include "all_errors/later_error_help.hpp"
#include "diagnostic_message.hpp"
#include "hints/help_text.hpp"
#include "hints/hint.hpp"
#include "parser/error_chain.hpp"

namespace qor_lsp {
namespace {

constexpr int kSeverityError = 1;

struct ByteSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The offset must be below text.size(), since the byte there is read. The lead byte gives the
// length: 0xE2 means 3 bytes, cut to 2 if only 2 remain. A stray continuation byte counts as 1.
std::size_t utf8_length_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - offset);
}

// A point covers the character there, none at a line's or the text's end.
ByteSpan point_span(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  // The end test must come first, as it keeps text[offset] from being read past the last byte.
  if (offset == text.size() || text[offset] == '\n' || text[offset] == '\r') {
    return {offset, offset};
  }
  return {offset, offset + utf8_length_at(text, offset)};
}

// An error without a place of its own is put on its number too large, when
// that is found, else at the text's start.
ByteSpan error_span(std::string_view text, const zavuro::QORError& error,
                    const std::optional<zavuro::TextPlace>& number_place) {
  if (const zavuro::Diagnostic* diagnostic = zavuro::error_diagnostic(error)) {
    if (diagnostic->end) {
      return {std::min(diagnostic->start, text.size()), std::min(*diagnostic->end, text.size())};
    }
    return point_span(text, diagnostic->start);
  }
  return point_span(text, number_place ? number_place->offset : 0);
}

// Adds at most one help line, and returns the message unchanged when neither kind of help is
// there.
std::string with_help(std::string message, const zavuro::ErrorHelp& help) {
  if (std::optional<std::string> line = zavuro::preferred_help(help.hint, help.expected_help)) {
    message += "\nhelp: " + *line;
  }
  return message;
}

}  // namespace

nlohmann::json document_diagnostics(std::string_view text, const DocumentExterns& externs,
                                    PositionEncoding encoding) {
  std::vector<std::string> messages = externs.problems;
  // One span per extern problem keeps both vectors the same length, so every later push to one
  // needs a push to the other.
  std::vector<ByteSpan> spans(messages.size(), point_span(text, 0));

  // As qor check --all-errors does: the library's error's help is found in
  // the whole text, that of every other error in its statement.
  const std::vector<zavuro::DocumentError> errors = zavuro::all_document_errors_in_statements(
      text, externs.values, externs.text_bytes, {zavuro::UnprovidedExterns::Unknown});
  zavuro::LaterErrorHelper later_help(text);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const zavuro::QORError& error = errors[i].error;
    if (errors[i].library_error) {
      messages.push_back(with_help(diagnostic_message(error), zavuro::error_help(text, error)));
      spans.push_back(error_span(text, error, zavuro::too_large_number_place(text, error)));
    } else {
      const zavuro::LaterErrorHelp later =
          later_help.help(error, errors[i].statement_begin, errors[i].statement_end);
      messages.push_back(with_help(diagnostic_message(error), later.help));
      spans.push_back(error_span(text, error, later.number_place));
    }
  }

  std::vector<std::size_t> offsets;
  offsets.reserve(spans.size() * 2);
  for (const ByteSpan& span : spans) {
    offsets.push_back(span.start);
    offsets.push_back(span.end);
  }
  // Span i has its start at 2i and its end at 2i + 1. With one extern problem and two errors there
  // are six offsets, and the last error's are at 4 and 5.
  const std::vector<nlohmann::json> positions = TextPositions(text, encoding).positions(offsets);
  nlohmann::json diagnostics = nlohmann::json::array();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    diagnostics.push_back({{"range", {{"start", positions[2 * i]}, {"end", positions[2 * i + 1]}}},
                           {"severity", kSeverityError},
                           {"source", "qor"},
                           {"message", std::move(messages[i])}});
  }
  return diagnostics;
}

}  // namespace qor_lsp
