#include "json/document_json.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/internal_fault.hpp"
#include "grammar/parser.hpp"
#include "json/json_output.hpp"
#include "json/json_scalars.hpp"
#include "json/json_writer.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {

namespace {

// The member name of each selector variant, quoted and followed by the colon.
constexpr std::array<std::string_view, 10> kSelectorKeys = {
    R"("Class":)",    R"("Placement":)", R"("Tag":)",       R"("TagCode":)",  R"("Dist":)",
    R"("DistCode":)", R"("Range":)",     R"("RangeDist":)", R"("RangeTag":)", R"("Query":)"};

// Writes the document in one pass into one buffer. Each step reserves room
// for its fixed bytes and bounded values once, then writes by pointer; only
// texts of unbounded length reserve on their own.
//
// Key literals carry their quotes and colon; those of later members carry the
// comma before them too, so that compact output writes them in one piece.
template <JsonStyle kStyle>
class DocumentEncoder {
 public:
  explicit DocumentEncoder(std::size_t expected_size) : out_(expected_size) {}

  std::string encode(const QORQueryFile& file) && {
    room(32, 2);
    open('{');
    first_key(R"("version":)");
    text(file.version);
    room(32, 2);
    next_key(R"(,"requirements":)");
    open('[');
    bool first = true;
    for (const QORRequirement& requirement : file.requirements) {
      element(first);
      write_requirement(requirement);
    }
    room(2, 2);
    close_array(first);
    close('}');
    return std::move(out_).finish();
  }

 private:
  static constexpr bool kPretty = kStyle == JsonStyle::Pretty;
  // How much deeper than the depth at its start one step may go.
  static constexpr std::size_t kLevelsPerStep = 3;

  // Makes room for `fixed` bytes and `lines` line breaks with indentation.
  void room(std::size_t fixed, std::size_t lines) {
    if constexpr (kPretty) {
      out_.reserve(fixed + lines * (2 * (depth_ + kLevelsPerStep) + 2));
    } else {
      out_.reserve(fixed);
    }
  }

  void put(char byte) { out_.put(byte); }
  void put(std::string_view fixed) { out_.put(fixed); }

  void line() {
    if constexpr (kPretty) {
      put('\n');
      char*& position = out_.position();
      std::memset(position, ' ', 2 * depth_);
      position += 2 * depth_;
    }
  }

  void open(char bracket) {
    put(bracket);
    ++depth_;
  }
  void close(char bracket) {
    --depth_;
    line();
    put(bracket);
  }
  // Closes an array whose elements were counted down by `element`: an empty
  // array stays on its line.
  void close_array(bool empty) {
    if (empty) {
      --depth_;
      put(']');
    } else {
      close(']');
    }
  }
  void element(bool& first) {
    room(1, 1);
    if (!first) {
      put(',');
    }
    first = false;
    line();
  }

  void first_key(std::string_view quoted) {
    line();
    put(quoted);
    if constexpr (kPretty) {
      put(' ');
    }
  }
  void next_key(std::string_view comma_quoted) {
    if constexpr (kPretty) {
      put(',');
      first_key(comma_quoted.substr(1));
    } else {
      put(comma_quoted);
    }
  }

  // A text of any length; reserves its own room.
  void text(std::string_view value) {
    out_.reserve(json_string_bound(value.size()));
    out_.position() = write_json_string(out_.position(), value);
  }
  void number(std::uint16_t value) { out_.position() = write_json_number(out_.position(), value); }
  void flag(bool value) { put(value ? std::string_view("true") : std::string_view("false")); }

  void write_class(const Class& course) {
    room(64 + json_string_bound(DepartmentCode::kLongest), 4);
    open('{');
    first_key(R"("department_id":)");
    // A code's bytes are kLongest zero-padded ones, all readable.
    static_assert(sizeof(DepartmentCode) == DepartmentCode::kLongest);
    out_.position() = write_json_code(out_.position(), course.department_id.view().data());
    next_key(R"(,"course_number":)");
    number(course.course_number);
    next_key(R"(,"lab":)");
    flag(course.lab);
    close('}');
  }

  void write_quantity(const Quantity& quantity) {
    room(64, 6);
    open('{');
    if (const auto* single = std::get_if<Single>(&quantity.value)) {
      first_key(R"("Single":)");
      number(single->value);
    } else {
      const Many& many = std::get<Many>(quantity.value);
      first_key(R"("Many":)");
      open('{');
      first_key(R"("from":)");
      number(many.from);
      next_key(R"(,"to":)");
      number(many.to);
      close('}');
    }
    close('}');
  }

  // `"name":` or `,"name":` and a class.
  void class_member(std::string_view key, bool first, const Class& course) {
    room(32, 1);
    if (first) {
      first_key(key);
    } else {
      next_key(key);
    }
    write_class(course);
  }
  void text_member(std::string_view key, bool first, std::string_view value) {
    room(32, 1);
    if (first) {
      first_key(key);
    } else {
      next_key(key);
    }
    text(value);
  }
  void open_payload() {
    room(1, 0);
    open('{');
  }
  void close_payload() {
    room(1, 1);
    close('}');
  }

  // The payload of one selector variant, the value of its one-member object.
  void write_selector_payload(const Selector& selector, std::size_t depth) {
    std::visit(
        [&](const auto& payload) {
          using T = std::decay_t<decltype(payload)>;
          if constexpr (std::is_same_v<T, Class>) {
            write_class(payload);
          } else if constexpr (std::is_same_v<T, Placement>) {
            text(payload.name);
          } else if constexpr (std::is_same_v<T, Tag>) {
            text(payload.tag);
          } else if constexpr (std::is_same_v<T, Dist>) {
            text(payload.dist);
          } else if constexpr (std::is_same_v<T, TagCode>) {
            open_payload();
            text_member(R"("tag":)", true, payload.tag);
            text_member(R"(,"code":)", false, payload.code);
            close_payload();
          } else if constexpr (std::is_same_v<T, DistCode>) {
            open_payload();
            text_member(R"("dist":)", true, payload.dist);
            text_member(R"(,"code":)", false, payload.code);
            close_payload();
          } else if constexpr (std::is_same_v<T, Range>) {
            open_payload();
            class_member(R"("from":)", true, payload.from);
            class_member(R"(,"to":)", false, payload.to);
            close_payload();
          } else if constexpr (std::is_same_v<T, RangeDist>) {
            open_payload();
            class_member(R"("from":)", true, payload.from);
            class_member(R"(,"to":)", false, payload.to);
            text_member(R"(,"dist":)", false, payload.dist);
            close_payload();
          } else if constexpr (std::is_same_v<T, RangeTag>) {
            open_payload();
            class_member(R"("from":)", true, payload.from);
            class_member(R"(,"to":)", false, payload.to);
            text_member(R"(,"tag":)", false, payload.tag);
            close_payload();
          } else {
            static_assert(std::is_same_v<T, QORQuery>);
            write_query(payload, depth + 1);
          }
        },
        selector.value);
  }

  void write_selector(const Selector& selector, std::size_t depth) {
    room(16, 1);
    open('{');
    first_key(kSelectorKeys[selector.value.index()]);
    write_selector_payload(selector, depth);
    room(1, 1);
    close('}');
  }

  // `depth` counts the queries around this one; the builders never nest
  // deeper than kMaxNestingDepth, which bounds the recursion.
  void write_query(const QORQuery& query, std::size_t depth) {
    if (depth > kMaxNestingDepth) {
      throw InternalFault("should have nested queries at most kMaxNestingDepth deep");
    }
    room(16, 1);
    open('{');
    first_key(R"("quantity":)");
    write_quantity(query.quantity);
    room(64, 2);
    next_key(R"(,"type":)");
    put(query.type == QueryType::Select ? std::string_view(R"("Select")")
                                        : std::string_view(R"("Limit")"));
    next_key(R"(,"selector":)");
    open('[');
    bool first = true;
    for (const Selector& selector : query.selector) {
      element(first);
      write_selector(selector, depth);
    }
    room(2, 2);
    close_array(first);
    close('}');
  }

  void write_requirement(const QORRequirement& requirement) {
    room(16, 1);
    open('{');
    first_key(R"("query":)");
    write_query(requirement.query, 1);
    text_member(R"(,"description":)", false, requirement.description);
    room(32, 2);
    next_key(R"(,"priority":)");
    number(requirement.priority);
    close('}');
  }

  JsonOutput out_;
  // The containers open around the write position.
  std::size_t depth_ = 0;
};

std::size_t compact_query_guess(const QORQuery& query, std::size_t depth);

// About what the compact text of one selector takes, a little more rather
// than less: texts unescaped, numbers at their longest.
std::size_t compact_selector_guess(const Selector& selector, std::size_t depth) {
  constexpr std::size_t kClass = 72;
  return std::visit(
      [&](const auto& payload) -> std::size_t {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          return kClass;
        } else if constexpr (std::is_same_v<T, Placement>) {
          return 20 + payload.name.size();
        } else if constexpr (std::is_same_v<T, Tag>) {
          return 20 + payload.tag.size();
        } else if constexpr (std::is_same_v<T, Dist>) {
          return 20 + payload.dist.size();
        } else if constexpr (std::is_same_v<T, TagCode>) {
          return 36 + payload.tag.size() + payload.code.size();
        } else if constexpr (std::is_same_v<T, DistCode>) {
          return 36 + payload.dist.size() + payload.code.size();
        } else if constexpr (std::is_same_v<T, Range>) {
          return 24 + 2 * kClass;
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          return 36 + 2 * kClass + payload.dist.size();
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          return 36 + 2 * kClass + payload.tag.size();
        } else {
          static_assert(std::is_same_v<T, QORQuery>);
          return 12 + compact_query_guess(payload, depth + 1);
        }
      },
      selector.value);
}

// The recursion is bounded as in write_query.
std::size_t compact_query_guess(const QORQuery& query, std::size_t depth) {
  if (depth > kMaxNestingDepth) {
    throw InternalFault("should have nested queries at most kMaxNestingDepth deep");
  }
  std::size_t size = 80;
  for (const Selector& selector : query.selector) {
    size += compact_selector_guess(selector, depth);
  }
  return size;
}

// A first guess at the size of the text, so that most documents need no
// growth. Indentation makes pretty text about three times as long, more for
// deep nesting, which the growth covers.
std::size_t expected_size(const QORQueryFile& file, JsonStyle style) {
  std::size_t size = 64 + file.version.size();
  for (const QORRequirement& requirement : file.requirements) {
    size += 48 + requirement.description.size() + compact_query_guess(requirement.query, 1);
  }
  return style == JsonStyle::Pretty ? 3 * size : size;
}

template <JsonStyle kStyle>
std::string encode(const QORQueryFile& file) {
  return DocumentEncoder<kStyle>(expected_size(file, kStyle)).encode(file);
}

}  // namespace

std::expected<std::string, std::string> encode_json_compact(const QORQueryFile& file) {
  return with_enough_stack([&] { return encode<JsonStyle::Compact>(file); });
}

std::expected<std::string, std::string> encode_json_pretty(const QORQueryFile& file) {
  return with_enough_stack([&] { return encode<JsonStyle::Pretty>(file); });
}

}  // namespace zavuro
