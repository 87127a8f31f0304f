// A document back from its JSON (json/document_json.cpp writes it): every
// member checked as strictly as the builders would have built it, so that the
// document is one the parser could have produced and its JSON is the text read.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "audit/audit.hpp"
#include "audit/json_input.hpp"
#include "grammar/parser.hpp"
#include "stack/enough_stack.hpp"
#include "zorv_departments/departments.hpp"

namespace zavuro::audit {

namespace {

using json_input::expected_type;
using json_input::json_quoted;
using nlohmann::json;

// The first error met, with the path of the value it is about; later checks
// are skipped once one has failed.
class Reader {
 public:
  // An empty message means no error, which holds because `fail` always writes at least the path
  // separator.
  bool failed() const { return !error_.empty(); }
  // Callable on an rvalue only, since it moves the message out and `failed` can no longer be
  // relied on afterwards.
  std::string take_error() && { return std::move(error_); }

  // Returns false so that a check can record its error and give up in one expression. A later call
  // leaves the first message in place, so reading on after an error is harmless.
  bool fail(const std::string& path, const std::string& message) {
    if (!failed()) {
      error_ = path + ": " + message;
    }
    return false;
  }

  // An object with exactly the members `names`.
  bool object_with(const json& value, const std::string& path,
                   std::initializer_list<std::string_view> names) {
    if (!value.is_object()) {
      return fail(path, expected_type("an object", value));
    }
    for (std::string_view name : names) {
      if (!value.contains(name)) {
        return fail(path, json_quoted(name) + " is missing");
      }
    }
    // All the names are known to be present here, so a different size can only mean extra members.
    // With "from" and "to" wanted and three members found, the loop looks for the third in order
    // to name it in the message.
    if (value.size() != names.size()) {
      for (const auto& [name, member] : value.items()) {
        bool known = false;
        for (std::string_view wanted : names) {
          known = known || name == wanted;
        }
        if (!known) {
          return fail(path, "unknown member " + json_quoted(name));
        }
      }
    }
    return true;
  }

  // Both ends of the range are allowed. `highest` must fit in 16 bits because the result is
  // narrowed to that; the callers here pass 65535 at most. A failure returns 0, which can also be
  // a valid number, so callers have to ask `failed`.
  std::uint16_t number(const json& value, const std::string& path, std::uint64_t lowest,
                       std::uint64_t highest) {
    // The JSON library keeps negative numbers and numbers with a fraction or exponent as other
    // types, so -1 and 3.0 are both refused here.
    if (!value.is_number_unsigned()) {
      return fail(path, expected_type("a whole number", value)), 0;
    }
    const auto number = value.get<std::uint64_t>();
    if (number < lowest || number > highest) {
      return fail(path, std::to_string(number) + " is not between " + std::to_string(lowest) +
                            " and " + std::to_string(highest)),
             0;
    }
    return static_cast<std::uint16_t>(number);
  }

  // A string as the language's literals hold them: without line breaks.
  std::string text(const json& value, const std::string& path) {
    // The empty string returned on failure is also a valid text; `failed` tells the two apart.
    if (!value.is_string()) {
      return fail(path, expected_type("a string", value)), std::string();
    }
    const auto& text = value.get_ref<const std::string&>();
    if (text.find_first_of("\r\n") != std::string::npos) {
      return fail(path, "a string of the language holds no line break"), std::string();
    }
    return text;
  }

  // False is returned both for a false value and for an error, so the result means something only
  // while `failed` is false.
  bool flag(const json& value, const std::string& path) {
    if (!value.is_boolean()) {
      return fail(path, expected_type("true or false", value));
    }
    return value.get<bool>();
  }

  // The members are read one after another even when an earlier one failed. What comes back is
  // then incomplete, and `document_from_json` drops it.
  Class course(const json& value, const std::string& path) {
    if (!object_with(value, path, {"department_id", "course_number", "lab"})) {
      return {};
    }
    Class course;
    const std::string department = text(value["department_id"], path + ".department_id");
    // Looked up only while nothing has failed, as the text is empty after an error. The department
    // must be in the catalog, unlike in `read_course_text`, which accepts any code of the right
    // form.
    if (!failed() && !is_known_department(department)) {
      fail(path + ".department_id",
           json_quoted(department) + " is not a department of the catalog");
    } else if (!failed()) {
      course.department_id = department;
    }
    course.course_number = number(value["course_number"], path + ".course_number", 0, 9999);
    course.lab = flag(value["lab"], path + ".lab");
    return course;
  }

  // `nested` affects just the lower end of a range: {"from": 0, "to": 3} is accepted in a nested
  // query but refused in a requirement's own query, where "from" starts at 1. A "Single" must be
  // at least 1 in both places.
  Quantity quantity(const json& value, const std::string& path, bool nested) {
    if (!value.is_object() || value.size() != 1) {
      return fail(path, "expected an object with one member, \"Single\" or \"Many\""), Quantity{};
    }
    if (value.contains("Single")) {
      return Quantity{Single{number(value["Single"], path + ".Single", 1, 65535)}};
    }
    if (!value.contains("Many")) {
      return fail(path, "expected \"Single\" or \"Many\""), Quantity{};
    }
    const json& many = value["Many"];
    if (!object_with(many, path + ".Many", {"from", "to"})) {
      return {};
    }
    Many range;
    range.from = number(many["from"], path + ".Many.from", nested ? 0 : 1, 65535);
    range.to = number(many["to"], path + ".Many.to", 0, 65535);
    // Equal ends pass, so 2 to 2 is a valid range. This check also refuses a "to" of 0 in an
    // outermost query, because "from" is at least 1 there.
    if (!failed() && range.from > range.to) {
      fail(path + ".Many", "\"from\" is above \"to\"");
    }
    return Quantity{range};
  }

  // The name of the single member picks the kind of selector and its value is the payload. `depth`
  // is that of the query holding this selector; it matters only for a nested query, which is read
  // one level deeper.
  Selector selector(const json& value, const std::string& path, std::size_t depth) {
    if (!value.is_object() || value.size() != 1) {
      return fail(path, "expected an object with one member, the kind of selector"), Selector{};
    }
    // The size check above guarantees one member, so the iterator points at a real one.
    const auto member = value.begin();
    const std::string& kind = member.key();
    const json& payload = member.value();
    const std::string inner = path + "." + kind;
    if (kind == "Class") {
      return Selector{course(payload, inner)};
    }
    if (kind == "Placement") {
      return Selector{Placement{text(payload, inner)}};
    }
    if (kind == "Tag") {
      return Selector{Tag{text(payload, inner)}};
    }
    if (kind == "Dist") {
      return Selector{Dist{text(payload, inner)}};
    }
    // Here and in the kinds below, `object_with` runs only when the kind matches. If the payload
    // has the wrong members it records the error and control falls through the remaining kinds to
    // the end, where an empty selector is returned.
    if (kind == "TagCode" && object_with(payload, inner, {"tag", "code"})) {
      return Selector{
          TagCode{text(payload["tag"], inner + ".tag"), text(payload["code"], inner + ".code")}};
    }
    if (kind == "DistCode" && object_with(payload, inner, {"dist", "code"})) {
      return Selector{
          DistCode{text(payload["dist"], inner + ".dist"), text(payload["code"], inner + ".code")}};
    }
    if (kind == "Range" && object_with(payload, inner, {"from", "to"})) {
      return Selector{
          Range{course(payload["from"], inner + ".from"), course(payload["to"], inner + ".to")}};
    }
    if (kind == "RangeDist" && object_with(payload, inner, {"from", "to", "dist"})) {
      return Selector{RangeDist{course(payload["from"], inner + ".from"),
                                course(payload["to"], inner + ".to"),
                                text(payload["dist"], inner + ".dist")}};
    }
    if (kind == "RangeTag" && object_with(payload, inner, {"from", "to", "tag"})) {
      return Selector{RangeTag{course(payload["from"], inner + ".from"),
                               course(payload["to"], inner + ".to"),
                               text(payload["tag"], inner + ".tag")}};
    }
    // Recursion goes from `query` to `selector` and back to `query`, with the depth raised here. A
    // nested "Limit" is well formed for `query`, so it has to be refused at this point, after the
    // whole nested query was read.
    if (kind == "Query") {
      QORQuery nested = query(payload, inner, depth + 1);
      if (!failed() && nested.type != QueryType::Select) {
        fail(inner + ".type", "a nested query is always \"Select\"");
      }
      return Selector{std::move(nested)};
    }
    // Also reached when a known kind had a bad payload. The test keeps that case from being
    // treated as an unknown kind.
    if (!failed()) {
      fail(path, "unknown kind of selector " + json_quoted(kind));
    }
    return {};
  }

  // `depth` counts the queries around this one and itself, as the builders do.
  QORQuery query(const json& value, const std::string& path, std::size_t depth) {
    // Tested before the value is looked into, which bounds the recursion however deep the JSON
    // goes. A query at exactly kMaxNestingDepth is still read; the one inside it is refused.
    if (depth > kMaxNestingDepth) {
      return fail(path, "queries nest more than " + std::to_string(kMaxNestingDepth) + " deep"),
             QORQuery{};
    }
    if (!object_with(value, path, {"quantity", "type", "selector"})) {
      return {};
    }
    QORQuery query;
    // A requirement's own query is read at depth 1, so anything deeper is nested and may have a
    // range starting at 0.
    query.quantity = quantity(value["quantity"], path + ".quantity", depth > 1);
    const json& type = value["type"];
    // Comparing JSON with a string is simply false for a number, null or object, so a value of the
    // wrong type ends in the error below without a check of its own.
    if (type == "Select") {
      query.type = QueryType::Select;
    } else if (type == "Limit") {
      query.type = QueryType::Limit;
    } else {
      fail(path + ".type", "expected \"Select\" or \"Limit\"");
    }
    const json& selectors = value["selector"];
    if (!selectors.is_array() || selectors.empty()) {
      return fail(path + ".selector", "expected an array of one or more selectors"), query;
    }
    // Stops at the first bad selector, as nothing read after it would be used. Positions in the
    // path count from 0, so the second selector is reported as selector[1].
    for (std::size_t index = 0; index < selectors.size() && !failed(); ++index) {
      query.selector.push_back(
          selector(selectors[index], path + ".selector[" + std::to_string(index) + "]", depth));
    }
    return query;
  }

  // The top of the descent: it passes paths down so that an error deep inside names its full
  // place, such as requirements[0].query.quantity. The file returned is complete only if `failed`
  // is false afterwards.
  QORQueryFile document(const json& value) {
    QORQueryFile file;
    if (!object_with(value, "top level", {"version", "requirements"})) {
      return file;
    }
    file.version = text(value["version"], "version");
    const json& requirements = value["requirements"];
    // An empty array is accepted here, unlike for selectors, and gives a file without
    // requirements.
    if (!requirements.is_array()) {
      return fail("requirements", expected_type("an array", requirements)), file;
    }
    for (std::size_t index = 0; index < requirements.size() && !failed(); ++index) {
      const std::string path = "requirements[" + std::to_string(index) + "]";
      const json& requirement = requirements[index];
      if (!object_with(requirement, path, {"query", "description", "priority"})) {
        break;
      }
      QORRequirement read;
      read.query = query(requirement["query"], path + ".query", 1);
      read.description = text(requirement["description"], path + ".description");
      read.priority = number(requirement["priority"], path + ".priority", 0, 65535);
      file.requirements.push_back(std::move(read));
    }
    return file;
  }

 private:
  // Empty until the first failure, and what `failed` goes by.
  std::string error_;
};

}  // namespace

std::expected<QORQueryFile, InputError> document_from_json(std::string_view json_text) {
  auto value = json_input::parse(json_text);
  if (!value) {
    return std::unexpected(InputError{"document: " + value.error()});
  }
  // One frame group per nested query, at most kMaxNestingDepth of them.
  return with_enough_stack([&]() -> std::expected<QORQueryFile, InputError> {
    Reader reader;
    QORQueryFile file = reader.document(*value);
    // After an error the file may hold default values and lack requirements, so it is discarded
    // and the message returned in its place.
    if (reader.failed()) {
      return std::unexpected(InputError{"document: " + std::move(reader).take_error()});
    }
    return file;
  });
}

}  // namespace zavuro::audit
