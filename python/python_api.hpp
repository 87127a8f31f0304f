#pragma once

// Every file of the extension module includes Python.h through this header, so
// that all of them see the same stable-ABI restriction.
#if !defined(Py_LIMITED_API) || Py_LIMITED_API != 0x03080000
#error "the extension module is built against the stable ABI of CPython 3.8 (Py_LIMITED_API)"
#endif

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace vazazade {

// An owned reference: released with Py_DecRef when it goes out of scope, also
// while a C++ exception unwinds through the function that holds it.
class PyRef {
 public:
  PyRef() = default;
  // Takes over a new reference (or null).
  explicit PyRef(PyObject* object) : object_(object) {}
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    PyRef moved(std::move(other));
    std::swap(object_, moved.object_);
    return *this;
  }
  ~PyRef() { Py_DecRef(object_); }

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller.
  PyObject* release() { return std::exchange(object_, nullptr); }

 private:
  PyObject* object_ = nullptr;
};

}  // namespace vazazade
