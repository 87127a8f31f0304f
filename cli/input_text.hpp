#pragma once

#include <expected>
#include <string>

namespace qor_cli {

// The argument that names standard input instead of a file.
inline constexpr std::string_view kStandardInputArgument = "-";

// How an input is named in messages and results.
std::string input_display_name(const std::string& argument);

// The whole content of a file, or of standard input for "-", read as bytes
// (line ends are kept as they are) and checked to be UTF-8; no larger than the
// parser takes. The error is one line for the user: "qor: NAME: what went
// wrong".
std::expected<std::string, std::string> read_input_text(const std::string& argument);

// `text`, read from the input `argument`, if it is UTF-8; the error as above.
std::expected<std::string, std::string> validated_input_text(std::string text,
                                                             const std::string& argument);

}  // namespace qor_cli
