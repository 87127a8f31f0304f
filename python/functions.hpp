#pragma once

#include "python_api.hpp"

namespace vazazade {

// The module's functions, in the order they are added to the module:
// parse, parse_with_externals and parse_extern_value. The table ends with a
// zeroed entry.
extern PyMethodDef module_functions[];

}  // namespace vazazade
