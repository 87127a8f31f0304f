#include "parser/error_chain.hpp"

#include <variant>

namespace zavuro {

std::string link_message(const ErrorLink& link) {
  if (const auto* located = std::get_if<LocatedLink>(&link)) {
    return located->diagnostic.message;
  }
  // Every other kind of link is one line already.
  return display_text(link);
}

const Diagnostic* error_diagnostic(const QORError& error) {
  for (const ErrorLink& link : error.links()) {
    if (const auto* located = std::get_if<LocatedLink>(&link)) {
      return &located->diagnostic;
    }
  }
  return nullptr;
}

}  // namespace zavuro
