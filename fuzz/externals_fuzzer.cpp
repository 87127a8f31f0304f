// Documents with extern values: the input is split into a document and up to
// three values for $a, $b and $c (or names the document may not declare).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_laws.hpp"
#include "parser/pipeline.hpp"

namespace {

constexpr const char* kNames[] = {"$a", "$b", "$c", "a", "$"};

struct Outcome {
  bool values_parsed = true;
  std::string failed_value_report;
  fuzz::Rendering document;

  bool operator==(const Outcome&) const = default;
};

Outcome run(const std::string& document,
            const std::vector<std::pair<std::string, std::string>>& texts) {
  Outcome outcome;
  zavuro::ExternalValues externals;
  std::size_t text_bytes = 0;
  bool utf8 = fuzz::is_utf8(document);
  for (const auto& [name, text] : texts) {
    utf8 = utf8 && fuzz::is_utf8(text);
    auto value = zavuro::parse_var_value(text);
    if (!value) {
      outcome.values_parsed = false;
      outcome.failed_value_report = zavuro::report_text(value.error());
      fuzz::require(!outcome.failed_value_report.empty(), "a value's error report is not empty");
      return outcome;
    }
    externals.insert_or_assign(name, *std::move(value));
    text_bytes += text.size();
  }
  outcome.document = fuzz::render(
      zavuro::parse_file_with_externals(document, std::move(externals), text_bytes), utf8);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::size_t value_count = provider.ConsumeIntegralInRange<std::size_t>(0, 3);
  std::vector<std::pair<std::string, std::string>> texts;
  for (std::size_t i = 0; i < value_count; ++i) {
    std::string name = provider.PickValueInArray(kNames);
    texts.emplace_back(std::move(name), provider.ConsumeRandomLengthString(4096));
  }
  const std::string document = provider.ConsumeRemainingBytesAsString();
  const Outcome first = run(document, texts);
  fuzz::require(first == run(document, texts), "the same call gives the same outcome twice");
  return 0;
}
