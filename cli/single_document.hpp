#pragma once

#include <expected>
#include <string>

#include "extern_options.hpp"
#include "parser/model.hpp"

namespace qor_cli {

// Reads and parses the one document of a command that shows it. On failure
// the problem is printed on standard error and the exit status returned: the
// report of an invalid document, or one line for a usage or I/O error. A value
// given for a name the document does not declare extern is warned of there.
std::expected<zavuro::QORQueryFile, int> load_document(const std::string& argument,
                                                       const ExternArguments& externs);

}  // namespace qor_cli
