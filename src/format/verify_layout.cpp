#include "format/verify_layout.hpp"

#include <cstddef>

#include "base/internal_fault.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::format {
namespace {

bool same_shape(const ParseTree& before, const ParseTree& after) {
  if (before.size() != after.size()) {
    return false;
  }
  for (std::uint32_t index = 0; index < before.size(); ++index) {
    const NodeRecord old_node = before.record(index);
    const NodeRecord new_node = after.record(index);
    if (old_node.rule != new_node.rule || old_node.subtree_end != new_node.subtree_end) {
      return false;
    }
  }
  return true;
}

bool same_tokens_and_comments(const TokenStream& before, const TokenStream& after) {
  if (before.tokens.size() != after.tokens.size() ||
      before.comments.size() != after.comments.size()) {
    return false;
  }
  for (std::size_t index = 0; index < before.tokens.size(); ++index) {
    if (before.tokens[index].kind != after.tokens[index].kind ||
        before.text(before.tokens[index]) != after.text(after.tokens[index])) {
      return false;
    }
  }
  for (std::size_t index = 0; index < before.comments.size(); ++index) {
    if (before.text(before.comments[index]) != after.text(after.comments[index])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void verify_layout(const ParseTree& input_tree, const TokenStream& input, std::string_view output) {
  auto output_tree = parse_document_tree(output);
  if (!output_tree || !same_shape(input_tree, *output_tree) ||
      !same_tokens_and_comments(input, token_stream(*output_tree))) {
    throw InternalFault("formatting would change the document; refusing to write it");
  }
}

}  // namespace zavuro::format
