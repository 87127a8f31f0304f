#pragma once

#include <string_view>

namespace qor_cli {

// Writes bytes to standard output as they are.
void write_output(std::string_view text);

// Writes one line to standard error, after what standard output holds so far.
void write_error_line(std::string_view line);

// False if anything written to standard output was lost.
bool output_complete();

}  // namespace qor_cli
