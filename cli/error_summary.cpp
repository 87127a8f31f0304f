/*
 * Condenses the error of a document or of an extern value into the texts and places that the
 * output formats show. `summarize` builds on summarize_without_help for errors of the document and
 * adds what has to be looked up in its text.
 */
#include "error_summary.hpp"

#include <utility>
#include <variant>

#include "parser/error_chain.hpp"

namespace qor_cli {
namespace {

// The messages of the chain, outermost first, joined by ": ".
std::string chain_message(const zavuro::QORError& error) {
  std::string message;
  for (const zavuro::ErrorLink& link : error.links()) {
    if (!message.empty()) {
      message += ": ";
    }
    message += zavuro::link_message(link);
  }
  return message;
}

std::optional<ErrorLocation> chain_location(const zavuro::QORError& error) {
  const zavuro::Diagnostic* diagnostic = zavuro::error_diagnostic(error);
  if (diagnostic == nullptr) {
    return std::nullopt;
  }
  ErrorLocation location{diagnostic->start_line, diagnostic->start_column, std::nullopt,
                         std::nullopt};
  // The end is copied only when the diagnostic has one, so both end fields are set or both are
  // empty.
  if (diagnostic->end) {
    location.end_line = diagnostic->end_line;
    location.end_column = diagnostic->end_column;
  }
  return location;
}

}  // namespace

ErrorSummary summarize_without_help(const zavuro::QORError& error) {
  ErrorSummary summary;
  summary.location = chain_location(error);
  summary.message = chain_message(error);
  summary.report = zavuro::report_text(error);
  // Needs a chain with at least one link, as front() of an empty one is undefined.
  summary.headline = zavuro::link_message(error.links().front());
  summary.shown_location = summary.location;
  return summary;
}

ErrorSummary summarize(const DocumentFailure& failure, std::string_view text) {
  if (const auto* bad_extern = std::get_if<zavuro::ExternTextError>(&failure)) {
    const std::string lead = zavuro::extern_failure_lead(bad_extern->name);
    ErrorSummary summary;
    summary.message = lead + chain_message(bad_extern->error);
    summary.report = zavuro::report_text(*bad_extern);
    summary.headline = lead + zavuro::link_message(bad_extern->error.links().front());
    // Returns before the help lookup, which searches the document, where this error does not lie.
    return summary;
  }
  const auto& error = std::get<zavuro::QORError>(failure);
  ErrorSummary summary = summarize_without_help(error);
  if (!summary.shown_location) {
    if (std::optional<zavuro::TextPlace> number = zavuro::too_large_number_place(text, error)) {
      // Only the shown place is filled in. `location` stays empty, so JSON and GitHub output still
      // give no position, while the human and concise lines can point at the number.
      summary.shown_location =
          ErrorLocation{number->position.line, number->position.column, std::nullopt, std::nullopt};
    }
  }
  zavuro::ErrorHelp help = zavuro::error_help(text, error);
  summary.expected_help = std::move(help.expected_help);
  summary.hint = std::move(help.hint);
  return summary;
}

}  // namespace qor_cli
