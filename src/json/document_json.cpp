#include "json/document_json.hpp"

#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>

#include "base/internal_fault.hpp"
#include "grammar/parser.hpp"
#include "json/json_writer.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro {

namespace {

void write_class(JsonWriter& writer, const Class& course) {
  writer.begin_object();
  writer.key("department_id");
  writer.string_value(course.department_id);
  writer.key("course_number");
  writer.number_value(course.course_number);
  writer.key("lab");
  writer.bool_value(course.lab);
  writer.end_object();
}

void write_quantity(JsonWriter& writer, const Quantity& quantity) {
  writer.begin_object();
  if (const auto* single = std::get_if<Single>(&quantity.value)) {
    writer.key("Single");
    writer.number_value(single->value);
  } else {
    const Many& many = std::get<Many>(quantity.value);
    writer.key("Many");
    writer.begin_object();
    writer.key("from");
    writer.number_value(many.from);
    writer.key("to");
    writer.number_value(many.to);
    writer.end_object();
  }
  writer.end_object();
}

void write_string_member(JsonWriter& writer, std::string_view name, std::string_view text) {
  writer.key(name);
  writer.string_value(text);
}

void write_class_member(JsonWriter& writer, std::string_view name, const Class& course) {
  writer.key(name);
  write_class(writer, course);
}

void write_query(JsonWriter& writer, const QORQuery& query, std::size_t depth);

// The payload of one selector variant, the value of its one-member object.
void write_selector_payload(JsonWriter& writer, const Selector& selector, std::size_t depth) {
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          write_class(writer, payload);
        } else if constexpr (std::is_same_v<T, Placement>) {
          writer.string_value(payload.name);
        } else if constexpr (std::is_same_v<T, Tag>) {
          writer.string_value(payload.tag);
        } else if constexpr (std::is_same_v<T, Dist>) {
          writer.string_value(payload.dist);
        } else if constexpr (std::is_same_v<T, TagCode>) {
          writer.begin_object();
          write_string_member(writer, "tag", payload.tag);
          write_string_member(writer, "code", payload.code);
          writer.end_object();
        } else if constexpr (std::is_same_v<T, DistCode>) {
          writer.begin_object();
          write_string_member(writer, "dist", payload.dist);
          write_string_member(writer, "code", payload.code);
          writer.end_object();
        } else if constexpr (std::is_same_v<T, Range>) {
          writer.begin_object();
          write_class_member(writer, "from", payload.from);
          write_class_member(writer, "to", payload.to);
          writer.end_object();
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          writer.begin_object();
          write_class_member(writer, "from", payload.from);
          write_class_member(writer, "to", payload.to);
          write_string_member(writer, "dist", payload.dist);
          writer.end_object();
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          writer.begin_object();
          write_class_member(writer, "from", payload.from);
          write_class_member(writer, "to", payload.to);
          write_string_member(writer, "tag", payload.tag);
          writer.end_object();
        } else {
          static_assert(std::is_same_v<T, QORQuery>);
          write_query(writer, payload, depth + 1);
        }
      },
      selector.value);
}

void write_selector(JsonWriter& writer, const Selector& selector, std::size_t depth) {
  writer.begin_object();
  writer.key(selector_variant_name(selector));
  write_selector_payload(writer, selector, depth);
  writer.end_object();
}

// `depth` counts the queries around this one; the builders never nest deeper
// than kMaxNestingDepth, which bounds the recursion.
void write_query(JsonWriter& writer, const QORQuery& query, std::size_t depth) {
  if (depth > kMaxNestingDepth) {
    throw InternalFault("should have nested queries at most kMaxNestingDepth deep");
  }
  writer.begin_object();
  writer.key("quantity");
  write_quantity(writer, query.quantity);
  writer.key("type");
  writer.string_value(query.type == QueryType::Select ? "Select" : "Limit");
  writer.key("selector");
  writer.begin_array();
  for (const Selector& selector : query.selector) {
    write_selector(writer, selector, depth);
  }
  writer.end_array();
  writer.end_object();
}

void write_requirement(JsonWriter& writer, const QORRequirement& requirement) {
  writer.begin_object();
  writer.key("query");
  write_query(writer, requirement.query, 1);
  write_string_member(writer, "description", requirement.description);
  writer.key("priority");
  writer.number_value(requirement.priority);
  writer.end_object();
}

std::expected<std::string, std::string> encode(const QORQueryFile& file, JsonStyle style) {
  JsonWriter writer(style);
  writer.begin_object();
  write_string_member(writer, "version", file.version);
  writer.key("requirements");
  writer.begin_array();
  for (const QORRequirement& requirement : file.requirements) {
    write_requirement(writer, requirement);
  }
  writer.end_array();
  writer.end_object();
  return std::move(writer).finish();
}

}  // namespace

std::expected<std::string, std::string> encode_json_compact(const QORQueryFile& file) {
  return with_enough_stack([&] { return encode(file, JsonStyle::Compact); });
}

std::expected<std::string, std::string> encode_json_pretty(const QORQueryFile& file) {
  return with_enough_stack([&] { return encode(file, JsonStyle::Pretty); });
}

}  // namespace zavuro
