#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parser/error.hpp"
#include "parser/model.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {

// The caller's values for extern variables, keyed by the whole variable token
// ("$" included).
using ExternalValues = std::unordered_map<std::string, VarValue>;

// The grammar tree of a whole document, or the error users see when it does
// not parse. The tree views `text`.
std::expected<ParseTree, QORError> parse_document_tree(std::string_view text);

std::expected<QORQueryFile, QORError> parse_file(std::string_view text);
// `external_text_bytes` is the size of the texts the extern values were read
// from: the caller's values are input too, so the expansion bound grows with
// them as with the document.
std::expected<QORQueryFile, QORError> parse_file_with_externals(
    std::string_view text, ExternalValues externals, std::size_t external_text_bytes = 0);
// The same with the floor of the expansion limit moved from one million to
// `minimum_expansion_limit`, so that tests reach the limit with small
// documents.
std::expected<QORQueryFile, QORError> parse_file_with_expansion_minimum(
    std::string_view text, ExternalValues externals, std::size_t external_text_bytes,
    std::size_t minimum_expansion_limit);
std::expected<VarValue, QORError> parse_var_value(std::string_view text);

}  // namespace zavuro
