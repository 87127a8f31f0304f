#include "audit/item_matching.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

namespace zavuro::audit {

namespace {

// (department bytewise, number) as ranges order courses.
bool course_before(std::string_view department, std::uint16_t number,
                   std::string_view other_department, std::uint16_t other_number) {
  return std::tie(department, number) < std::tie(other_department, other_number);
}

bool contains(const std::vector<std::string>& values, std::string_view wanted) {
  return std::find(values.begin(), values.end(), wanted) != values.end();
}

// Each attribute value once per course, however often the course lists it.
void index_values(const std::vector<std::string>& values, ItemId item,
                  std::unordered_map<std::string, std::vector<ItemId>>& index) {
  for (const std::string& value : values) {
    std::vector<ItemId>& items = index[value];
    if (items.empty() || items.back() != item) {
      items.push_back(item);
    }
  }
}

}  // namespace

std::size_t ItemMatcher::PairHash::operator()(
    const std::pair<std::string, std::string>& key) const {
  const std::size_t first = std::hash<std::string>{}(key.first);
  return first ^ (std::hash<std::string>{}(key.second) + 0x9e3779b97f4a7c15ULL + (first << 6) +
                  (first >> 2));
}

ItemMatcher::ItemMatcher(const StudentRecord& record) : record_(record) {
  const std::size_t course_count = record.courses.size();
  courses_in_order_.resize(course_count);
  for (std::size_t i = 0; i < course_count; ++i) {
    courses_in_order_[i] = static_cast<ItemId>(i);
  }
  std::sort(courses_in_order_.begin(), courses_in_order_.end(), [&](ItemId a, ItemId b) {
    const RecordCourse& x = record.courses[a];
    const RecordCourse& y = record.courses[b];
    return std::tie(x.department, x.number, x.lab, a) < std::tie(y.department, y.number, y.lab, b);
  });
  for (std::size_t i = 0; i < course_count; ++i) {
    const ItemId item = static_cast<ItemId>(i);
    const CourseAttributes& attributes = record.courses[i].attributes;
    index_values(attributes.tags, item, by_tag_);
    index_values(attributes.dists, item, by_dist_);
    for (const auto& [code, tags] : attributes.major_tags) {
      for (const std::string& tag : tags) {
        std::vector<ItemId>& items = by_major_tag_[{code, tag}];
        if (items.empty() || items.back() != item) {
          items.push_back(item);
        }
      }
    }
    for (const auto& [code, dists] : attributes.major_dists) {
      for (const std::string& dist : dists) {
        std::vector<ItemId>& items = by_major_dist_[{code, dist}];
        if (items.empty() || items.back() != item) {
          items.push_back(item);
        }
      }
    }
  }
  for (std::size_t j = 0; j < record.placements.size(); ++j) {
    placements_by_name_[record.placements[j].name].push_back(static_cast<ItemId>(course_count + j));
  }
}

std::pair<std::size_t, std::size_t> ItemMatcher::range_run(const Class& from,
                                                           const Class& to) const {
  const Class* low = &from;
  const Class* high = &to;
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
  const auto last = std::partition_point(first, courses_in_order_.end(), [&](ItemId item) {
    return !course_before(high->department_id, high->course_number, courses[item].department,
                          courses[item].number);
  });
  return {static_cast<std::size_t>(first - courses_in_order_.begin()),
          static_cast<std::size_t>(last - courses_in_order_.begin())};
}

void ItemMatcher::append_matches(const Selector& leaf, std::vector<ItemId>& out) const {
  const auto append_all = [&](const auto& index, const auto& key) {
    const auto found = index.find(key);
    if (found != index.end()) {
      out.insert(out.end(), found->second.begin(), found->second.end());
    }
  };
  const auto append_range_with = [&](const Class& from, const Class& to, auto&& carries) {
    const auto [first, last] = range_run(from, to);
    for (std::size_t k = first; k < last; ++k) {
      const ItemId item = courses_in_order_[k];
      if (carries(record_.courses[item].attributes)) {
        out.push_back(item);
      }
    }
  };
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          const auto [first, last] = range_run(payload, payload);
          for (std::size_t k = first; k < last; ++k) {
            const ItemId item = courses_in_order_[k];
            if (record_.courses[item].lab == payload.lab) {
              out.push_back(item);
            }
          }
        } else if constexpr (std::is_same_v<T, Placement>) {
          append_all(placements_by_name_, std::string(payload.name.view()));
        } else if constexpr (std::is_same_v<T, Tag>) {
          append_all(by_tag_, std::string(payload.tag.view()));
        } else if constexpr (std::is_same_v<T, TagCode>) {
          append_all(by_major_tag_,
                     std::pair<std::string, std::string>{payload.code.view(), payload.tag.view()});
        } else if constexpr (std::is_same_v<T, Dist>) {
          append_all(by_dist_, std::string(payload.dist.view()));
        } else if constexpr (std::is_same_v<T, DistCode>) {
          append_all(by_major_dist_,
                     std::pair<std::string, std::string>{payload.code.view(), payload.dist.view()});
        } else if constexpr (std::is_same_v<T, Range>) {
          append_range_with(payload.from, payload.to, [](const CourseAttributes&) { return true; });
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          append_range_with(payload.from, payload.to, [&](const CourseAttributes& attributes) {
            return contains(attributes.dists, payload.dist);
          });
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          append_range_with(payload.from, payload.to, [&](const CourseAttributes& attributes) {
            return contains(attributes.tags, payload.tag);
          });
        } else {
          static_assert(std::is_same_v<T, QORQuery>);
        }
      },
      leaf.value);
}

}  // namespace zavuro::audit
