#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "parser/extern_texts.hpp"

namespace qor_cli {

// The names given a value in `texts` that none of `declared` lists, in the
// order the values were given.
std::vector<std::string> undeclared_extern_names(
    const zavuro::ExternTexts& texts, const std::vector<std::vector<std::string>>& declared);

// The warnings that a value was given for a name no document of the run
// declares, one line each: "qor: warning: FILE: $name has a value but no
// extern declaration" for a run of one document, "qor: warning: $name has a
// value but none of the N files declares it extern" for several. A name that
// is not a variable's, or longer than a message echoes, is shown as a JSON
// string, as the messages about an input show a text.
std::string unused_extern_warning(const std::string& name, const std::string& document);
std::string unused_extern_warning(const std::string& name, std::size_t document_count);

}  // namespace qor_cli
