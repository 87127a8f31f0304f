#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "parser/department_code.hpp"
#include "parser/text.hpp"
#include "parser/version.hpp"

namespace zavuro {

// One course reference: department code, course number, laboratory flag.
struct Class {
  DepartmentCode department_id;
  std::uint16_t course_number = 0;
  bool lab = false;

  bool operator==(const Class&) const = default;
};
static_assert(sizeof(Class) == 8);

struct Single {
  std::uint16_t value = 0;
  bool operator==(const Single&) const = default;
};

struct Many {
  std::uint16_t from = 0;
  std::uint16_t to = 0;
  bool operator==(const Many&) const = default;
};

// How many courses a query asks for. Variant order: Single, Many.
struct Quantity {
  std::variant<Single, Many> value;
  bool operator==(const Quantity&) const = default;
};

enum class QueryType : std::uint8_t { Select = 0, Limit = 1 };

// Selector payloads. Each variant has its own type so that the variant index
// and the type name agree.
struct Placement {
  Text name;
  bool operator==(const Placement&) const = default;
};
struct Tag {
  Text tag;
  bool operator==(const Tag&) const = default;
};
struct TagCode {
  Text tag;
  Text code;
  bool operator==(const TagCode&) const = default;
};
struct Dist {
  Text dist;
  bool operator==(const Dist&) const = default;
};
struct DistCode {
  Text dist;
  Text code;
  bool operator==(const DistCode&) const = default;
};
struct Range {
  Class from;
  Class to;
  bool operator==(const Range&) const = default;
};
struct RangeDist {
  Class from;
  Class to;
  Text dist;
  bool operator==(const RangeDist&) const = default;
};
struct RangeTag {
  Class from;
  Class to;
  Text tag;
  bool operator==(const RangeTag&) const = default;
};

struct Selector;

// One query: quantity, keyword and the selectors it chooses from.
struct QORQuery {
  Quantity quantity;
  QueryType type = QueryType::Select;
  std::vector<Selector> selector;

  bool operator==(const QORQuery&) const;
};

// One source of courses. Variant order (the index is the variant's number):
// Class, Placement, Tag, TagCode, Dist, DistCode, Range, RangeDist, RangeTag,
// Query.
struct Selector {
  using Value = std::variant<Class, Placement, Tag, TagCode, Dist, DistCode, Range, RangeDist,
                             RangeTag, QORQuery>;

  Value value;

  Selector() = default;
  explicit Selector(Value payload) : value(std::move(payload)) {}
  Selector(const Selector&) = default;
  Selector(Selector&&) noexcept = default;
  Selector& operator=(const Selector&) = default;
  Selector& operator=(Selector&&) noexcept = default;
  // Takes nested queries apart level by level, so that destroying a tree at
  // the nesting limit needs a few frames rather than several per level.
  ~Selector() {
    if (std::holds_alternative<QORQuery>(value)) {
      take_apart_nested_queries();
    }
  }

  bool operator==(const Selector&) const = default;

 private:
  void take_apart_nested_queries();
};
#if defined(__GLIBCXX__)
static_assert(sizeof(Selector) == 40);
#endif

inline bool QORQuery::operator==(const QORQuery& other) const {
  return quantity == other.quantity && type == other.type && selector == other.selector;
}

// The variant names of Selector, by index.
std::string_view selector_variant_name(const Selector& selector);

struct QORRequirement {
  QORQuery query;
  Text description;
  std::uint16_t priority = 1;

  bool operator==(const QORRequirement&) const = default;
};

struct QORQueryFile {
  std::string version{kVersion};
  std::vector<QORRequirement> requirements;

  bool operator==(const QORQueryFile&) const = default;
};

// The value a variable holds. Variant order: SelectorList, Selector, Quantity,
// String, Class.
struct VarValue {
  std::variant<std::vector<Selector>, Selector, Quantity, Text, Class> value;

  bool operator==(const VarValue&) const = default;
};

// "selector list", "selector", "quantity", "string" or "class".
std::string_view kind_name(const VarValue& value);

// The content of the Python result object.
struct ParseResult {
  QORQueryFile parsed_qor_file;
};

}  // namespace zavuro
