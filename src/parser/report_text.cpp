#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "parser/error.hpp"
#include "parser/located_layout.hpp"

namespace zavuro {
namespace {

// `text` with `indent` inserted after every line feed (empty lines included).
std::string indent_continuation_lines(std::string_view text, std::string_view indent) {
  std::string result;
  result.reserve(text.size());
  for (char byte : text) {
    result.push_back(byte);
    if (byte == '\n') {
      result += indent;
    }
  }
  return result;
}

// The cause number in five columns, then ": ".
std::string cause_label(std::size_t index) {
  std::string number = std::to_string(index);
  std::string label(number.size() < 5 ? 5 - number.size() : 0, ' ');
  return label + number + ": ";
}

}  // namespace

std::string display_text(const ErrorLink& link) {
  struct Visitor {
    std::string operator()(const PlainLink& plain) const { return plain.message; }
    std::string operator()(const LocatedLink& located) const {
      return located_layout(located.diagnostic);
    }
    std::string operator()(const ContextLink& context) const { return context.message; }
    std::string operator()(const NumberFormatLink& number) const {
      return std::string(number_format_text(number.reason));
    }
  };
  return std::visit(Visitor{}, link);
}

std::string report_text(const QORError& error) {
  const auto& links = error.links();
  std::string report = display_text(links.front());
  std::size_t cause_count = links.size() - 1;
  if (cause_count == 0) {
    return report;
  }
  report += "\n\nCaused by:";
  for (std::size_t i = 1; i < links.size(); ++i) {
    std::string cause = display_text(links[i]);
    report += '\n';
    if (cause_count == 1) {
      report += "    " + indent_continuation_lines(cause, "    ");
    } else {
      report += cause_label(i - 1) + indent_continuation_lines(cause, "       ");
    }
  }
  return report;
}

}  // namespace zavuro
