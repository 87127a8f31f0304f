#pragma once

#include <expected>
#include <string>

#include "extern_options.hpp"
#include "parser/model.hpp"

namespace qor_cli {

// Reads and parses the one document of a command that shows it. On failure
// the problem is printed on standard error and the exit status returned: the
// report of an invalid document, or one line for a usage or I/O error.
std::expected<zavuro::QORQueryFile, int> load_document(const std::string& argument,
                                                       const ExternArguments& externs);

}  // namespace qor_cli
