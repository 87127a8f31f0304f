/*
 * Parses a document, lays out its tokens and hands the text back only after verify_layout has
 * checked it, passing a parse error on unchanged.
 */
#include "format/format_document.hpp"

#include "format/layout.hpp"
#include "format/token_stream.hpp"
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
  const format::TokenStream stream = format::token_stream(*tree);
  // CRLF is kept only if every line feed counted between tokens had it; mixed or absent line ends
  // give "\n".
  std::string formatted = format::lay_out(stream, stream.crlf_line_ends ? "\r\n" : "\n");

  format::verify_layout(*tree, stream, formatted);
  return formatted;
}

}  // namespace

std::expected<std::string, QORError> format_document(std::string_view text) {
  return with_enough_stack([&] { return format_here(text); });
}

}  // namespace zavuro
