// Formatting: a document that parses formats (the formatter itself checks that
// its output has the input's tree, tokens and comments), formatting the output
// changes nothing, and the output builds to the same JSON or fails to build as
// the input does. A document that does not parse gives the parse error.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/format_document.hpp"
#include "fuzz_laws.hpp"
#include "json/document_json.hpp"
#include "parser/pipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto formatted = zavuro::format_document(text);
  const auto built = zavuro::parse_file(text);
  if (!formatted) {
    fuzz::require(!built && built.error() == formatted.error(),
                  "a document that does not format gives the parse error");
    return 0;
  }
  const auto again = zavuro::format_document(*formatted);
  fuzz::require(again && *again == *formatted, "formatting a formatted document changes nothing");
  const auto rebuilt = zavuro::parse_file(*formatted);
  fuzz::require(built.has_value() == rebuilt.has_value(),
                "the formatted document builds exactly when the input does");
  if (built) {
    fuzz::require(zavuro::encode_json_compact(*built) == zavuro::encode_json_compact(*rebuilt),
                  "the formatted document has the input's JSON");
  }
  return 0;
}
