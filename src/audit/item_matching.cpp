/*
 * Sorts a record's courses into one fixed order, indexes their attributes and the placements
 * against it, then answers one gathering after another. Course leaves only leave position runs in
 * runs_; placements and items handed in directly reach add_item at once. take_gathered merges and
 * reads the runs, so both paths meet in add_item, where a mark equal to the current epoch keeps an
 * item from being gathered twice. The add calls may come in any order, but a gathering is complete
 * only through take_gathered, which also opens the next. Item ids number the courses first, then
 * the placements.
 */
#include "audit/item_matching.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

namespace zavuro::audit {

namespace {

// Ends a chain of placements, and stands as the head for a name the document uses but the record
// lacks.
constexpr ItemId kNoItem = UINT32_MAX;

// (department bytewise, number) as ranges order courses.
bool course_before(std::string_view department, std::uint16_t number,
                   std::string_view other_department, std::uint16_t other_number) {
  // The lab flag takes no part, so a lab and a plain course of the same number fall inside the
  // same ranges.
  return std::tie(department, number) < std::tie(other_department, other_number);
}

// Each position once per list, however often the course lists the value:
// positions arrive ascending.
void append_position(std::vector<std::uint32_t>& list, std::uint32_t position) {
  if (list.empty() || list.back() != position) {
    list.push_back(position);
  }
}

// Gives the number of the key's list, opening an empty list for a new key. This may grow `lists`
// and move its elements, so a reference into it must be taken after the call, as the constructor
// does by indexing with the result.
template <typename Index, typename Key>
std::uint32_t list_of(Index& index, const Key& key,
                      std::vector<std::vector<std::uint32_t>>& lists) {
  const auto [found, added] = index.try_emplace(key, static_cast<std::uint32_t>(lists.size()));
  if (added) {
    lists.emplace_back();
  }
  return found->second;
}

// A course reference as one number: its department's bytes, number and lab
// flag, so that equal references are equal numbers.
std::uint64_t class_key(const Class& course) {
  // The low 8 bits hold the lab flag, the next 16 the number, and the department sits above: "AB"
  // 101 without lab gives 0x4142006500, with lab 0x4142006501. Equal keys mean equal references
  // only while the department fits the 40 bits left, and remembered() needs the topmost bit for
  // itself.
  std::uint64_t key = 0;
  for (const char byte : course.department_id.view()) {
    key = (key << 8) | static_cast<unsigned char>(byte);
  }
  return (key << 24) | (std::uint64_t{course.course_number} << 8) | (course.lab ? 1U : 0U);
}

}  // namespace

std::size_t ItemMatcher::PairHash::operator()(
    const std::pair<std::string_view, std::string_view>& key) const {
  // The first hash is mixed into the second unevenly, so that a pair and its swapped twin do not
  // hash alike by construction.
  const std::size_t first = std::hash<std::string_view>{}(key.first);
  return first ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15ULL + (first << 6) +
                  (first >> 2));
}

ItemMatcher::ItemMatcher(const StudentRecord& record, const QORQueryFile& document)
    : record_(record) {
  const std::size_t course_count = record.courses.size();
  courses_in_order_.resize(course_count);
  for (std::size_t i = 0; i < course_count; ++i) {
    courses_in_order_[i] = static_cast<ItemId>(i);
  }
  // The item id comes last to make the order total: equal courses keep ascending ids though
  // std::sort is not stable. Without lab sorts before with lab, so the courses that search_class
  // looks for lie side by side.
  std::sort(courses_in_order_.begin(), courses_in_order_.end(), [&](ItemId a, ItemId b) {
    const RecordCourse& x = record.courses[a];
    const RecordCourse& y = record.courses[b];
    return std::tie(x.department, x.number, x.lab, a) < std::tie(y.department, y.number, y.lab, b);
  });
  lists_.emplace_back();  // kEveryCourse: read from courses_in_order_ itself
  // Walking positions rather than ids is what keeps the lists ascending: a tag on the courses at
  // positions 2 and 5 gets the list {2, 5}, which read_run can search by halves.
  for (std::size_t position = 0; position < course_count; ++position) {
    const auto at = static_cast<std::uint32_t>(position);
    const CourseAttributes& attributes = record.courses[courses_in_order_[position]].attributes;
    for (const std::string& tag : attributes.tags) {
      append_position(lists_[list_of(by_tag_, std::string_view(tag), lists_)], at);
    }
    for (const std::string& dist : attributes.dists) {
      append_position(lists_[list_of(by_dist_, std::string_view(dist), lists_)], at);
    }
    for (const auto& [code, tags] : attributes.major_tags) {
      for (const std::string& tag : tags) {
        const std::pair<std::string_view, std::string_view> key{code, tag};
        append_position(lists_[list_of(by_major_tag_, key, lists_)], at);
      }
    }
    for (const auto& [code, dists] : attributes.major_dists) {
      for (const std::string& dist : dists) {
        const std::pair<std::string_view, std::string_view> key{code, dist};
        append_position(lists_[list_of(by_major_dist_, key, lists_)], at);
      }
    }
  }
  // The names must be registered before the placements are walked, since the walk below links only
  // placements whose name is already a key.
  for (const QORRequirement& requirement : document.requirements) {
    for_each_leaf(requirement.query, [&](const Selector& leaf) {
      if (const auto* placement = std::get_if<Placement>(&leaf.value)) {
        first_placement_.try_emplace(placement->name.view(), kNoItem);
      }
    });
  }
  if (!first_placement_.empty()) {
    next_placement_.assign(record.placements.size(), kNoItem);
    // Each placement is put in front of its name's chain. With 10 courses and placements 0 and 2
    // of one name, the head becomes 10, then 12 with 10 as its next. Chains thus run from high to
    // low ids; take_gathered restores the order.
    for (std::size_t j = 0; j < record.placements.size(); ++j) {
      const auto found = first_placement_.find(std::string_view(record.placements[j].name));
      if (found != first_placement_.end()) {
        next_placement_[j] = found->second;
        found->second = static_cast<ItemId>(course_count + j);
      }
    }
  }
  // Marks start at 0 and the epoch at 1, so no item counts as gathered yet.
  mark_.assign(course_count + record.placements.size(), 0);
  searches_.resize(kSearchesKept);
}

std::pair<std::uint32_t, std::uint32_t> ItemMatcher::search_range(const Class& from,
                                                                  const Class& to) const {
  const Class* low = &from;
  const Class* high = &to;
  // Ends written the wrong way round are swapped, otherwise the second search would start past the
  // courses wanted.
  if (course_before(high->department_id, high->course_number, low->department_id,
                    low->course_number)) {
    std::swap(low, high);
  }
  const auto& courses = record_.courses;
  const auto first =
      std::partition_point(courses_in_order_.begin(), courses_in_order_.end(), [&](ItemId item) {
        return course_before(courses[item].department, courses[item].number, low->department_id,
                             low->course_number);
      });
  // Skips courses up to and including the upper end, so both ends belong to the range: with
  // numbers 100, 200, 200, 300 in one department, 100 to 200 gives [0, 3).
  const auto last = std::partition_point(first, courses_in_order_.end(), [&](ItemId item) {
    return !course_before(high->department_id, high->course_number, courses[item].department,
                          courses[item].number);
  });
  return {static_cast<std::uint32_t>(first - courses_in_order_.begin()),
          static_cast<std::uint32_t>(last - courses_in_order_.begin())};
}

std::pair<std::uint32_t, std::uint32_t> ItemMatcher::search_class(const Class& course) const {
  const auto& courses = record_.courses;
  const std::string_view department = course.department_id;
  // Unlike a range, a class must match in its lab flag too. Several courses with the same three
  // values all fall between the two searches; with none, both ends are equal and add_run drops the
  // run.
  const auto key = std::tie(department, course.course_number, course.lab);
  const auto key_of = [&](ItemId item) {
    return std::tuple<std::string_view, std::uint16_t, bool>(
        courses[item].department, courses[item].number, courses[item].lab);
  };
  const auto first = std::partition_point(courses_in_order_.begin(), courses_in_order_.end(),
                                          [&](ItemId item) { return key_of(item) < key; });
  const auto last = std::partition_point(first, courses_in_order_.end(),
                                         [&](ItemId item) { return !(key < key_of(item)); });
  return {static_cast<std::uint32_t>(first - courses_in_order_.begin()),
          static_cast<std::uint32_t>(last - courses_in_order_.begin())};
}

template <typename Search>
std::pair<std::uint32_t, std::uint32_t> ItemMatcher::remembered(const Class& from, const Class& to,
                                                                bool one_course, Search&& search) {
  const std::uint64_t from_key = class_key(from);
  // Without this bit, a class and a range from that course to itself would share an entry, though
  // the range ignores the lab flag and may hold more courses.
  const std::uint64_t to_key = class_key(to) | (one_course ? std::uint64_t{1} << 63 : 0);
  std::uint64_t hash = (from_key ^ (to_key * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
  // Multiplication carries bits only upwards, while the slot is taken from the low eight bits;
  // folding the upper half down lets the department bytes count as well.
  hash ^= hash >> 32;
  SearchedPositions& kept = searches_[hash % kSearchesKept];
  // Both full keys are compared, so two searches falling on one slot merely evict each other and
  // cost a new search. `known` keeps an untouched slot, whose keys are zero, from passing for a
  // result.
  if (!kept.known || kept.from != from_key || kept.to != to_key) {
    const auto [first, last] = search();
    kept = {from_key, to_key, true, first, last};
  }
  return {kept.first, kept.last};
}

std::pair<std::uint32_t, std::uint32_t> ItemMatcher::range_positions(const Class& from,
                                                                     const Class& to) {
  return remembered(from, to, false, [&] { return search_range(from, to); });
}

std::pair<std::uint32_t, std::uint32_t> ItemMatcher::class_positions(const Class& course) {
  return remembered(course, course, true, [&] { return search_class(course); });
}

void ItemMatcher::add_run(std::uint32_t list, std::pair<std::uint32_t, std::uint32_t> positions) {
  const bool repeats_the_last = !runs_.empty() && runs_.back().list == list &&
                                runs_.back().first == positions.first &&
                                runs_.back().last == positions.second;
  // Only a repeat directly after its twin is caught here, which keeps runs_ short when a leaf is
  // written many times in a row; other repeats merge in take_gathered.
  if (positions.first < positions.second && !repeats_the_last) {
    runs_.push_back({list, positions.first, positions.second});
  }
}

void ItemMatcher::add_list(std::uint32_t list) {
  // The end is a bound on positions, not the list's length: read_run stops at whichever comes
  // first.
  add_run(list, {0, static_cast<std::uint32_t>(courses_in_order_.size())});
}

void ItemMatcher::add_placements(std::string_view name) {
  const auto found = first_placement_.find(name);
  if (found == first_placement_.end()) {
    return;
  }
  const std::size_t course_count = courses_in_order_.size();
  for (ItemId item = found->second; item != kNoItem; item = next_placement_[item - course_count]) {
    add_item(item);
  }
}

void ItemMatcher::add_item(ItemId item) {
  // Counted before the mark is checked, since a repeat costs a read as well.
  ++items_read_;
  if (mark_[item] != epoch_) {
    mark_[item] = epoch_;
    gathered_.push_back(item);
  }
}

void ItemMatcher::add_items(const std::vector<ItemId>& items) {
  for (const ItemId item : items) {
    add_item(item);
  }
}

void ItemMatcher::add_leaf(const Selector& leaf) {
  // An attribute that no course of the record carries has no list, and the leaf then adds nothing.
  const auto add_list_of = [&](const auto& index, const auto& key) {
    const auto found = index.find(key);
    if (found != index.end()) {
      add_list(found->second);
    }
  };
  const auto add_range_of = [&](const ListIndex& index, std::string_view value, const Class& from,
                                const Class& to) {
    const auto found = index.find(value);
    if (found != index.end()) {
      // The run's ends are positions in the course order; read_run cuts them out of the
      // attribute's own list.
      add_run(found->second, range_positions(from, to));
    }
  };
  using CodedKey = std::pair<std::string_view, std::string_view>;
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          add_run(kEveryCourse, class_positions(payload));
        } else if constexpr (std::is_same_v<T, Placement>) {
          add_placements(payload.name.view());
        } else if constexpr (std::is_same_v<T, Tag>) {
          add_list_of(by_tag_, payload.tag.view());
        } else if constexpr (std::is_same_v<T, TagCode>) {
          add_list_of(by_major_tag_, CodedKey{payload.code.view(), payload.tag.view()});
        } else if constexpr (std::is_same_v<T, Dist>) {
          add_list_of(by_dist_, payload.dist.view());
        } else if constexpr (std::is_same_v<T, DistCode>) {
          add_list_of(by_major_dist_, CodedKey{payload.code.view(), payload.dist.view()});
        } else if constexpr (std::is_same_v<T, Range>) {
          add_run(kEveryCourse, range_positions(payload.from, payload.to));
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          add_range_of(by_dist_, payload.dist.view(), payload.from, payload.to);
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          add_range_of(by_tag_, payload.tag.view(), payload.from, payload.to);
        } else {
          // A nested query adds nothing here. The assertion makes a new kind of selector fail to
          // compile until it gets a branch of its own.
          static_assert(std::is_same_v<T, QORQuery>);
        }
      },
      leaf.value);
}

void ItemMatcher::read_run(const Run& run) {
  if (run.list == kEveryCourse) {
    for (std::uint32_t position = run.first; position < run.last; ++position) {
      add_item(courses_in_order_[position]);
    }
    return;
  }
  const std::vector<std::uint32_t>& list = lists_[run.list];
  // From the list {2, 5, 9}, the run [3, 9) reads only 5.
  for (auto at = std::lower_bound(list.begin(), list.end(), run.first);
       at != list.end() && *at < run.last; ++at) {
    add_item(courses_in_order_[*at]);
  }
}

std::vector<ItemId> ItemMatcher::take_gathered() {
  // Merging needs the runs of a list next to each other by ascending start, as the loop compares
  // each run only with the one being grown.
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    return std::tie(a.list, a.first) < std::tie(b.list, b.first);
  });
  for (std::size_t i = 0; i < runs_.size();) {
    Run merged = runs_[i];
    for (++i; i < runs_.size() && runs_[i].list == merged.list && runs_[i].first <= merged.last;
         ++i) {
      // The maximum matters when a run lies inside the grown one: [0, 8) then [2, 3) must stay [0,
      // 8). Runs that only touch join too, so [0, 4) and [4, 6) become [0, 6).
      merged.last = std::max(merged.last, runs_[i].last);
    }
    read_run(merged);
  }
  runs_.clear();
  std::vector<ItemId> items;
  // Reading every mark costs the record; sorting costs k log k: read the
  // marks only when the gathering holds a good part of the record.
  if (gathered_.size() * 16 >= mark_.size()) {
    items.reserve(gathered_.size());
    // The scan is charged in full, so items_read() also covers marks of items not gathered.
    items_read_ += mark_.size();
    for (std::size_t item = 0; item < mark_.size(); ++item) {
      if (mark_[item] == epoch_) {
        items.push_back(static_cast<ItemId>(item));
      }
    }
    gathered_.clear();
  } else {
    std::sort(gathered_.begin(), gathered_.end());
    items = std::move(gathered_);
    gathered_ = {};
  }
  // Raising the epoch outdates the marks at once, without clearing them, so it must follow the
  // scan above. When the counter wraps to 0, old marks could match a later epoch again; they are
  // cleared, and 0 stays reserved for "not gathered".
  if (++epoch_ == 0) {
    std::fill(mark_.begin(), mark_.end(), 0);
    epoch_ = 1;
  }
  return items;
}

}  // namespace zavuro::audit
