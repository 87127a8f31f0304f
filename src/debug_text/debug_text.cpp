/*
 * Renders parse results and variable values as single-line debug text, with named fields in braces
 * and lone payloads in parentheses. The helpers append to one string, so the order of calls is the
 * order of the text. Selectors may hold queries and queries hold selectors, so append_selector and
 * append_query call each other down the tree, carrying a depth that is checked at each query. Both
 * public overloads run that recursion inside with_enough_stack.
 */
#include "debug_text/debug_text.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/internal_fault.hpp"
#include "debug_text/quoted_text.hpp"
#include "grammar/parser.hpp"
#include "stack/enough_stack.hpp"

namespace vazazade {

namespace {

using zavuro::Class;
using zavuro::QORQuery;
using zavuro::QORQueryFile;
using zavuro::QORRequirement;
using zavuro::Quantity;
using zavuro::Selector;

void append_number(std::string& out, std::uint16_t number) {
  std::array<char, 8> digits{};
  // The largest 16-bit number has five digits, so the eight-byte buffer always suffices and the
  // error code needs no check.
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), result.ptr);
}

void append_bool(std::string& out, bool flag) {
  out.append(flag ? "true" : "false");
}

// The opening of a struct or a variant with named fields: `Name { `.
void open_fields(std::string& out, std::string_view type_name) {
  out.append(type_name);
  out.append(" { ");
}

void close_fields(std::string& out) {
  out.append(" }");
}

// `name: ` of the first field, `, name: ` of every later one.
void field(std::string& out, std::string_view name, bool first = false) {
  if (!first) {
    out.append(", ");
  }
  out.append(name);
  out.append(": ");
}

// Classes are the most common value: a code of plain letters (the usual
// case) is laid out in a local buffer and appended at once.
void append_class(std::string& out, const Class& course) {
  const std::string_view code = course.department_id.view();
  bool plain = true;
  for (const char byte : code) {
    // A quote, a backslash or a byte outside printable ASCII sends the code to append_quoted_text,
    // which the fast path below bypasses.
    plain = plain && byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
  }
  if (!plain) {
    // This branch and the buffered one must write the same layout; a field added or renamed in one
    // has to change in the other too.
    open_fields(out, "Class");
    field(out, "department_id", true);
    append_quoted_text(out, code);
    field(out, "course_number");
    append_number(out, course.course_number);
    field(out, "lab");
    append_bool(out, course.lab);
    close_fields(out);
    return;
  }
  // These pieces spell out what open_fields, field and close_fields would write, as in Class {
  // department_id: "CS", course_number: 101, lab: false }.
  constexpr std::string_view kOpen = "Class { department_id: \"";
  constexpr std::string_view kNumber = "\", course_number: ";
  constexpr std::string_view kLab = ", lab: ";
  // The fixed pieces with a five-digit number and false take 24 + 18 + 5 + 7 + 7 = 61 bytes,
  // leaving 35 of the 96 for the code. Longer labels eat into that share.
  std::array<char, 96> text{};
  char* next = text.data();
  const auto put = [&next](std::string_view piece) {
    std::memcpy(next, piece.data(), piece.size());
    next += piece.size();
  };
  put(kOpen);
  put(code);
  put(kNumber);
  next = std::to_chars(next, text.data() + text.size(), course.course_number).ptr;
  put(kLab);
  put(course.lab ? std::string_view("true }") : std::string_view("false }"));
  // Only the part up to next is appended; the rest of the buffer is zero filler.
  out.append(text.data(), next);
}

void append_quantity(std::string& out, const Quantity& quantity) {
  if (const auto* single = std::get_if<zavuro::Single>(&quantity.value)) {
    out.append("Single(");
    append_number(out, single->value);
    out.push_back(')');
    return;
  }
  // Whatever is not a Single has to be a Many here; std::get throws for any other alternative.
  const auto& many = std::get<zavuro::Many>(quantity.value);
  open_fields(out, "Many");
  field(out, "from", true);
  append_number(out, many.from);
  field(out, "to");
  append_number(out, many.to);
  close_fields(out);
}

// Range, RangeDist and RangeTag: `from` and `to`, then an optional text field.
void append_range(std::string& out, std::string_view variant, const Class& from, const Class& to,
                  std::string_view text_field = {}, std::string_view text = {}) {
  open_fields(out, variant);
  field(out, "from", true);
  append_class(out, from);
  field(out, "to");
  append_class(out, to);
  // The label decides, not the text: a range with an empty dist or tag still prints that field
  // with an empty value.
  if (!text_field.empty()) {
    field(out, text_field);
    append_quoted_text(out, text);
  }
  close_fields(out);
}

void append_text_pair(std::string& out, std::string_view variant, std::string_view first_name,
                      std::string_view first, std::string_view second_name,
                      std::string_view second) {
  open_fields(out, variant);
  field(out, first_name, true);
  append_quoted_text(out, first);
  field(out, second_name);
  append_quoted_text(out, second);
  close_fields(out);
}

// Declared ahead because append_selector calls it, while its definition reaches back to
// append_selector through append_selectors.
void append_query(std::string& out, const QORQuery& query, std::size_t depth);

// A variant with one payload: `Name(payload)`.
template <typename AppendPayload>
void append_wrapped(std::string& out, std::string_view variant, AppendPayload append_payload) {
  out.append(variant);
  out.push_back('(');
  // The payload writes straight into the same string, between the parentheses, so no temporary
  // text is built.
  append_payload();
  out.push_back(')');
}

// `depth` is the number of queries around the selector.
void append_selector(std::string& out, const Selector& selector, std::size_t depth) {
  // The printed name comes from the selector itself; the branches below only choose how the
  // payload is laid out.
  const std::string_view name = zavuro::selector_variant_name(selector);
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          append_wrapped(out, name, [&] { append_class(out, payload); });
        } else if constexpr (std::is_same_v<T, zavuro::Placement>) {
          append_wrapped(out, name, [&] { append_quoted_text(out, payload.name); });
        } else if constexpr (std::is_same_v<T, zavuro::Tag>) {
          append_wrapped(out, name, [&] { append_quoted_text(out, payload.tag); });
        } else if constexpr (std::is_same_v<T, zavuro::Dist>) {
          append_wrapped(out, name, [&] { append_quoted_text(out, payload.dist); });
        } else if constexpr (std::is_same_v<T, zavuro::TagCode>) {
          append_text_pair(out, name, "tag", payload.tag, "code", payload.code);
        } else if constexpr (std::is_same_v<T, zavuro::DistCode>) {
          append_text_pair(out, name, "dist", payload.dist, "code", payload.code);
        } else if constexpr (std::is_same_v<T, zavuro::Range>) {
          append_range(out, name, payload.from, payload.to);
        } else if constexpr (std::is_same_v<T, zavuro::RangeDist>) {
          append_range(out, name, payload.from, payload.to, "dist", payload.dist);
        } else if constexpr (std::is_same_v<T, zavuro::RangeTag>) {
          append_range(out, name, payload.from, payload.to, "tag", payload.tag);
        } else {
          // A new selector alternative without a branch of its own fails to compile here instead
          // of being printed as a query.
          static_assert(std::is_same_v<T, QORQuery>);
          // The one branch that goes deeper, and so the only place where the depth grows.
          append_wrapped(out, name, [&] { append_query(out, payload, depth + 1); });
        }
      },
      selector.value);
}

void append_selectors(std::string& out, const std::vector<Selector>& selectors, std::size_t depth) {
  out.push_back('[');
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    if (i != 0) {
      out.append(", ");
    }
    // The list adds no level of its own: its selectors get the depth of the query around them, or
    // 0 for a list held by a variable.
    append_selector(out, selectors[i], depth);
  }
  out.push_back(']');
}

// `depth` counts this query and the ones around it; the builders never nest
// deeper than kMaxNestingDepth, which bounds the recursion.
void append_query(std::string& out, const QORQuery& query, std::size_t depth) {
  // Checked before anything of this query is written. Outermost queries arrive as 1, so one at
  // depth 256 still prints and one at 257 throws.
  if (depth > zavuro::kMaxNestingDepth) {
    throw zavuro::InternalFault("should have nested queries at most kMaxNestingDepth deep");
  }
  open_fields(out, "QORQuery");
  field(out, "quantity", true);
  append_quantity(out, query.quantity);
  field(out, "type");
  // Two-way choice: a type other than Select is printed as Limit, so a third query type would need
  // its own case here.
  out.append(query.type == zavuro::QueryType::Select ? "Select" : "Limit");
  field(out, "selector");
  append_selectors(out, query.selector, depth);
  close_fields(out);
}

void append_requirement(std::string& out, const QORRequirement& requirement) {
  open_fields(out, "QORRequirement");
  field(out, "query", true);
  // The requirement's query is the outermost one, and the depth counts the query itself, hence 1.
  append_query(out, requirement.query, 1);
  field(out, "description");
  append_quoted_text(out, requirement.description);
  field(out, "priority");
  append_number(out, requirement.priority);
  close_fields(out);
}

void append_file(std::string& out, const QORQueryFile& file) {
  open_fields(out, "QORQueryFile");
  field(out, "version", true);
  append_quoted_text(out, file.version);
  field(out, "requirements");
  out.push_back('[');
  for (std::size_t i = 0; i < file.requirements.size(); ++i) {
    if (i != 0) {
      out.append(", ");
    }
    append_requirement(out, file.requirements[i]);
  }
  out.push_back(']');
  close_fields(out);
}

std::string result_text(const zavuro::ParseResult& result) {
  // About what a requirement of a few selectors takes, so that the text
  // rarely moves as it grows.
  constexpr std::size_t kPerRequirement = 1024;
  std::string out;
  // The extra share covers the version and the wrapping text, and gives a result without
  // requirements some room too. Three requirements reserve 4096 bytes; a longer text still grows
  // as usual.
  out.reserve(kPerRequirement * (result.parsed_qor_file.requirements.size() + 1));
  open_fields(out, "ParseResult");
  field(out, "parsed_qor_file", true);
  append_file(out, result.parsed_qor_file);
  close_fields(out);
  return out;
}

std::string value_text(const zavuro::VarValue& value) {
  std::string out;
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::vector<Selector>>) {
          // No query surrounds a variable's value, so depth starts at 0 and a query directly
          // inside gets 1, the same as a requirement's query.
          append_wrapped(out, "SelectorList", [&] { append_selectors(out, payload, 0); });
        } else if constexpr (std::is_same_v<T, Selector>) {
          append_wrapped(out, "Selector", [&] { append_selector(out, payload, 0); });
        } else if constexpr (std::is_same_v<T, Quantity>) {
          append_wrapped(out, "Quantity", [&] { append_quantity(out, payload); });
        } else if constexpr (std::is_same_v<T, zavuro::Text>) {
          // The label printed for a Text value is String, not the name of the C++ type.
          append_wrapped(out, "String", [&] { append_quoted_text(out, payload); });
        } else {
          // As in append_selector, an alternative added to VarValue stops the build until it gets
          // a branch.
          static_assert(std::is_same_v<T, Class>);
          append_wrapped(out, "Class", [&] { append_class(out, payload); });
        }
      },
      value.value);
  return out;
}

}  // namespace

std::string debug_text(const zavuro::ParseResult& result) {
  // The whole text is built inside the callback, so the recursion through nested queries happens
  // under with_enough_stack and only the finished string comes out.
  return zavuro::with_enough_stack([&] { return result_text(result); });
}

std::string debug_text(const zavuro::VarValue& value) {
  // A variable can hold selectors with nested queries, so it needs the same care as a full result.
  return zavuro::with_enough_stack([&] { return value_text(value); });
}

}  // namespace vazazade
