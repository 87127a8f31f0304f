/*
 * Turns spelling hints in diagnostics into editor actions. The diagnostics arrive inside the
 * client's request, so their shape is checked before use, and one that fails a check is passed
 * over while the rest are still answered. The suggestion is cut out of the message, and the bytes
 * under the range must look like a name. Params without a diagnostics array give an empty array,
 * not an error.
 */
#include "quick_fixes.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace qor_lsp {
namespace {

// Takes what lies between the lead and the first ')' after it: "unknown (Did you mean: SUM)" gives
// SUM. An empty or unclosed suggestion gives none.
std::optional<std::string> suggested_name(const nlohmann::json& diagnostic) {
  constexpr std::string_view kLead = "(Did you mean: ";
  const auto message = diagnostic.find("message");
  if (message == diagnostic.end() || !message->is_string()) {
    return std::nullopt;
  }
  const std::string& text = message->get_ref<const std::string&>();
  const std::size_t lead = text.find(kLead);
  if (lead == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t start = lead + kLead.size();
  const std::size_t end = text.find(')', start);
  if (end == std::string::npos || end == start) {
    return std::nullopt;
  }
  return text.substr(start, end - start);
}

// A function name, or a department code, which may hold '&' (A&S, C&I).
bool is_name(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '&';
  });
}

}  // namespace

nlohmann::json quick_fixes(std::string_view uri, std::string_view text,
                           const TextPositions& positions, const nlohmann::json& params) {
  nlohmann::json actions = nlohmann::json::array();
  if (!params.is_object()) {
    return actions;
  }
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object() || !context->contains("diagnostics") ||
      !(*context)["diagnostics"].is_array()) {
    return actions;
  }
  for (const nlohmann::json& diagnostic : (*context)["diagnostics"]) {
    if (!diagnostic.is_object() || !diagnostic.contains("range")) {
      continue;
    }
    std::optional<std::string> name = suggested_name(diagnostic);
    const nlohmann::json& range = diagnostic["range"];
    if (!name || !range.is_object() || !range.contains("start") || !range.contains("end")) {
      continue;
    }
    std::optional<std::size_t> start = positions.offset(range["start"]);
    std::optional<std::size_t> end = positions.offset(range["end"]);
    // An empty or reversed range is ruled out before the subtraction, which would wrap around for
    // end < start.
    if (!start || !end || *end <= *start || !is_name(text.substr(*start, *end - *start))) {
      continue;
    }
    // The range is built anew from the offsets, so a character past its line's end in the request
    // goes back as the line's end.
    nlohmann::json edit = {{"range", positions.range(*start, *end)}, {"newText", *name}};
    actions.push_back({{"title", "Change to " + *name},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", nlohmann::json::array({diagnostic})},
                       {"edit", {{"changes", {{std::string(uri), {edit}}}}}}});
  }
  return actions;
}

}  // namespace qor_lsp
