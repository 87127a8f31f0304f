#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "parser/extern_texts.hpp"

namespace zavuro {

// Why the text of an extern values file (a JSON object from "$name" to QOR
// text) was refused: where, as ":LINE:COLUMN" to follow the file's name (empty
// when the fault is not at one place), and what, e.g. "not valid JSON: ...".
struct ExternFileError {
  std::string place;
  std::string message;
};

// The entries of an extern values file in its order; a name given twice keeps
// its first place and its last value. Read as a stream, in time linear in the
// text's size.
std::expected<ExternTexts, ExternFileError> read_extern_file(std::string_view content);

}  // namespace zavuro
