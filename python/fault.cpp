#include "fault.hpp"

#include <cstdio>
#include <string>

namespace vazazade {
namespace {

// Created once by the module's initialization and kept for the life of the
// process; it is not one of the module's attributes.
PyObject* internal_fault_type = nullptr;

}  // namespace

bool create_internal_fault_type(const char* qualified_name) {
  if (internal_fault_type != nullptr) {
    return true;
  }
  internal_fault_type = PyErr_NewException(qualified_name, PyExc_BaseException, nullptr);
  return internal_fault_type != nullptr;
}

void raise_internal_fault(std::string_view message) {
  std::fprintf(stderr, "vazazade: internal fault: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  PyObject* type = internal_fault_type != nullptr ? internal_fault_type : PyExc_BaseException;
  PyRef text(
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (!text) {
    return;  // the allocation's error stays set
  }
  PyErr_SetObject(type, text.get());
}

}  // namespace vazazade
