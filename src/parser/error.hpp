#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "grammar/parser.hpp"
#include "tree/parse_tree.hpp"
#include "tree/rule.hpp"

namespace zavuro {

// Why a decimal text did not convert to an unsigned 16-bit number.
enum class NumberFormatFailure : std::uint8_t { Empty, InvalidDigit, TooLarge };

std::string_view number_format_text(NumberFormatFailure reason);

// A located error: a point (no end) or a stretch of the source, with the
// line, column and source lines it is shown with, computed when it is made.
struct Diagnostic {
  std::string message;
  std::size_t start = 0;
  std::optional<std::size_t> end;
  std::size_t start_line = 1;
  std::size_t start_column = 1;
  std::size_t end_line = 1;
  std::size_t end_column = 1;
  std::string line;
  std::optional<std::string> continued_line;

  bool operator==(const Diagnostic&) const = default;
};

struct PlainLink {
  std::string message;
  bool operator==(const PlainLink&) const = default;
};
struct LocatedLink {
  Diagnostic diagnostic;
  bool operator==(const LocatedLink&) const = default;
};
struct ContextLink {
  std::string message;
  bool operator==(const ContextLink&) const = default;
};
struct NumberFormatLink {
  NumberFormatFailure reason;
  bool operator==(const NumberFormatLink&) const = default;
};

using ErrorLink = std::variant<PlainLink, LocatedLink, ContextLink, NumberFormatLink>;

// An error: a non-empty chain of links, outermost first.
class QORError {
 public:
  explicit QORError(ErrorLink link) { links_.push_back(std::move(link)); }

  const std::vector<ErrorLink>& links() const { return links_; }

  // Puts a context link in front of the chain.
  void add_context(std::string message);

  bool operator==(const QORError&) const = default;

 private:
  std::vector<ErrorLink> links_;
};

QORError make_plain_error(std::string message);
// A syntax error: a point at the failure position with the message built from
// the failure's rule lists.
QORError make_syntax_error(std::string_view input, const ParseFailure& failure);
// The parse stopped at the nesting limit: a point at that position.
QORError make_nesting_limit_error(std::string_view input, std::size_t position);
// The message of every nesting-limit error, from the grammar or the builders.
std::string nesting_limit_message();
// A semantic error over the byte stretch [start, end) of `input`.
QORError make_located_error(std::string_view input, std::size_t start, std::size_t end,
                            std::string message);
// A semantic error over the span of one node.
QORError make_located_error(const ParseNode& node, std::string message);
QORError make_number_error(std::string context, NumberFormatFailure reason);
QORError add_context(std::string context, QORError inner);

std::string_view rule_display_name(Rule rule);
std::string syntax_message(const std::vector<Rule>& expected, const std::vector<Rule>& unexpected);

// The display text of one link, and the whole report users see.
std::string display_text(const ErrorLink& link);
std::string report_text(const QORError& error);

}  // namespace zavuro
