/*
 * Implements the functions that Python callers see, and the method table that publishes them. Each
 * one runs inside call_guarded and takes the same path: match the arguments against a signature,
 * extract their text, parse it, then turn the outcome into a Python object or a ValueError. A null
 * return stands for a Python exception that is already set, so each step that fails simply returns
 * null and leaves that exception alone.
 */
#include "functions.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "argument_parsing.hpp"
#include "debug_text/debug_text.hpp"
#include "document_text.hpp"
#include "fault.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"
#include "python_text.hpp"
#include "qor_type.hpp"

namespace vazazade {
namespace {

constexpr Signature<1> kParseSignature{"parse", {"qor"}};
constexpr Signature<2> kParseWithExternalsSignature{"parse_with_externals", {"qor", "externals"}};
constexpr Signature<1> kParseExternValueSignature{"parse_extern_value", {"expr"}};

// Returns null whatever happens, so callers can return its result directly. If the message cannot
// be made into a str, the error from new_str stays set in place of the ValueError.
PyObject* raise_value_error(const std::string& message) {
  PyRef text(new_str(message));
  if (text) {
    PyErr_SetObject(PyExc_ValueError, text.get());
  }
  return nullptr;
}

// Takes the result by value so that a parsed document can be moved into the new object instead of
// copied.
PyObject* document_result(std::expected<zavuro::QORQueryFile, std::string> document) {
  if (!document) {
    return raise_value_error(document.error());
  }
  return new_qor_object(*std::move(document));
}

PyObject* parse(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
  return call_guarded([&]() -> PyObject* {
    auto matched = match_arguments(kParseSignature, args, kwargs);
    if (!matched) {
      return nullptr;
    }
    std::optional<std::string> qor = text_argument((*matched)[0], "qor");
    if (!qor) {
      return nullptr;
    }
    // nullopt means that no externals were given, which is distinct from a map that is present but
    // empty.
    return document_result(parse_document_text(*qor, std::nullopt));
  });
}

PyObject* parse_with_externals(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
  return call_guarded([&]() -> PyObject* {
    auto matched = match_arguments(kParseWithExternalsSignature, args, kwargs);
    if (!matched) {
      return nullptr;
    }
    std::optional<std::string> qor = text_argument((*matched)[0], "qor");
    if (!qor) {
      return nullptr;
    }
    // The indices into the matched arguments follow the order of the names in
    // kParseWithExternalsSignature.
    std::optional<TextMap> texts = text_map_argument((*matched)[1], "externals");
    if (!texts) {
      return nullptr;
    }
    return document_result(parse_document_text(*qor, *std::move(texts)));
  });
}

PyObject* parse_extern_value(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
  return call_guarded([&]() -> PyObject* {
    auto matched = match_arguments(kParseExternValueSignature, args, kwargs);
    if (!matched) {
      return nullptr;
    }
    std::optional<std::string> expr = text_argument((*matched)[0], "expr");
    if (!expr) {
      return nullptr;
    }
    std::expected<zavuro::VarValue, zavuro::QORError> value = zavuro::parse_var_value(*expr);
    // The error here is structured, unlike the plain string that document_result takes, so
    // report_text turns it into the message first.
    if (!value) {
      return raise_value_error(zavuro::report_text(value.error()));
    }
    return new_str(debug_text(*value));
  });
}

}  // namespace

// METH_KEYWORDS makes CPython call these with three arguments although the table stores them as
// PyCFunction, hence the casts.
PyMethodDef module_functions[] = {
    {"parse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(parse)),
     METH_VARARGS | METH_KEYWORDS, "parse(qor)\n--\n\n"},
    {"parse_with_externals",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(parse_with_externals)),
     METH_VARARGS | METH_KEYWORDS, "parse_with_externals(qor, externals)\n--\n\n"},
    {"parse_extern_value",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(parse_extern_value)),
     METH_VARARGS | METH_KEYWORDS, "parse_extern_value(expr)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace vazazade
