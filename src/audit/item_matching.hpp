#pragma once

// Which items of a record a set of leaf selectors chooses. The record is
// indexed once (courses in the order ranges read them, each attribute as the
// ascending positions of its courses in that order, placements by name), and
// a gathering turns each leaf into a run of positions of one list before
// reading any item: equal or overlapping runs of a list merge, so a gathering
// costs its leaves (and the sort of their runs) plus the items it reads, each
// read at most once per list, never leaves times matches.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "audit/audit.hpp"

namespace zavuro::audit {

// Calls `visit` with every leaf at any depth of `query`, without recursion:
// nesting may be as deep as the builders allow.
template <typename Visit>
void for_each_leaf(const QORQuery& query, Visit&& visit) {
  std::vector<const QORQuery*> pending{&query};
  while (!pending.empty()) {
    const QORQuery* current = pending.back();
    pending.pop_back();
    for (const Selector& selector : current->selector) {
      if (const auto* nested = std::get_if<QORQuery>(&selector.value)) {
        pending.push_back(nested);
      } else {
        visit(selector);
      }
    }
  }
}

class ItemMatcher {
 public:
  // `record` and `document` must outlive the matcher: the indexes refer to
  // their texts. Leaves may come from `document` only, as far as placements
  // go: placements are indexed under the names its leaves use, so that a
  // large record costs one lookup per placement.
  ItemMatcher(const StudentRecord& record, const QORQueryFile& document);

  // Adds the items `leaf` chooses to the current gathering. `leaf` is not a
  // nested query.
  void add_leaf(const Selector& leaf);
  // Adds items chosen elsewhere to the current gathering.
  void add_items(const std::vector<ItemId>& items);
  // The items of the current gathering, each once, ascending; the next
  // gathering starts empty.
  std::vector<ItemId> take_gathered();

  // Items read while gathering since the matcher was made, repeats included:
  // the work the gatherings did beyond their leaves.
  std::uint64_t items_read() const { return items_read_; }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& key) const;
  };
  using ListIndex = std::unordered_map<std::string_view, std::uint32_t>;
  using CodedListIndex =
      std::unordered_map<std::pair<std::string_view, std::string_view>, std::uint32_t, PairHash>;

  // Positions [first, last) of a list: list kEveryCourse is the course order
  // itself, any other an entry of lists_.
  struct Run {
    std::uint32_t list = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  static constexpr std::uint32_t kEveryCourse = 0;

  void add_run(std::uint32_t list, std::pair<std::uint32_t, std::uint32_t> positions);
  void add_list(std::uint32_t list);
  void add_placements(std::string_view name);
  void read_run(const Run& run);
  void add_item(ItemId item);

  // Positions in the course order of the courses from `from` to `to` (by
  // department bytewise and number, either way round), and of one course;
  // remembered, so that a leaf written many times costs one search.
  std::pair<std::uint32_t, std::uint32_t> range_positions(const Class& from, const Class& to);
  std::pair<std::uint32_t, std::uint32_t> class_positions(const Class& course);
  std::pair<std::uint32_t, std::uint32_t> search_range(const Class& from, const Class& to) const;
  std::pair<std::uint32_t, std::uint32_t> search_class(const Class& course) const;

  // A search's ends as numbers, the second with its top bit set when they
  // name one course (CLASS) rather than a range.
  struct SearchedPositions {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool known = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  static constexpr std::size_t kSearchesKept = 256;
  template <typename Search>
  std::pair<std::uint32_t, std::uint32_t> remembered(const Class& from, const Class& to,
                                                     bool one_course, Search&& search);

  const StudentRecord& record_;
  // Courses ordered by (department bytewise, number, lab, item).
  std::vector<ItemId> courses_in_order_;
  // Per list, the ascending positions in courses_in_order_ of its courses.
  std::vector<std::vector<std::uint32_t>> lists_;
  ListIndex by_tag_;
  ListIndex by_dist_;
  CodedListIndex by_major_tag_;   // (code, tag)
  CodedListIndex by_major_dist_;  // (code, dist)
  // Placements by the names the document uses: the first of each name (or
  // none), and per placement the next one of its name (or none).
  std::unordered_map<std::string_view, ItemId> first_placement_;
  std::vector<ItemId> next_placement_;

  std::vector<SearchedPositions> searches_;  // kSearchesKept, by a hash of their ends

  // The current gathering: its runs, and the items added so far, each once
  // (an item is in it when its mark is the gathering's epoch).
  std::vector<Run> runs_;
  std::vector<ItemId> gathered_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t epoch_ = 1;
  std::uint64_t items_read_ = 0;
};

}  // namespace zavuro::audit
