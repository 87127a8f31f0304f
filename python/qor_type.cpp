/*
 * Defines the Python class that carries a parse result and offers it as text and JSON. The type
 * has to be created before new_qor_object runs, because that function uses the stored type without
 * a check. Each instance then owns a C++ value built inside the Python object's own memory, which
 * the methods read and qor_dealloc destroys.
 */
#include "qor_type.hpp"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "debug_text/debug_text.hpp"
#include "fault.hpp"
#include "json/document_json.hpp"
#include "python_text.hpp"

namespace vazazade {
namespace {

// The instance layout: the object header followed by the ParseResult, which is
// constructed in place after allocation and destroyed in place by dealloc.
struct QORObject {
  PyObject_HEAD alignas(zavuro::ParseResult) unsigned char storage[sizeof(zavuro::ParseResult)];
};

// std::launder lets a pointer derived from the byte array reach the ParseResult that lives in it.
// The reference is valid only as long as self is.
zavuro::ParseResult& held_result(PyObject* self) {
  return *std::launder(
      reinterpret_cast<zavuro::ParseResult*>(reinterpret_cast<QORObject*>(self)->storage));
}

// The type, created once by the module's initialization and kept for the life
// of the process.
PyObject* qor_type = nullptr;

// Fills the tp_new slot with a function that raises. Without it the type would inherit object's,
// and calling QOR() would give an instance whose storage holds no ParseResult.
PyObject* qor_new(PyTypeObject* type, PyObject* /*args*/, PyObject* /*kwargs*/) {
  return call_guarded([type]() -> PyObject* {
    PyObject* type_object = reinterpret_cast<PyObject*>(type);
    // With the name in qor_spec, this reads "cannot create 'builtins.QOR' instances".
    const std::string message =
        "cannot create '" + attribute_text_or_unknown(type_object, "__module__") + "." +
        attribute_text_or_unknown(type_object, "__qualname__") + "' instances";
    PyErr_SetString(PyExc_TypeError, message.c_str());
    return nullptr;
  });
}

void qor_dealloc(PyObject* self) {
  // Read first, because self's memory is gone by the time the type's reference is dropped.
  PyTypeObject* type = Py_TYPE(self);
  std::destroy_at(&held_result(self));
  auto free_object = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_object(self);
  // Instances of a heap type hold a reference to it.
  Py_DecRef(reinterpret_cast<PyObject*>(type));
}

PyObject* qor_str(PyObject* self) {
  return call_guarded([self] { return new_str(debug_text(held_result(self))); });
}

PyObject* qor_version(PyObject* self, PyObject* /*unused*/) {
  return call_guarded([self] { return new_str(held_result(self).parsed_qor_file.version); });
}

PyObject* json_result(std::expected<std::string, std::string> encoded) {
  if (!encoded) {
    PyErr_SetString(PyExc_ValueError, encoded.error().c_str());
    return nullptr;
  }
  return new_str(*encoded);
}

PyObject* qor_json(PyObject* self, PyObject* /*unused*/) {
  return call_guarded([self] {
    return json_result(zavuro::encode_json_compact(held_result(self).parsed_qor_file));
  });
}

PyObject* qor_json_pretty(PyObject* self, PyObject* /*unused*/) {
  return call_guarded([self] {
    return json_result(zavuro::encode_json_pretty(held_result(self).parsed_qor_file));
  });
}

// METH_NOARGS makes CPython reject arguments and pass null as the second parameter.
PyMethodDef qor_methods[] = {
    {"version", qor_version, METH_NOARGS, "version($self)\n--\n\n"},
    {"json", qor_json, METH_NOARGS, "json($self)\n--\n\n"},
    {"json_pretty", qor_json_pretty, METH_NOARGS, "json_pretty($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot qor_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(qor_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(qor_dealloc)},
    {Py_tp_str, reinterpret_cast<void*>(qor_str)},
    {Py_tp_methods, qor_methods},
    {0, nullptr},
};

// No Py_TPFLAGS_BASETYPE: QOR cannot be subclassed.
PyType_Spec qor_spec = {
    "builtins.QOR", static_cast<int>(sizeof(QORObject)), 0, Py_TPFLAGS_DEFAULT, qor_slots,
};

}  // namespace

PyObject* create_qor_type() {
  if (qor_type == nullptr) {
    qor_type = PyType_FromSpec(&qor_spec);
    if (qor_type == nullptr) {
      return nullptr;
    }
  }
  // The static pointer keeps one reference and the caller gets another. Without this,
  // create_module's PyRef would release the stored one.
  Py_IncRef(qor_type);
  return qor_type;
}

PyObject* new_qor_object(zavuro::QORQueryFile document) {
  PyTypeObject* type = reinterpret_cast<PyTypeObject*>(qor_type);
  auto allocate = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* self = allocate(type, 0);
  if (self == nullptr) {
    return nullptr;
  }
  // self is handed out only once its storage holds a live ParseResult, which qor_str, the methods
  // and qor_dealloc all assume.
  std::construct_at(&held_result(self), zavuro::ParseResult{std::move(document)});
  return self;
}

}  // namespace vazazade
