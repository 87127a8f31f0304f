// Documents with extern values: the input is split into a document and up to
// three values for $a, $b and $c (or names the document may not declare). The
// document's bytes are also read as an extern values file.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz_laws.hpp"
#include "parser/extern_file.hpp"
#include "parser/extern_texts.hpp"
#include "parser/pipeline.hpp"

namespace {

// The last two names are malformed variants: one lacks the dollar sign, the other has nothing
// after it.
constexpr const char* kNames[] = {"$a", "$b", "$c", "a", "$"};

// Holds one of two results: the report of a value that failed to parse, with document left at its
// defaults, or the document's rendering, with the report left empty. Equality covers both.
struct Outcome {
  std::string failed_value_report;
  fuzz::Rendering document;

  bool operator==(const Outcome&) const = default;
};

Outcome run(const std::string& document, const zavuro::ExternTexts& texts) {
  Outcome outcome;
  auto externals = zavuro::parse_extern_texts(texts);
  if (!externals) {
    outcome.failed_value_report = zavuro::report_text(externals.error());
    fuzz::require(!externals.error().error.links().empty(), "a value's error holds a link");
    return outcome;
  }
  // Values can be copied into the document's JSON, so one value that is not UTF-8 turns off the
  // JSON laws for the whole call, even if the document never uses it.
  bool utf8 = fuzz::is_utf8(document);
  for (const auto& entry : texts) {
    utf8 = utf8 && fuzz::is_utf8(entry.second);
  }
  outcome.document =
      fuzz::render(zavuro::parse_file_with_externals(document, *std::move(externals),
                                                     zavuro::extern_text_bytes(texts)),
                   utf8);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::size_t value_count = provider.ConsumeIntegralInRange<std::size_t>(0, 3);
  zavuro::ExternTexts texts;
  for (std::size_t i = 0; i < value_count; ++i) {
    std::string name = provider.PickValueInArray(kNames);
    texts.emplace_back(std::move(name), provider.ConsumeRandomLengthString(4096));
  }
  const std::string document = provider.ConsumeRemainingBytesAsString();
  // The same bytes as the text of an extern values file.
  if (const auto file = zavuro::read_extern_file(document); !file) {
    fuzz::require(
        file.error().message.find('\n') == std::string::npos && file.error().message.size() <= 2048,
        "an extern file's refusal is one short line");
  } else {
    fuzz::require(document.find('\0') == std::string::npos,
                  "a NUL byte in an extern file is refused");
  }
  const Outcome first = run(document, texts);
  fuzz::require(first == run(document, texts), "the same call gives the same outcome twice");
  return 0;
}
