// vazazade._audit: the degree audit for vazazade.audit, which checks and
// converts the Python values and hands this module texts only.

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "argument_parsing.hpp"
#include "audit/audit.hpp"
#include "document_text.hpp"
#include "fault.hpp"
#include "gil_released.hpp"
#include "python_api.hpp"
#include "python_text.hpp"

namespace vazazade {
namespace {

// The order of these names is the order of the matched array, which audit() unpacks by position. A
// parameter moved here must also move in that binding and in the docstring of audit_functions.
constexpr Signature<6> kAuditSignature{
    "audit", {"document", "document_is_json", "externals", "record", "catalog", "share"}};

// Returns null on both paths, so a caller can return the result directly. If the str cannot be
// made, the error left by new_str stands in place of the ValueError.
PyObject* raise_value_error(const std::string& message) {
  PyRef text(new_str(message));
  if (text) {
    PyErr_SetObject(PyExc_ValueError, text.get());
  }
  return nullptr;
}

// The document, from the text of a file or from a QOR's JSON, or the
// message of the ValueError to raise.
std::expected<zavuro::QORQueryFile, std::string> audited_document(
    const std::string& document, bool document_is_json, std::optional<TextMap> externals) {
  // `externals` is not looked at on this path; audit() refuses a JSON document with externals
  // before it gets here.
  if (document_is_json) {
    auto decoded = zavuro::audit::document_from_json(document);
    if (!decoded) {
      return std::unexpected(std::move(decoded.error().message));
    }
    return *std::move(decoded);
  }
  return parse_document_text(document, std::move(externals));
}

// Holds plain C++ values, so that audit_texts can fill it while the interpreter is released and
// result_tuple can turn it into Python objects afterwards.
struct AuditTexts {
  std::string json;
  std::string json_pretty;
  std::string report;
  bool satisfied = false;
  bool optimal = false;
};

// The whole audit on C++ values alone, so that it runs without the
// interpreter: the outputs, or the message of the ValueError to raise.
std::expected<AuditTexts, std::string> audit_texts(
    const std::string& document_text, bool document_is_json, std::optional<TextMap> externals,
    const std::string& record_text, const std::optional<std::string>& catalog_text, bool share) {
  // The document is read before the record, so when both are faulty the document's message is the
  // one raised.
  auto document = audited_document(document_text, document_is_json, std::move(externals));
  if (!document) {
    return std::unexpected(std::move(document.error()));
  }
  auto record = zavuro::audit::read_record(record_text, catalog_text);
  if (!record) {
    return std::unexpected(std::move(record.error().message));
  }
  zavuro::audit::AuditOptions options;
  options.share = share;
  const zavuro::audit::AuditResult result = zavuro::audit::run_audit(*document, *record, options);
  // The texts are rendered here because the result, the document and the record all end with this
  // call.
  return AuditTexts{
      .json = zavuro::audit::audit_json(result, *document, *record),
      .json_pretty = zavuro::audit::audit_json_pretty(result, *document, *record),
      .report = zavuro::audit::audit_report(result, *document, *record, false),
      .satisfied = result.satisfied,
      .optimal = result.optimal,
  };
}

// (json, json_pretty, report, satisfied, optimal)
PyObject* result_tuple(const AuditTexts& texts) {
  PyRef json(new_str(texts.json));
  PyRef json_pretty(new_str(texts.json_pretty));
  PyRef report(new_str(texts.report));
  PyRef satisfied(PyBool_FromLong(texts.satisfied ? 1 : 0));
  PyRef optimal(PyBool_FromLong(texts.optimal ? 1 : 0));
  if (!json || !json_pretty || !report || !satisfied || !optimal) {
    return nullptr;
  }
  // PyTuple_Pack takes references of its own, so each PyRef still releases the one it holds.
  return PyTuple_Pack(5, json.get(), json_pretty.get(), report.get(), satisfied.get(),
                      optimal.get());
}

PyObject* audit(PyObject* /*module*/, PyObject* args, PyObject* kwargs) {
  return call_guarded([&]() -> PyObject* {
    auto matched = match_arguments(kAuditSignature, args, kwargs);
    if (!matched) {
      return nullptr;
    }
    // These are borrowed references, valid while the call's arguments live, so none is released
    // here.
    auto [document_argument, json_argument, externals_argument, record_argument, catalog_argument,
          share_argument] = *matched;
    // The arguments are converted in parameter order and the first bad one ends the call. Each
    // becomes a C++ value, since no Python object may be touched once the interpreter is released.
    std::optional<std::string> document_text = text_argument(document_argument, "document");
    if (!document_text) {
      return nullptr;
    }
    std::optional<bool> document_is_json = bool_argument(json_argument, "document_is_json");
    if (!document_is_json) {
      return nullptr;
    }
    std::optional<TextMap> externals;
    // None leaves the optional empty, which selects parsing without externals. An empty dict still
    // counts as given: it takes the path with externals, and raises the TypeError when the
    // document is JSON.
    if (externals_argument != Py_None) {
      if (*document_is_json) {
        PyErr_SetString(PyExc_TypeError, "externals cannot be given with a parsed document");
        return nullptr;
      }
      externals = text_map_argument(externals_argument, "externals");
      if (!externals) {
        return nullptr;
      }
    }
    std::optional<std::string> record_text = text_argument(record_argument, "record");
    if (!record_text) {
      return nullptr;
    }
    std::optional<std::string> catalog_text;
    if (catalog_argument != Py_None) {
      catalog_text = text_argument(catalog_argument, "catalog");
      if (!catalog_text) {
        return nullptr;
      }
    }
    std::optional<bool> share = bool_argument(share_argument, "share");
    if (!share) {
      return nullptr;
    }

    // Declared outside the block so that the outcome outlives the release of the interpreter.
    std::expected<AuditTexts, std::string> texts;
    {
      // The inner braces matter: the interpreter must be held again before result_tuple or
      // raise_value_error creates a Python object.
      const GilReleased released;
      texts = audit_texts(*document_text, *document_is_json, std::move(externals), *record_text,
                          catalog_text, *share);
    }
    return texts ? result_tuple(*texts) : raise_value_error(texts.error());
  });
}

// METH_KEYWORDS makes CPython pass a third argument, which PyCFunction lacks, hence the cast
// through a plain function pointer. CPython takes the docstring's part before "--" as the text
// signature.
PyMethodDef audit_functions[] = {
    {"audit", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(audit)),
     METH_VARARGS | METH_KEYWORDS,
     "audit(document, document_is_json, externals, record, catalog, share)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef audit_module_definition = {
    PyModuleDef_HEAD_INIT,
    "vazazade._audit",
    "The degree audit's core, for vazazade.audit.",
    0,
    audit_functions,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

PyObject* create_audit_module() {
  // Created before the module, so that once audit() can be called its internal faults have their
  // own class; until then raise_internal_fault falls back to BaseException.
  if (!create_internal_fault_type("vazazade._audit.InternalFault")) {
    return nullptr;
  }
  return PyModule_Create2(&audit_module_definition, PYTHON_ABI_VERSION);
}

}  // namespace
}  // namespace vazazade

// Spelled out instead of PyMODINIT_FUNC, as for the main module: hidden
// visibility is the default here.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit__audit() {
  return vazazade::call_guarded(vazazade::create_audit_module);
}
