#include "python_text.hpp"

#include "latin1_to_utf8.hpp"

namespace vazazade {

bool is_str(PyObject* object) {
  return (PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_UNICODE_SUBCLASS) != 0;
}

namespace {

std::optional<std::string> bytes_text(PyObject* bytes) {
  const char* data = PyBytes_AsString(bytes);
  const Py_ssize_t size = PyBytes_Size(bytes);
  if (data == nullptr || size < 0) {
    return std::nullopt;
  }
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// CPython encodes a str held one byte per character to Latin-1 by a copy, but
// to UTF-8 one character at a time; re-encoding the Latin-1 bytes here is
// several times faster. A str with wider characters fails the Latin-1
// encoding at its first such character and is encoded to UTF-8 by CPython,
// which also raises the error of an unencodable one.
std::optional<std::string> utf8_text(PyObject* str) {
  if (PyRef latin1(PyUnicode_AsLatin1String(str)); latin1) {
    const char* data = PyBytes_AsString(latin1.get());
    const Py_ssize_t size = PyBytes_Size(latin1.get());
    if (data == nullptr || size < 0) {
      return std::nullopt;
    }
    return utf8_from_latin1(std::string_view(data, static_cast<std::size_t>(size)));
  }
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
    return std::nullopt;
  }
  PyErr_Clear();
  PyRef bytes(PyUnicode_AsUTF8String(str));
  if (!bytes) {
    return std::nullopt;
  }
  return bytes_text(bytes.get());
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
