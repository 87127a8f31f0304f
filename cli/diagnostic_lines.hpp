#pragma once

#include <string>

#include "error_summary.hpp"

namespace qor_cli {

// How the command line shows an invalid document to people. Every line that
// is about a place starts with it, "FILE:LINE:COL: ", so that editors and
// terminals can jump there; an error without a place starts with "FILE: ".

// "FILE:LINE:COL: error: MESSAGE", MESSAGE the outermost message of the chain.
std::string error_line(const std::string& name, const ErrorSummary& error);

// The help lines, each ending in a line feed: the plain words of what a syntax
// error expected, at the error, then a hint for a likely slip, at the slip.
// `all` false keeps only the first of the hint and the plain words.
std::string help_lines(const std::string& name, const ErrorSummary& error, bool all);

// The error line, the library's report and the help lines, ending in a line feed.
std::string human_error_report(const std::string& name, const ErrorSummary& error);

// "FILE:LINE:COL: MESSAGE" with the whole chain, then at most one help line.
std::string concise_error_report(const std::string& name, const ErrorSummary& error);

// The one help text tools get: the hint, or else the plain words.
std::optional<std::string> help_text(const ErrorSummary& error);

}  // namespace qor_cli
