// The hand-written recognizer against the grammar's engine: on every input,
// from both entry rules, the same verdict and the same nodes; the statement
// reader gives the statements of the whole tree; and a document
// built statement by statement as it reads them equals one built from the
// whole tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fast_path_law.hpp"
#include "fuzz_laws.hpp"
#include "streamed_build_law.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const zavuro::Rule entry : {zavuro::Rule::file, zavuro::Rule::var_value}) {
    const std::string disagreement = zavuro::testing::fast_path_disagreement(entry, text);
    if (!disagreement.empty()) {
      fuzz::broken_law(disagreement);
    }
  }
  if (const std::string disagreement = zavuro::testing::statements_disagreement(text);
      !disagreement.empty()) {
    fuzz::broken_law(disagreement);
  }
  if (const std::string disagreement = zavuro::testing::streamed_build_disagreement(text);
      !disagreement.empty()) {
    fuzz::broken_law(disagreement);
  }
  return 0;
}
