/*
 * Converts between Python str objects and UTF-8 text in C++ strings. Failures leave Python's error
 * set, except in attribute_text_or_unknown, which substitutes a fixed text.
 */
#include "python_text.hpp"

namespace vazazade {

bool is_str(PyObject* object) {
  return (PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_UNICODE_SUBCLASS) != 0;
}

std::optional<std::string> utf8_text(PyObject* str) {
  PyRef bytes(PyUnicode_AsUTF8String(str));
  if (!bytes) {
    return std::nullopt;
  }
  const char* data = PyBytes_AsString(bytes.get());
  const Py_ssize_t size = PyBytes_Size(bytes.get());
  if (data == nullptr || size < 0) {
    return std::nullopt;
  }
  // Passing the size keeps embedded NUL characters, and the copy is needed because bytes is
  // released on return.
  return std::string(data, static_cast<std::size_t>(size));
}

PyObject* new_str(std::string_view text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

std::string attribute_text_or_unknown(PyObject* object, const char* attribute) {
  PyRef value(PyObject_GetAttrString(object, attribute));
  if (value && is_str(value.get())) {
    if (std::optional<std::string> text = utf8_text(value.get())) {
      return *std::move(text);
    }
  }
  // Also reached with no error set, when the attribute exists but is not a str.
  PyErr_Clear();
  return "<unknown>";
}

}  // namespace vazazade
