#pragma once

#include <exception>
#include <new>
#include <string_view>

#include "base/internal_fault.hpp"
#include "python_api.hpp"

namespace vazazade {

// Creates the exception class raised for internal faults of the core. It
// derives directly from BaseException so that `except Exception` handlers do
// not swallow what is a bug in this module, not a fault of the document.
// `qualified_name` is "module.InternalFault" of the extension module that
// creates it (each module has its own class). Returns false with a Python
// error set if the class cannot be created.
bool create_internal_fault_type(const char* qualified_name);

// Writes a report of the fault to standard error and raises the fault class.
void raise_internal_fault(std::string_view message);

// The boundary between CPython and the C++ code: runs `body`, which returns a
// new reference or null with a Python error set, and turns any C++ exception
// that escapes it into a Python exception, so that none ever unwinds into the
// interpreter.
template <typename Body>
PyObject* call_guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const zavuro::InternalFault& fault) {
    raise_internal_fault(fault.what());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& exception) {
    raise_internal_fault(exception.what());
  } catch (...) {
    raise_internal_fault("unknown C++ exception");
  }
  return nullptr;
}

}  // namespace vazazade
