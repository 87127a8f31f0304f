/*
 * Flattens a failure into a location, a message and a report. Location and message come from
 * separate walks over the same chain of links.
 */
#include "error_summary.hpp"

#include <variant>

namespace qor_cli {
namespace {

std::string link_message(const zavuro::ErrorLink& link) {
  if (const auto* located = std::get_if<zavuro::LocatedLink>(&link)) {
    return located->diagnostic.message;
  }
  // Every other kind of link is one line already.
  return zavuro::display_text(link);
}

// The messages of the chain, outermost first, joined by ": ".
std::string chain_message(const zavuro::QORError& error) {
  std::string message;
  for (const zavuro::ErrorLink& link : error.links()) {
    // Tests the text so far rather than the position, so an empty leading message brings no
    // separator.
    if (!message.empty()) {
      message += ": ";
    }
    message += link_message(link);
  }
  return message;
}

std::optional<ErrorLocation> chain_location(const zavuro::QORError& error) {
  // The outermost located link gives the location; deeper ones only add to the message.
  for (const zavuro::ErrorLink& link : error.links()) {
    if (const auto* located = std::get_if<zavuro::LocatedLink>(&link)) {
      const zavuro::Diagnostic& diagnostic = located->diagnostic;
      ErrorLocation location{diagnostic.start_line, diagnostic.start_column, std::nullopt,
                             std::nullopt};
      // The end fields count only when the diagnostic says it has an end. Otherwise both stay
      // empty, which marks a point.
      if (diagnostic.end) {
        location.end_line = diagnostic.end_line;
        location.end_column = diagnostic.end_column;
      }
      return location;
    }
  }
  return std::nullopt;
}

}  // namespace

ErrorSummary summarize(const DocumentFailure& failure) {
  if (const auto* bad_extern = std::get_if<zavuro::ExternTextError>(&failure)) {
    return ErrorSummary{
        std::nullopt,
        zavuro::extern_failure_lead(bad_extern->name) + chain_message(bad_extern->error),
        zavuro::report_text(*bad_extern)};
  }
  // The other alternative returned above, so this get finds its type.
  const auto& error = std::get<zavuro::QORError>(failure);
  return ErrorSummary{chain_location(error), chain_message(error), zavuro::report_text(error)};
}

}  // namespace qor_cli
