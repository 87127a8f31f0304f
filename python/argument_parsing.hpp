#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "python_api.hpp"

namespace vazazade {

// The name and parameters of a module function. All parameters are required
// and may be given by position or by keyword.
template <std::size_t Count>
struct Signature {
  std::string_view function_name;
  std::array<std::string_view, Count> parameters;
};

// Arguments matched to parameters, in parameter order. The references are
// borrowed from the call's argument tuple and keyword dict.
template <std::size_t Count>
using MatchedArguments = std::array<PyObject*, Count>;

// Matches the positional arguments `args` (a tuple) and the keyword arguments
// `kwargs` (a dict or null) to the parameters of `function_name`. On failure a
// TypeError is set and false returned.
bool match_arguments(std::string_view function_name, const std::string_view* parameters,
                     std::size_t parameter_count, PyObject* args, PyObject* kwargs,
                     PyObject** matched);

template <std::size_t Count>
std::optional<MatchedArguments<Count>> match_arguments(const Signature<Count>& signature,
                                                       PyObject* args, PyObject* kwargs) {
  MatchedArguments<Count> matched{};
  if (!match_arguments(signature.function_name, signature.parameters.data(), Count, args, kwargs,
                       matched.data())) {
    return std::nullopt;
  }
  return matched;
}

// Key and value texts of a dict, in the dict's order.
using TextMap = std::vector<std::pair<std::string, std::string>>;

// A str argument (or an instance of a str subclass) as an owned UTF-8 copy.
// On failure a Python error is set and nullopt returned: a TypeError naming
// `parameter` for a value of another type, CPython's UnicodeEncodeError for a
// string that strict UTF-8 rejects.
std::optional<std::string> text_argument(PyObject* value, std::string_view parameter);

// A bool argument (True or False; no other value, not even an int). On
// failure a TypeError naming `parameter` is set and nullopt returned.
std::optional<bool> bool_argument(PyObject* value, std::string_view parameter);

// A dict argument (or an instance of a dict subclass) of str to str, converted
// entry by entry in the dict's order, key before value. On failure a Python
// error is set and nullopt returned, as for `text_argument`.
std::optional<TextMap> text_map_argument(PyObject* value, std::string_view parameter);

}  // namespace vazazade
