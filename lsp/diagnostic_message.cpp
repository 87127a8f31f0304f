/*
 * Builds one string from an error's links in their stored order; the lead joins the first message
 * with no separator added.
 */
#include "diagnostic_message.hpp"

#include "parser/error_chain.hpp"

namespace qor_lsp {

std::string diagnostic_message(const zavuro::QORError& error, const std::string& lead) {
  std::string message = lead;
  bool first = true;
  for (const zavuro::ErrorLink& link : error.links()) {
    if (!first) {
      message += '\n';
    }
    first = false;
    message += zavuro::link_message(link);
  }
  return message;
}

}  // namespace qor_lsp
