// The record and the catalog: JSON to a StudentRecord, every entry of the same
// course or placement united (a repeatable course's entries each an item of
// its own), or one message naming the first bad entry.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/course_text.hpp"
#include "audit/json_input.hpp"
#include "base/internal_fault.hpp"

namespace zavuro::audit {

namespace {

using json_input::expected_type;
using json_input::json_quoted;
using nlohmann::json;

// The strings a united list already holds, so that adding one costs the same
// however long the list has grown.
using SeenStrings = std::unordered_set<std::string>;

// The lists of one course's attributes as they are united, each beside what
// it holds.
struct UnitedAttributes {
  CourseAttributes lists;
  SeenStrings tags;
  SeenStrings dists;
  std::map<std::string, SeenStrings> major_tags;
  std::map<std::string, SeenStrings> major_dists;
};

// Adds `text` to `list` in first-seen order, once.
void add_string(std::vector<std::string>& list, SeenStrings& seen, const std::string& text) {
  if (seen.insert(text).second) {
    list.push_back(text);
  }
}

using Failure = std::unexpected<std::string>;

// Adds the strings of `value` (which must be an array of strings) to `list`;
// with no list, only checks them.
std::expected<void, std::string> add_strings(const json& value, const std::string& path,
                                             std::vector<std::string>* list, SeenStrings* seen) {
  if (!value.is_array()) {
    return Failure(path + ": " + expected_type("an array of strings", value));
  }
  for (std::size_t index = 0; index < value.size(); ++index) {
    if (!value[index].is_string()) {
      return Failure(path + "[" + std::to_string(index) +
                     "]: " + expected_type("a string", value[index]));
    }
    if (list != nullptr) {
      add_string(*list, *seen, value[index].get_ref<const std::string&>());
    }
  }
  return {};
}

std::expected<void, std::string> add_coded_strings(
    const json& value, const std::string& path,
    std::map<std::string, std::vector<std::string>>* lists,
    std::map<std::string, SeenStrings>* seen) {
  if (!value.is_object()) {
    return Failure(path + ": " + expected_type("an object of arrays of strings", value));
  }
  for (const auto& [code, strings] : value.items()) {
    auto added = add_strings(strings, path + "[" + json_quoted(code) + "]",
                             lists != nullptr ? &(*lists)[code] : nullptr,
                             seen != nullptr ? &(*seen)[code] : nullptr);
    if (!added) {
      return added;
    }
  }
  return {};
}

// Unites the attribute fields of `entry` (an object) into `united`; with
// nothing to unite into, only checks them.
std::expected<void, std::string> add_attributes(const json& entry, const std::string& path,
                                                UnitedAttributes* united) {
  std::expected<void, std::string> added;
  if (const auto found = entry.find("tags"); found != entry.end() && added) {
    added = add_strings(*found, path + ".tags", united ? &united->lists.tags : nullptr,
                        united ? &united->tags : nullptr);
  }
  if (const auto found = entry.find("dists"); found != entry.end() && added) {
    added = add_strings(*found, path + ".dists", united ? &united->lists.dists : nullptr,
                        united ? &united->dists : nullptr);
  }
  if (const auto found = entry.find("major_tags"); found != entry.end() && added) {
    added = add_coded_strings(*found, path + ".major_tags",
                              united ? &united->lists.major_tags : nullptr,
                              united ? &united->major_tags : nullptr);
  }
  if (const auto found = entry.find("major_dists"); found != entry.end() && added) {
    added = add_coded_strings(*found, path + ".major_dists",
                              united ? &united->lists.major_dists : nullptr,
                              united ? &united->major_dists : nullptr);
  }
  return added;
}

// `"repeatable"` of a record or catalog entry: false when absent.
std::expected<bool, std::string> read_repeatable(const json& entry, const std::string& path) {
  const auto flag = entry.find("repeatable");
  if (flag == entry.end()) {
    return false;
  }
  if (!flag->is_boolean()) {
    return Failure(path + ".repeatable: " + expected_type("true or false", *flag));
  }
  return flag->get<bool>();
}

void add_coded_lists(const std::map<std::string, std::vector<std::string>>& from,
                     std::map<std::string, std::vector<std::string>>& lists,
                     std::map<std::string, SeenStrings>& seen) {
  for (const auto& [code, list] : from) {
    std::vector<std::string>& into = lists[code];
    SeenStrings& held = seen[code];
    for (const std::string& text : list) {
      add_string(into, held, text);
    }
  }
}

void unite(UnitedAttributes& into, const CourseAttributes& from) {
  for (const std::string& tag : from.tags) {
    add_string(into.lists.tags, into.tags, tag);
  }
  for (const std::string& dist : from.dists) {
    add_string(into.lists.dists, into.dists, dist);
  }
  add_coded_lists(from.major_tags, into.lists.major_tags, into.major_tags);
  add_coded_lists(from.major_dists, into.lists.major_dists, into.major_dists);
}

// Department, number and lab flag, one string: the key of a course.
std::string course_key(const Class& course) {
  return std::string(course.department_id.view()) + ' ' + std::to_string(course.course_number) +
         (course.lab ? "L" : "");
}

// Has three results: an error for a member of the wrong type, a null pointer for an absent one,
// and otherwise a pointer into `root`, which must outlive its use.
std::expected<const json*, std::string> member_array(const json& root, const char* name) {
  const auto found = root.find(name);
  if (found == root.end()) {
    return nullptr;
  }
  if (!found->is_array()) {
    return Failure(std::string(name) + ": " + expected_type("an array", *found));
  }
  return &*found;
}

// A course as the record's entries name it, before it is known whether its
// entries unite: a later entry or the catalog may make it repeatable.
struct NamedCourse {
  Class course;
  std::string key;
  bool repeatable = false;
  std::size_t item = SIZE_MAX;  // its item once made, when not repeatable
};

// One checked entry of "courses".
struct CourseEntry {
  const json* entry = nullptr;
  std::size_t course = 0;  // index into the named courses
  bool in_progress = false;
};

struct ReadCourses {
  std::vector<NamedCourse> courses;
  std::vector<CourseEntry> entries;
};

// Checks every entry of `courses`, in order, and names its course.
std::expected<ReadCourses, std::string> read_courses(const json& courses) {
  ReadCourses read;
  std::unordered_map<std::string, std::size_t> course_index;
  read.entries.reserve(courses.size());
  for (std::size_t index = 0; index < courses.size(); ++index) {
    const json& entry = courses[index];
    const std::string path = "courses[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
      return Failure(path + ": " + expected_type("an object", entry));
    }
    const auto text = entry.find("course");
    if (text == entry.end()) {
      return Failure(path + ": \"course\" is missing");
    }
    if (!text->is_string()) {
      return Failure(path + ".course: " + expected_type("a string", *text));
    }
    const std::string& written = text->get_ref<const std::string&>();
    const std::optional<Class> course = read_course_text(written);
    if (!course) {
      return Failure(path + ".course: " + json_quoted(written) + " is not a course text (" +
                     std::string(kCourseTextForm) + ")");
    }
    bool in_progress = false;
    if (const auto flag = entry.find("in_progress"); flag != entry.end()) {
      if (!flag->is_boolean()) {
        return Failure(path + ".in_progress: " + expected_type("true or false", *flag));
      }
      in_progress = flag->get<bool>();
    }
    const auto repeatable = read_repeatable(entry, path);
    if (!repeatable) {
      return Failure(repeatable.error());
    }
    if (auto checked = add_attributes(entry, path, nullptr); !checked) {
      return Failure(checked.error());
    }
    std::string key = course_key(*course);
    const auto [slot, is_new] = course_index.try_emplace(key, read.courses.size());
    if (is_new) {
      read.courses.push_back(NamedCourse{.course = *course, .key = std::move(key)});
    }
    read.courses[slot->second].repeatable = read.courses[slot->second].repeatable || *repeatable;
    read.entries.push_back(
        CourseEntry{.entry = &entry, .course = slot->second, .in_progress = in_progress});
  }
  return read;
}

// The record's courses from its checked entries, in the order of their
// (first) entries, the attributes of each into `united`, beside it.
void make_courses(const ReadCourses& read, StudentRecord& record,
                  std::vector<UnitedAttributes>& united) {
  std::vector<std::size_t> items(read.courses.size(), SIZE_MAX);
  for (std::size_t index = 0; index < read.entries.size(); ++index) {
    const CourseEntry& entry = read.entries[index];
    const NamedCourse& named = read.courses[entry.course];
    std::size_t& item = items[entry.course];
    if (named.repeatable || item == SIZE_MAX) {
      item = record.courses.size();
      record.courses.push_back(
          RecordCourse{.department = std::string(named.course.department_id.view()),
                       .number = named.course.course_number,
                       .lab = named.course.lab,
                       .entry = index,
                       .in_progress = entry.in_progress,
                       .repeatable = named.repeatable,
                       .attributes = {}});
      united.emplace_back();
    }
    RecordCourse& course = record.courses[item];
    course.in_progress = course.in_progress && entry.in_progress;
    if (!add_attributes(*entry.entry, {}, &united[item])) {
      throw InternalFault("a checked record entry should unite without error");
    }
  }
}

// Names are compared by their exact text. A repeated name is skipped, keeping the index of its
// first entry, while placement_entries still counts it.
std::expected<void, std::string> read_placements(const json& placements, StudentRecord& record) {
  std::unordered_set<std::string> seen;
  record.placement_entries = placements.size();
  for (std::size_t index = 0; index < placements.size(); ++index) {
    const json& entry = placements[index];
    if (!entry.is_string()) {
      return Failure("placements[" + std::to_string(index) +
                     "]: " + expected_type("a string", entry));
    }
    const std::string& name = entry.get_ref<const std::string&>();
    if (seen.insert(name).second) {
      record.placements.push_back(RecordPlacement{.name = name, .entry = index});
    }
  }
  return {};
}

// The record's text read and checked: its courses named, its placements read.
// The entries point into `root`, whose arrays stay where they are when it
// is moved.
struct ReadRecord {
  json root;
  ReadCourses courses;
  StudentRecord record;
};

std::expected<ReadRecord, std::string> read_record_json(std::string_view text) {
  auto root = json_input::parse(text);
  if (!root) {
    return Failure(root.error());
  }
  if (!root->is_object()) {
    return Failure(expected_type("an object", *root));
  }
  ReadRecord read{.root = std::move(*root), .courses = {}, .record = {}};
  const auto courses = member_array(read.root, "courses");
  if (!courses) {
    return Failure(courses.error());
  }
  if (*courses != nullptr) {
    auto named = read_courses(**courses);
    if (!named) {
      return Failure(named.error());
    }
    read.courses = std::move(*named);
    read.record.course_entries = (*courses)->size();
  }
  const auto placements = member_array(read.root, "placements");
  if (!placements) {
    return Failure(placements.error());
  }
  if (*placements != nullptr) {
    if (auto placed = read_placements(**placements, read.record); !placed) {
      return Failure(placed.error());
    }
  }
  return read;
}

// One course's catalog attributes, its keys united.
struct CatalogCourse {
  UnitedAttributes attributes;
  bool repeatable = false;
};

// The catalog's attributes, by course key; keys of the same course united in
// the order of the keys' text.
std::expected<std::unordered_map<std::string, CatalogCourse>, std::string> read_catalog_json(
    std::string_view text) {
  auto root = json_input::parse(text);
  if (!root) {
    return Failure(root.error());
  }
  if (!root->is_object()) {
    return Failure(expected_type("an object", *root));
  }
  std::unordered_map<std::string, CatalogCourse> catalog;
  for (const auto& [written, entry] : root->items()) {
    const std::string path = json_quoted(written);
    const std::optional<Class> course = read_course_text(written);
    if (!course) {
      return Failure(path + ": not a course text (" + std::string(kCourseTextForm) + ")");
    }
    if (!entry.is_object()) {
      return Failure(path + ": " + expected_type("an object", entry));
    }
    CatalogCourse& united = catalog[course_key(*course)];
    auto added = add_attributes(entry, path, &united.attributes);
    if (!added) {
      return Failure(added.error());
    }
    const auto repeatable = read_repeatable(entry, path);
    if (!repeatable) {
      return Failure(repeatable.error());
    }
    united.repeatable = united.repeatable || *repeatable;
  }
  return catalog;
}

}  // namespace

std::expected<StudentRecord, InputError> read_record(std::string_view record_json,
                                                     std::optional<std::string_view> catalog_json) {
  auto read = read_record_json(record_json);
  if (!read) {
    return std::unexpected(InputError{"record: " + read.error()});
  }
  std::unordered_map<std::string, CatalogCourse> catalog;
  if (catalog_json) {
    auto catalog_read = read_catalog_json(*catalog_json);
    if (!catalog_read) {
      return std::unexpected(InputError{"catalog: " + catalog_read.error()});
    }
    catalog.swap(*catalog_read);
  }
  std::vector<const CatalogCourse*> listed(read->courses.courses.size(), nullptr);
  for (std::size_t index = 0; index < listed.size(); ++index) {
    NamedCourse& named = read->courses.courses[index];
    if (const auto found = catalog.find(named.key); found != catalog.end()) {
      listed[index] = &found->second;
      named.repeatable = named.repeatable || found->second.repeatable;
    }
  }
  StudentRecord& record = read->record;
  std::vector<UnitedAttributes> united;
  make_courses(read->courses, record, united);
  for (std::size_t item = 0; item < record.courses.size(); ++item) {
    const CourseEntry& first = read->courses.entries[record.courses[item].entry];
    if (const CatalogCourse* entry = listed[first.course]) {
      unite(united[item], entry->attributes.lists);
    }
    record.courses[item].attributes = std::move(united[item].lists);
  }
  return std::move(record);
}

}  // namespace zavuro::audit
