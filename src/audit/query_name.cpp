/*
 * Turns a query tree into one line of text for people to read. A query's name is built by
 * recursion: its amount and selectors are read, leaves are written by the type they hold, and
 * nested queries come back in parentheses with the depth raised by one. Two limits bound the
 * result, one on selectors listed per query and one on nesting. The functions share no state, so
 * calls may come in any order.
 */
#include "audit/query_name.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "audit/course_text.hpp"
#include "audit/quantity_bounds.hpp"
#include "audit/terminal_safe_text.hpp"

namespace zavuro::audit {

namespace {

// A name lists this many selectors of a query, and names queries this deep.
constexpr std::size_t kNamedSelectors = 5;
// Depths 0 and 1 are spelled out; a query two levels below the outermost shows only as `(…)`.
constexpr int kNamedDepth = 2;

std::string class_name(const Class& course) {
  return course_text(course.department_id.view(), course.course_number, course.lab);
}

// A string as the language writes it: quotes doubled.
std::string quoted(const Text& text) {
  // The text is made terminal-safe before the quotes are doubled, so `a"b` comes out as `"a""b"`.
  std::string written = "\"";
  for (char character : terminal_safe_text(text.view())) {
    written += character;
    if (character == '"') {
      written += '"';
    }
  }
  return written + '"';
}

// `inner` between `open` and `close`, appended piece by piece.
std::string around(std::string_view open, const std::string& inner, std::string_view close) {
  std::string text(open);
  text += inner;
  text += close;
  return text;
}

std::string call(std::string_view function, const std::string& arguments) {
  // The temporary string holding `function(` lives until the full expression ends, and `around`
  // copies it before then.
  return around(std::string(function) += '(', arguments, ")");
}

// Declared ahead because it and `selector_name` call each other.
std::string name_at(const QORQuery& query, int depth);

std::string selector_name(const Selector& selector, int depth) {
  // Nested queries are caught here to carry the depth on; `leaf_name` would restart it at 1 and
  // the cut would never be reached.
  if (const auto* nested = std::get_if<QORQuery>(&selector.value)) {
    return around("(", name_at(*nested, depth + 1), ")");
  }
  return leaf_name(selector);
}

std::string name_at(const QORQuery& query, int depth) {
  if (depth >= kNamedDepth) {
    return "…";
  }
  const auto [lower, upper] = lower_and_upper(query.quantity);
  const std::vector<Selector>& selectors = query.selector;
  bool each_one_item = true;
  for (const Selector& selector : selectors) {
    each_one_item = each_one_item && names_one_item(selector);
  }
  // Two classes with amount 2 give `A + B`; amount 1, or a tag among them, gives the `of` form.
  // The last test keeps a lone class as `1 of A`.
  const bool sum = each_one_item && lower == upper && lower == selectors.size() && lower > 1;
  std::string listed;
  for (std::size_t k = 0; k < selectors.size(); ++k) {
    // Reached only when a sixth selector exists, so exactly five are listed without `…`.
    if (k == kNamedSelectors) {
      listed += sum ? " + …" : ", …";
      break;
    }
    listed += k == 0 ? "" : sum ? " + " : ", ";
    listed += selector_name(selectors[k], depth);
  }
  if (sum) {
    return listed;
  }
  // A lower of 0 makes the query a cap: 0-0 reads `none of`, 0-2 reads `at most 2 of`.
  if (lower == 0) {
    return upper == 0 ? around("none of ", listed, "")
                      : around("at most ", std::to_string(upper), " of ") + listed;
  }
  return amount_name(lower, upper) + " of " + listed;
}

}  // namespace

std::string leaf_name(const Selector& leaf) {
  return std::visit(
      [](const auto& payload) -> std::string {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          return class_name(payload);
        } else if constexpr (std::is_same_v<T, Placement>) {
          return call("PLACEMENT", quoted(payload.name));
        } else if constexpr (std::is_same_v<T, Tag>) {
          return call("TAG", quoted(payload.tag));
        } else if constexpr (std::is_same_v<T, TagCode>) {
          return call("TAG_DEPT", quoted(payload.tag) + ", " + quoted(payload.code));
        } else if constexpr (std::is_same_v<T, Dist>) {
          return call("DIST", quoted(payload.dist));
        } else if constexpr (std::is_same_v<T, DistCode>) {
          return call("DIST_DEPT", quoted(payload.dist) + ", " + quoted(payload.code));
        } else if constexpr (std::is_same_v<T, Range>) {
          return call("RANGE", class_name(payload.from) + ", " + class_name(payload.to));
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          return call("RANGE_DIST", class_name(payload.from) + ", " + class_name(payload.to) +
                                        ", " + quoted(payload.dist));
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          return call("RANGE_TAG", class_name(payload.from) + ", " + class_name(payload.to) + ", " +
                                       quoted(payload.tag));
        } else {
          // A new selector alternative stops the build here until it gets its own branch.
          static_assert(std::is_same_v<T, QORQuery>);
          // Starts at 1, as if inside an outer query, so one further level is still spelled out.
          return around("(", name_at(payload, 1), ")");
        }
      },
      leaf.value);
}

std::string query_name(const QORQuery& query) {
  return name_at(query, 0);
}

std::string amount_name(std::size_t lower, std::size_t upper) {
  std::string text = std::to_string(lower);
  if (lower != upper) {
    text += '-';
    text += std::to_string(upper);
  }
  return text;
}

// Judged by the type alone: a range whose two ends are equal still answers false.
bool names_one_item(const Selector& leaf) {
  return std::holds_alternative<Class>(leaf.value) || std::holds_alternative<Placement>(leaf.value);
}

}  // namespace zavuro::audit
