/*
 * Parses the text into a tree, lays that out and checks the result against the tree, all inside
 * with_enough_stack.
 */
#include "format/format_document.hpp"

#include "format/layout.hpp"
#include "format/verify_layout.hpp"
#include "parser/pipeline.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {
namespace {

std::expected<std::string, QORError> format_here(std::string_view text) {
  auto tree = parse_document_tree(text);
  if (!tree) {
    return std::unexpected(std::move(tree.error()));
  }
  format::LaidOut laid_out = format::lay_out(*tree);
  // Must run before the return moves the text out; piece_starts are offsets into exactly this
  // text.
  format::verify_layout(*tree, laid_out.text, laid_out.piece_starts);
  return std::move(laid_out.text);
}

}  // namespace

std::expected<std::string, QORError> format_document(std::string_view text) {
  return with_enough_stack([&] { return format_here(text); });
}

}  // namespace zavuro
