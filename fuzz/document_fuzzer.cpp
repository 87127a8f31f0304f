// Whole documents: parse and build, then every rendering of the outcome.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_laws.hpp"
#include "parser/pipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = fuzz::is_utf8(text);
  const fuzz::Rendering first = fuzz::render(zavuro::parse_file(text), utf8);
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
