#pragma once

#include <string>

#include "parser/error.hpp"

namespace zavuro {

// The message of one link of an error's chain, on one line.
std::string link_message(const ErrorLink& link);

// The diagnostic that places an error in the document: that of the first
// located link of its chain; none for an error without a place (a number too
// large for its field).
const Diagnostic* error_diagnostic(const QORError& error);

}  // namespace zavuro
