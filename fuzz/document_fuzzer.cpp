// Whole documents: parse and build, then every rendering of the outcome, the
// help the command line gives for a failure, and every error of the document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "all_errors/all_errors.hpp"
#include "fuzz_laws.hpp"
#include "hints/hint.hpp"
#include "parser/pipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = fuzz::is_utf8(text);
  const auto outcome = zavuro::parse_file(text);
  const fuzz::Rendering first = fuzz::render(outcome, utf8);
  if (!outcome) {
    // Asked only on failure, because outcome.error() exists only then.
    const std::optional<zavuro::Hint> hint = zavuro::hint_for(text, outcome.error());
    if (hint && hint->place) {
      // The bound is inclusive: a hint may sit just past the last byte, and in an empty text
      // offset 0 is the one place allowed.
      fuzz::require(hint->place->offset <= size, "a hint points within the text");
      fuzz::require(!hint->message.empty(), "a hint says something");
    }
    const std::optional<std::string> help = zavuro::expected_help(text, outcome.error());
    fuzz::require(!help || help->starts_with("expected "), "plain words say what was expected");
  }
  const std::vector<zavuro::QORError> errors = zavuro::all_document_errors(text, {}, 0);
  // Checked as an equality, so it also rejects errors listed for a document that builds.
  fuzz::require(errors.empty() == outcome.has_value(), "a document has errors when it fails");
  // This relies on the check above: when the outcome failed, an empty list has already aborted, so
  // front() has an element to read.
  fuzz::require(outcome || errors.front() == outcome.error(),
                "the first of every error is the library's error");
  for (zavuro::UnprovidedExterns unprovided :
       {zavuro::UnprovidedExterns::Error, zavuro::UnprovidedExterns::Unknown}) {
    for (const zavuro::DocumentError& error :
         zavuro::all_document_errors_in_statements(text, {}, 0, {unprovided})) {
      fuzz::require(error.statement_begin <= error.statement_end && error.statement_end <= size,
                    "an error's statement lies in the text");
      for (const zavuro::ErrorLink& link : error.error.links()) {
        if (const auto* located = std::get_if<zavuro::LocatedLink>(&link)) {
          // A link without an end marks a point, so its start is checked instead; either may equal
          // size.
          fuzz::require(located->diagnostic.end.value_or(located->diagnostic.start) <= size,
                        "an error lies in the text");
        }
      }
    }
  }
  // Parses anew instead of rendering the first outcome again, so state left over from the calls in
  // between would show as a difference.
  const fuzz::Rendering second = fuzz::render(zavuro::parse_file(text), utf8);
  fuzz::require(first == second, "the same document gives the same outcome twice");

  // With the floor of the expansion limit lowered, small inputs reach it.
  constexpr std::size_t kMinimumLimit = 1000;
  // Not compared with the first rendering, since the lower limit may refuse a document that builds
  // under the usual one.
  const fuzz::Rendering bounded =
      fuzz::render(zavuro::parse_file_with_expansion_minimum(text, {}, 0, kMinimumLimit), utf8);
  if (bounded.built) {
    // The limit must come from the same size and minimum as the parse above, or the renderings
    // would be measured against a different budget.
    fuzz::require_within_expansion_limit(bounded, zavuro::expansion_limit(size, kMinimumLimit));
  }
  return 0;
}
