#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "parser/extern_texts.hpp"

namespace qor_lsp {

// The entries of a qor.externs.json, or the one problem that kept it from
// being used (for the user, naming the file).
struct ExternsFileEntries {
  zavuro::ExternTexts texts;
  std::optional<std::string> problem;
};

// Reads the externs file at `file`, found a regular file of `size` bytes. It
// may have been swapped since: whatever is there now is read only if it is a
// regular file, never waited for; a read that fails is "could not be read".
ExternsFileEntries read_externs_file(const std::filesystem::path& file, std::uintmax_t size);

}  // namespace qor_lsp
