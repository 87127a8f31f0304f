#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/error.hpp"
#include "parser/located_layout.hpp"

namespace zavuro {
namespace {

// Appends `text` to `out` with `indent` inserted after every line feed (empty
// lines included), copying the text between line feeds whole.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
  for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    out.append(text.substr(0, feed + 1)).append(indent);
    text.remove_prefix(feed + 1);
  }
  out.append(text);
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
  if (links.size() == 1) {
    return display_text(links.front());
  }
  // Each link rendered once, then copied once into a report reserved for all
  // of them: a located link can hold a source line of any length.
  std::vector<std::string> texts;
  texts.reserve(links.size());
  std::size_t size = 16;
  for (const ErrorLink& link : links) {
    texts.push_back(display_text(link));
    size += texts.back().size() + 8 +
            7 * static_cast<std::size_t>(std::ranges::count(texts.back(), '\n'));
  }
  std::string report;
  report.reserve(size);
  report += texts.front();
  report += "\n\nCaused by:";
  const std::size_t cause_count = links.size() - 1;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    report += '\n';
    if (cause_count == 1) {
      report += "    ";
      append_indented(report, texts[i], "    ");
    } else {
      report += cause_label(i - 1);
      append_indented(report, texts[i], "       ");
    }
  }
  return report;
}

}  // namespace zavuro
