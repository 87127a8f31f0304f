#include "document_diagnostics.hpp"

#include <optional>
#include <string>

#include "all_errors/all_errors.hpp"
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

std::size_t utf8_length_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - offset);
}

// A point covers the character there, none at a line's or the text's end.
ByteSpan point_span(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset == text.size() || text[offset] == '\n' || text[offset] == '\r') {
    return {offset, offset};
  }
  return {offset, offset + utf8_length_at(text, offset)};
}

ByteSpan error_span(std::string_view text, const zavuro::QORError& error, bool first) {
  if (const zavuro::Diagnostic* diagnostic = zavuro::error_diagnostic(error)) {
    if (diagnostic->end) {
      return {std::min(diagnostic->start, text.size()), std::min(*diagnostic->end, text.size())};
    }
    return point_span(text, diagnostic->start);
  }
  // The number's place is looked for from the text's start, so it is the
  // first error's only.
  if (first) {
    if (std::optional<zavuro::TextPlace> number = zavuro::too_large_number_place(text, error)) {
      return point_span(text, number->offset);
    }
  }
  return point_span(text, 0);
}

}  // namespace

nlohmann::json document_diagnostics(std::string_view text, const DocumentExterns& externs,
                                    PositionEncoding encoding) {
  std::vector<std::string> messages = externs.problems;
  std::vector<ByteSpan> spans(messages.size(), point_span(text, 0));

  const std::vector<zavuro::QORError> errors = zavuro::all_document_errors(
      text, externs.values, externs.text_bytes, {zavuro::UnprovidedExterns::Unknown});
  for (std::size_t i = 0; i < errors.size(); ++i) {
    std::string message = diagnostic_message(errors[i]);
    // Help costs a look at the whole text, so only the first error has it.
    if (i == 0) {
      const zavuro::ErrorHelp help_of_error = zavuro::error_help(text, errors[i]);
      if (std::optional<std::string> help =
              zavuro::preferred_help(help_of_error.hint, help_of_error.expected_help)) {
        message += "\nhelp: " + *help;
      }
    }
    messages.push_back(std::move(message));
    spans.push_back(error_span(text, errors[i], i == 0));
  }

  std::vector<std::size_t> offsets;
  offsets.reserve(spans.size() * 2);
  for (const ByteSpan& span : spans) {
    offsets.push_back(span.start);
    offsets.push_back(span.end);
  }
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
