/*
 * Maps a method name to a bit set of the params members to keep, where bit i stands for entry i of
 * kParamsMembers. The reader of message bodies tests the same bits by the same index.
 */
#include "params_members.hpp"

#include <initializer_list>

#include "features/language_features.hpp"

namespace qor_lsp {
namespace {

ParamsMembers members(std::initializer_list<std::string_view> names) {
  ParamsMembers bits = 0;
  for (std::string_view name : names) {
    // Each name passed in must be in kParamsMembers, as the index is dereferenced unchecked.
    bits |= ParamsMembers{1} << *params_member_index(name);
  }
  return bits;
}

bool is_document_request(std::string_view method) {
  if (method == "textDocument/codeAction" || method == "textDocument/formatting" ||
      method == "textDocument/rangeFormatting") {
    return true;
  }
  for (const FeatureMethod& feature : language_feature_methods()) {
    if (feature.method == method) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::size_t> params_member_index(std::string_view name) {
  for (std::size_t index = 0; index < std::size(kParamsMembers); ++index) {
    if (kParamsMembers[index] == name) {
      return index;
    }
  }
  return std::nullopt;
}

ParamsMembers params_members_read(std::string_view method) {
  if (method == "initialize") {
    return members({"capabilities", "initializationOptions"});
  }
  if (method == "textDocument/didOpen" || method == "textDocument/didClose") {
    return members({"textDocument"});
  }
  if (method == "textDocument/didChange") {
    return members({"textDocument", "contentChanges"});
  }
  if (method == "workspace/didChangeConfiguration") {
    return members({"settings"});
  }
  if (method == "$/cancelRequest") {
    return members({"id"});
  }
  if (is_document_request(method)) {
    // One union serves all document requests, so a handler may be given members it has no use for.
    return members({"textDocument", "position", "range", "context", "newName"});
  }
  // With no bits set, the body reader leaves params as an empty value of its kind.
  return 0;
}

}  // namespace qor_lsp
