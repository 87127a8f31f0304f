#pragma once

#include "parser/model.hpp"
#include "python_api.hpp"

namespace vazazade {

// Creates the QOR class, the result type of parse and parse_with_externals.
// Returns a new reference to the type (also kept for `new_qor_object`), or
// null with a Python error set.
PyObject* create_qor_type();

// A new QOR instance that owns `document`, or null with a Python error set
// (the document is then destroyed).
PyObject* new_qor_object(zavuro::QORQueryFile document);

}  // namespace vazazade
