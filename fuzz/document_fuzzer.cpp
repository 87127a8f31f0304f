// Whole documents: parse and build, then every rendering of the outcome, and
// the help the command line gives for a failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_laws.hpp"
#include "hints/hint.hpp"
#include "parser/pipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = fuzz::is_utf8(text);
  const auto outcome = zavuro::parse_file(text);
  const fuzz::Rendering first = fuzz::render(outcome, utf8);
  if (!outcome) {
    const std::optional<zavuro::Hint> hint = zavuro::hint_for(text, outcome.error());
    if (hint && hint->place) {
      fuzz::require(hint->place->offset <= size, "a hint points within the text");
      fuzz::require(!hint->message.empty(), "a hint says something");
    }
    const std::optional<std::string> help = zavuro::expected_help(text, outcome.error());
    fuzz::require(!help || help->starts_with("expected "), "plain words say what was expected");
  }
  const fuzz::Rendering second = fuzz::render(zavuro::parse_file(text), utf8);
  fuzz::require(first == second, "the same document gives the same outcome twice");

  // With the floor of the expansion limit lowered, small inputs reach it.
  constexpr std::size_t kMinimumLimit = 1000;
  const fuzz::Rendering bounded =
      fuzz::render(zavuro::parse_file_with_expansion_minimum(text, {}, 0, kMinimumLimit), utf8);
  if (bounded.built) {
    fuzz::require_within_expansion_limit(bounded, zavuro::expansion_limit(size, kMinimumLimit));
  }
  return 0;
}
