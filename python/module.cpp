#include "fault.hpp"
#include "functions.hpp"
#include "parser/version.hpp"
#include "python_api.hpp"
#include "python_text.hpp"
#include "qor_type.hpp"

namespace vazazade {
namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "vazazade",
    "",       // the module's __doc__
    0,        // no per-module state
    nullptr,  // the functions are added by the initializer
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Set once the module has been built; the module is not built a second time.
bool module_initialized = false;

// Appends `name` to the module's __all__ (creating the list on first use) and
// sets the attribute. Returns false with a Python error set on failure.
bool add_to_module(PyObject* module, PyObject* name, PyObject* value) {
  PyRef all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
      return false;
    }
    PyErr_Clear();
    all = PyRef(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) {
      return false;
    }
  }
  return PyList_Append(all.get(), name) == 0 && PyObject_SetAttr(module, name, value) == 0;
}

// Adds `value` under its own __name__.
bool add_named_object(PyObject* module, PyObject* value) {
  PyRef name(PyObject_GetAttrString(value, "__name__"));
  return name && add_to_module(module, name.get(), value);
}

// __version__, the package's version as pip knows it; not a public name in
// __all__.
bool add_version(PyObject* module) {
  PyRef version(new_str(zavuro::kVersion));
  return version && PyObject_SetAttrString(module, "__version__", version.get()) == 0;
}

bool add_functions(PyObject* module) {
  PyRef module_name(PyModule_GetNameObject(module));
  if (!module_name) {
    return false;
  }
  for (PyMethodDef* function = module_functions; function->ml_name != nullptr; ++function) {
    PyRef object(PyCFunction_NewEx(function, module, module_name.get()));
    if (!object || !add_named_object(module, object.get())) {
      return false;
    }
  }
  return true;
}

PyObject* create_module() {
  if (module_initialized) {
    PyErr_SetString(PyExc_ImportError,
                    "module vazazade can only be initialized once per interpreter process");
    return nullptr;
  }
  if (!create_internal_fault_type("vazazade.InternalFault")) {
    return nullptr;
  }
  PyRef module(PyModule_Create2(&module_definition, PYTHON_ABI_VERSION));
  if (!module || !add_functions(module.get())) {
    return nullptr;
  }
  PyRef qor_type(create_qor_type());
  if (!qor_type || !add_named_object(module.get(), qor_type.get()) || !add_version(module.get())) {
    return nullptr;
  }
  module_initialized = true;
  return module.release();
}

}  // namespace
}  // namespace vazazade

// Spelled out instead of PyMODINIT_FUNC: the module is compiled with hidden
// visibility, and the 3.8 headers' PyMODINIT_FUNC does not mark the function
// as exported.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_vazazade() {
  return vazazade::call_guarded(vazazade::create_module);
}
