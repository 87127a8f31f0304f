#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/error.hpp"

namespace zavuro::testing {

// One line per link of an error, outermost first, so that a whole chain can be
// compared at once:
//   plain and context links:  the message
//   number links:             "(" reason ")"
//   located links:            message " @ `" spanned text "`", followed by
//                             "@" start offset unless the spanned text first
//                             occurs in the document at that offset.
inline std::vector<std::string> describe_error(const QORError& error, std::string_view document) {
  std::vector<std::string> lines;
  for (const ErrorLink& link : error.links()) {
    if (const auto* plain = std::get_if<PlainLink>(&link)) {
      lines.push_back(plain->message);
    } else if (const auto* context = std::get_if<ContextLink>(&link)) {
      lines.push_back(context->message);
    } else if (const auto* number = std::get_if<NumberFormatLink>(&link)) {
      std::string line = "(";
      line += number_format_text(number->reason);
      line += ")";
      lines.push_back(std::move(line));
    } else {
      const Diagnostic& diagnostic = std::get<LocatedLink>(link).diagnostic;
      std::size_t end = diagnostic.end.value_or(diagnostic.start);
      std::string_view spanned = document.substr(diagnostic.start, end - diagnostic.start);
      std::string line = diagnostic.message;
      line += " @ `";
      line += spanned;
      line += "`";
      if (document.find(spanned) != diagnostic.start) {
        line += "@";
        line += std::to_string(diagnostic.start);
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace zavuro::testing
