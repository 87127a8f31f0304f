/*
 * Builds the chains of links that make up a QORError. A chain starts with one link, and context
 * goes in front of it, so the cause stays last. Located errors get their line, column and source
 * text from the diagnostic makers at once, so the input has to be at hand when an error is made,
 * not when it is reported.
 */
#include "parser/error.hpp"

#include <string>
#include <utility>

#include "parser/diagnostic.hpp"

namespace zavuro {

std::string_view number_format_text(NumberFormatFailure reason) {
  switch (reason) {
    case NumberFormatFailure::Empty:
      return "cannot parse integer from empty string";
    case NumberFormatFailure::InvalidDigit:
      return "invalid digit found in string";
    case NumberFormatFailure::TooLarge:
      return "number too large to fit in target type";
  }
  // Reached only by a value outside the enumerators, so that each path returns a text.
  return "invalid digit found in string";
}

void QORError::add_context(std::string message) {
  links_.insert(links_.begin(), ContextLink{std::move(message)});
}

QORError make_plain_error(std::string message) {
  return QORError(PlainLink{std::move(message)});
}

QORError make_syntax_error(std::string_view input, const ParseFailure& failure) {
  return QORError(LocatedLink{make_point_diagnostic(
      input, failure.position, syntax_message(failure.expected, failure.unexpected))});
}

std::string nesting_limit_message() {
  return "nesting limit exceeded: queries and selector lists may be nested at most " +
         std::to_string(kMaxNestingDepth) + " levels deep";
}

QORError make_nesting_limit_error(std::string_view input, std::size_t position) {
  return QORError(LocatedLink{make_point_diagnostic(input, position, nesting_limit_message())});
}

QORError make_located_error(std::string_view input, std::size_t start, std::size_t end,
                            std::string message) {
  return QORError(LocatedLink{make_stretch_diagnostic(input, start, end, std::move(message))});
}

// A node's offsets count in its own tree's input, so the text is taken from there.
QORError make_located_error(const ParseNode& node, std::string message) {
  return make_located_error(node.tree().input(), node.start(), node.end(), std::move(message));
}

QORError make_number_error(std::string context, NumberFormatFailure reason) {
  // A class id of 70000 gives two links: the context, then TooLarge.
  QORError error(NumberFormatLink{reason});
  error.add_context(std::move(context));
  return error;
}

QORError add_context(std::string context, QORError inner) {
  inner.add_context(std::move(context));
  return inner;
}

}  // namespace zavuro
