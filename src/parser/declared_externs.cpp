/*
 * Parses a document by the grammar alone and copies out the variable that leads each extern
 * declaration. Parse and walk both run inside with_enough_stack, and a failed parse gives nullopt,
 * not an empty list.
 */
#include "parser/declared_externs.hpp"

#include "parser/child_cursor.hpp"
#include "parser/pipeline.hpp"
#include "stack/enough_stack.hpp"
#include "tree/parse_tree.hpp"

namespace zavuro {
namespace {

std::optional<std::vector<std::string>> declared_here(std::string_view text) {
  auto tree = parse_document_tree(text);
  if (!tree) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (ParseNode file : tree->top_level()) {
    for (ParseNode child : file.children()) {
      if (child.rule() != Rule::extern_decl) {
        continue;
      }
      if (std::optional<ParseNode> variable = ChildCursor(child).next();
          variable && variable->rule() == Rule::variable) {
        // Copied into an owned string because the tree ends with this function. A name declared
        // twice is listed twice.
        names.emplace_back(variable->text());
      }
    }
  }
  return names;
}

}  // namespace

std::optional<std::vector<std::string>> declared_extern_names(std::string_view text) {
  return with_enough_stack([&] { return declared_here(text); });
}

}  // namespace zavuro
