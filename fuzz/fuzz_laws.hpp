#pragma once

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "debug_text/debug_text.hpp"
#include "json/document_json.hpp"
#include "parser/build_context.hpp"
#include "parser/error.hpp"
#include "parser/model.hpp"
#include "parser/utf8_validation.hpp"

// Laws every input must keep, checked by each fuzz target. A broken law
// aborts, which libFuzzer reports with the input that broke it.
namespace fuzz {

[[noreturn]] inline void broken_law(std::string_view law) {
  std::fprintf(stderr, "broken law: %.*s\n", static_cast<int>(law.size()), law.data());
  std::abort();
}

inline void require(bool holds, std::string_view law) {
  if (!holds) {
    broken_law(law);
  }
}

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF), the only text the Python module passes to the core.
inline bool is_utf8(std::string_view text) {
  return !zavuro::first_invalid_utf8(text).has_value();
}

// Everything a document's outcome renders to: its JSON texts and debug text,
// or its error report. Two equal renderings mean two equal outcomes.
struct Rendering {
  bool built = false;
  std::string compact;
  std::string pretty;
  std::string debug;
  std::string report;

  bool operator==(const Rendering&) const = default;
};

// Renders an outcome and checks the laws on what it renders to: a failure is
// one error whose report is not empty; a document's compact JSON is valid
// JSON, and its pretty JSON is the same value. Texts are copied into the JSON
// byte for byte, so the JSON laws hold only for inputs that are UTF-8
// (`utf8_input`); the rest still go through every step.
inline Rendering render(const std::expected<zavuro::QORQueryFile, zavuro::QORError>& outcome,
                        bool utf8_input) {
  Rendering rendering;
  if (!outcome) {
    require(!outcome.error().links().empty(), "an error holds at least one link");
    rendering.report = zavuro::report_text(outcome.error());
    require(!rendering.report.empty(), "an error's report is not empty");
    return rendering;
  }
  rendering.built = true;
  auto compact = zavuro::encode_json_compact(*outcome);
  auto pretty = zavuro::encode_json_pretty(*outcome);
  require(compact.has_value() == pretty.has_value(), "both JSON encodings succeed or fail");
  if (compact) {
    rendering.compact = *compact;
    rendering.pretty = *pretty;
  }
  if (compact && utf8_input) {
    require(nlohmann::json::accept(rendering.compact), "compact JSON is valid JSON");
    require(nlohmann::json::parse(rendering.compact) == nlohmann::json::parse(rendering.pretty),
            "pretty JSON holds the same value as compact JSON");
    require(rendering.compact.find('\n') == std::string::npos, "compact JSON is one line");
  }
  rendering.debug = vazazade::debug_text(zavuro::ParseResult{*outcome});
  require(!rendering.debug.empty(), "a document's debug text is not empty");
  return rendering;
}

// A document that builds renders to at most kOutputBytesPerUnit bytes per
// unit of its expansion limit, in each rendering.
inline void require_within_expansion_limit(const Rendering& rendering, std::size_t limit) {
  const std::size_t most = zavuro::ExpansionBudget::kOutputBytesPerUnit * limit;
  require(rendering.compact.size() <= most && rendering.pretty.size() <= most &&
              rendering.debug.size() <= most,
          "every rendering is within the multiple of the expansion limit");
}

}  // namespace fuzz
