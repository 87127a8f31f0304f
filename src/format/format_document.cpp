#include "format/format_document.hpp"

#include <cstddef>

#include "format/layout.hpp"
#include "format/token_stream.hpp"
#include "format/verify_layout.hpp"
#include "parser/pipeline.hpp"

namespace zavuro {
namespace {

// CR LF when every line of the input ends with it, LF otherwise.
std::string_view line_end_of(std::string_view text) {
  std::size_t line_feeds = 0;
  for (std::size_t position = text.find('\n'); position != std::string_view::npos;
       position = text.find('\n', position + 1)) {
    if (position == 0 || text[position - 1] != '\r') {
      return "\n";
    }
    ++line_feeds;
  }
  return line_feeds > 0 ? "\r\n" : "\n";
}

}  // namespace

std::expected<std::string, QORError> format_document(std::string_view text) {
  auto tree = parse_document_tree(text);
  if (!tree) {
    return std::unexpected(std::move(tree.error()));
  }
  const format::TokenStream stream = format::token_stream(*tree);
  std::string formatted = format::lay_out(stream, line_end_of(text));

  format::verify_layout(*tree, stream, formatted);
  return formatted;
}

}  // namespace zavuro
