#pragma once

// Which items of a record a leaf selector chooses: the record is indexed once
// (courses by department and number, attributes and placements by hashing),
// so each leaf costs its lookup plus the items it returns.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audit/audit.hpp"

namespace zavuro::audit {

class ItemMatcher {
 public:
  explicit ItemMatcher(const StudentRecord& record);

  // Appends the items `leaf` chooses to `out`, in no particular order and
  // possibly repeated. `leaf` is not a nested query.
  void append_matches(const Selector& leaf, std::vector<ItemId>& out) const;

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::string, std::string>& key) const;
  };
  using AttributeIndex = std::unordered_map<std::string, std::vector<ItemId>>;
  using CodedIndex =
      std::unordered_map<std::pair<std::string, std::string>, std::vector<ItemId>, PairHash>;

  // Courses ordered by (department bytewise, number, lab, item): a range is a
  // contiguous run of it.
  std::pair<std::size_t, std::size_t> range_run(const Class& from, const Class& to) const;

  const StudentRecord& record_;
  std::vector<ItemId> courses_in_order_;
  AttributeIndex by_tag_;
  AttributeIndex by_dist_;
  CodedIndex by_major_tag_;   // (code, tag)
  CodedIndex by_major_dist_;  // (code, dist)
  AttributeIndex placements_by_name_;
};

}  // namespace zavuro::audit
