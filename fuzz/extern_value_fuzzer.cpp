// Single extern values: parse alone, then used by a document that copies the
// value into every place that can take it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_laws.hpp"
#include "parser/pipeline.hpp"

namespace {

// Uses of $v as a quantity, as selectors (twice in a list, and inside a
// nested query), as a tag argument and as a description: every kind of value
// builds in some of them and fails in the others.
constexpr std::string_view kDocuments[] = {
    "extern $v; SELECT $v FROM TAG(\"x\") : \"d\";",
    "extern $v; SELECT 1 FROM [$v, $v] : \"d\";",
    "extern $v; SELECT 1 FROM TAG($v) : $v;",
    "extern $v; $w = [SELECT 1 FROM $v]; LIMIT 1 FROM $w : \"d\";",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = zavuro::parse_var_value(text);
  auto again = zavuro::parse_var_value(text);
  fuzz::require(value.has_value() == again.has_value(), "the same value parses the same twice");
  if (!value) {
    const std::string report = zavuro::report_text(value.error());
    fuzz::require(!report.empty(), "an extern value's error report is not empty");
    fuzz::require(report == zavuro::report_text(again.error()),
                  "the same value fails the same twice");
    return 0;
  }
  const std::string debug = vazazade::debug_text(*value);
  fuzz::require(debug == vazazade::debug_text(*again), "the same value reads the same twice");
  for (std::string_view document : kDocuments) {
    zavuro::ExternalValues externals;
    externals.emplace("$v", *value);
    fuzz::render(zavuro::parse_file_with_externals(document, std::move(externals), text.size()),
                 fuzz::is_utf8(text));
  }
  return 0;
}
