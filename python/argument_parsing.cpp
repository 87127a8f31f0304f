/*
 * Matches the arguments of a Python call to named parameters, then converts them one by one to C++
 * values. The matcher fills an array of slots, first by position and then by keyword; a null slot
 * means not yet given, which is how duplicates and missing arguments are found. The converters
 * then take single slots, and the dict converter runs the str converter on its keys and values. A
 * failure is reported as false or nullopt with a Python error set, so a caller must return at once
 * instead of going on to other calls.
 */
#include "argument_parsing.hpp"

#include <vector>

#include "python_text.hpp"

namespace vazazade {
namespace {

std::string display_name(std::string_view function_name) {
  return std::string(function_name) + "()";
}

void raise_type_error(const std::string& message) {
  PyErr_SetString(PyExc_TypeError, message.c_str());
}

// Called only when given exceeds parameter_count, so the singular "was" appears only for a
// function without parameters. Seven arguments to audit read "audit() takes 6 positional arguments
// but 7 were given".
void raise_too_many_positional(std::string_view function_name, std::size_t parameter_count,
                               Py_ssize_t given) {
  raise_type_error(display_name(function_name) + " takes " + std::to_string(parameter_count) +
                   " positional arguments but " + std::to_string(given) +
                   (given == 1 ? " was" : " were") + " given");
}

void raise_missing(std::string_view function_name, const std::vector<std::string_view>& missing) {
  std::string message = display_name(function_name) + " missing " + std::to_string(missing.size()) +
                        " required positional argument" + (missing.size() == 1 ? "" : "s") + ": ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) {
      // Two names join as 'a' and 'b', three as 'a', 'b', and 'c': the comma before "and" appears
      // only from three names on.
      message += missing.size() == 2 ? " and " : (i + 1 == missing.size() ? ", and " : ", ");
    }
    message.append("'").append(missing[i]).append("'");
  }
  raise_type_error(message);
}

// An int given for share reads "argument 'share': 'int' object cannot be cast as 'bool'".
void raise_cast_error(PyObject* value, std::string_view parameter, std::string_view expected) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  raise_type_error("argument '" + std::string(parameter) + "': '" +
                   attribute_text_or_unknown(type, "__qualname__") +
                   "' object cannot be cast as '" + std::string(expected) + "'");
}

// Reads a flag that subclasses of dict inherit, so they pass too, while other mappings do not.
bool is_dict(PyObject* object) {
  return (PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_DICT_SUBCLASS) != 0;
}

// Places one keyword argument; false with a TypeError (or the keyword's
// encoding error) set if it names no parameter or one already given.
bool place_keyword(std::string_view function_name, const std::string_view* parameters,
                   std::size_t parameter_count, PyObject* keyword, PyObject* value,
                   PyObject** matched) {
  if (!is_str(keyword)) {
    raise_type_error(display_name(function_name) + " keywords must be strings");
    return false;
  }
  std::optional<std::string> name = utf8_text(keyword);
  if (!name) {
    return false;
  }
  for (std::size_t i = 0; i < parameter_count; ++i) {
    if (parameters[i] != *name) {
      continue;
    }
    // A filled slot came from a positional argument or an earlier keyword. In audit("x",
    // document="y") slot 0 already holds "x" when the keyword arrives.
    if (matched[i] != nullptr) {
      raise_type_error(display_name(function_name) + " got multiple values for argument '" + *name +
                       "'");
      return false;
    }
    matched[i] = value;
    return true;
  }
  raise_type_error(display_name(function_name) + " got an unexpected keyword argument '" + *name +
                   "'");
  return false;
}

}  // namespace

// matched must point to parameter_count null pointers, as the template overload provides: a slot
// with anything else in it would count as given.
bool match_arguments(std::string_view function_name, const std::string_view* parameters,
                     std::size_t parameter_count, PyObject* args, PyObject* kwargs,
                     PyObject** matched) {
  const Py_ssize_t given = args != nullptr ? PyTuple_Size(args) : 0;
  // PyTuple_Size returns -1 with an error set when args is not a tuple.
  if (given < 0) {
    return false;
  }
  // Has to come before the loop, which would otherwise write past the end of matched.
  if (static_cast<std::size_t>(given) > parameter_count) {
    raise_too_many_positional(function_name, parameter_count, given);
    return false;
  }
  for (Py_ssize_t i = 0; i < given; ++i) {
    matched[i] = PyTuple_GetItem(args, i);
  }

  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* keyword = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &keyword, &value)) {
      if (!place_keyword(function_name, parameters, parameter_count, keyword, value, matched)) {
        return false;
      }
    }
  }

  // Collects every empty slot before raising, so one error names all missing arguments.
  std::vector<std::string_view> missing;
  for (std::size_t i = 0; i < parameter_count; ++i) {
    if (matched[i] == nullptr) {
      missing.push_back(parameters[i]);
    }
  }
  if (!missing.empty()) {
    raise_missing(function_name, missing);
    return false;
  }
  return true;
}

std::optional<std::string> text_argument(PyObject* value, std::string_view parameter) {
  if (!is_str(value)) {
    raise_cast_error(value, parameter, "str");
    return std::nullopt;
  }
  return utf8_text(value);
}

std::optional<bool> bool_argument(PyObject* value, std::string_view parameter) {
  if (!PyBool_Check(value)) {
    raise_cast_error(value, parameter, "bool");
    return std::nullopt;
  }
  // True and False are single objects in Python, so comparing addresses is enough once the type is
  // checked.
  return value == Py_True;
}

std::optional<TextMap> text_map_argument(PyObject* value, std::string_view parameter) {
  if (!is_dict(value)) {
    raise_cast_error(value, parameter, "dict");
    return std::nullopt;
  }
  const Py_ssize_t size = PyDict_Size(value);
  // Also keeps a negative size from reaching reserve, where the cast would turn it into a huge
  // count.
  if (size < 0) {
    return std::nullopt;
  }
  TextMap texts;
  texts.reserve(static_cast<std::size_t>(size));
  Py_ssize_t position = 0;
  PyObject* entry_key = nullptr;
  PyObject* entry_value = nullptr;
  while (PyDict_Next(value, &position, &entry_key, &entry_value)) {
    std::optional<std::string> key = text_argument(entry_key, parameter);
    if (!key) {
      return std::nullopt;
    }
    std::optional<std::string> text = text_argument(entry_value, parameter);
    if (!text) {
      return std::nullopt;
    }
    // Entries are appended without looking for equal keys; parse_document_text merges those later.
    // An empty dict gives an empty map, which is not the same as nullopt.
    texts.emplace_back(*std::move(key), *std::move(text));
  }
  return texts;
}

}  // namespace vazazade
