#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "python_api.hpp"

namespace vazazade {

// True for instances of str and of its subclasses.
bool is_str(PyObject* object);

// The UTF-8 bytes of a str, encoded strictly. On failure CPython's
// UnicodeEncodeError is set and nullopt returned.
std::optional<std::string> utf8_text(PyObject* str);

// A new str holding `text`, or null with a Python error set.
PyObject* new_str(std::string_view text);

// The text of a str attribute of `object`, or "<unknown>" if it cannot be read
// (the error that reading raised is cleared).
std::string attribute_text_or_unknown(PyObject* object, const char* attribute);

}  // namespace vazazade
