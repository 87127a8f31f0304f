// The record and the catalog: JSON to a StudentRecord, every entry of the same
// course or placement united, or one message naming the first bad entry.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/course_text.hpp"
#include "audit/json_input.hpp"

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

// Adds the strings of `value` (which must be an array of strings) to `list`.
std::expected<void, std::string> add_strings(const json& value, const std::string& path,
                                             std::vector<std::string>& list, SeenStrings& seen) {
  if (!value.is_array()) {
    return Failure(path + ": " + expected_type("an array of strings", value));
  }
  for (std::size_t index = 0; index < value.size(); ++index) {
    if (!value[index].is_string()) {
      return Failure(path + "[" + std::to_string(index) +
                     "]: " + expected_type("a string", value[index]));
    }
    add_string(list, seen, value[index].get_ref<const std::string&>());
  }
  return {};
}

std::expected<void, std::string> add_coded_strings(
    const json& value, const std::string& path,
    std::map<std::string, std::vector<std::string>>& lists,
    std::map<std::string, SeenStrings>& seen) {
  if (!value.is_object()) {
    return Failure(path + ": " + expected_type("an object of arrays of strings", value));
  }
  for (const auto& [code, strings] : value.items()) {
    auto added =
        add_strings(strings, path + "[" + json_quoted(code) + "]", lists[code], seen[code]);
    if (!added) {
      return added;
    }
  }
  return {};
}

// Unites the attribute fields of `entry` (an object) into `united`.
std::expected<void, std::string> add_attributes(const json& entry, const std::string& path,
                                                UnitedAttributes& united) {
  std::expected<void, std::string> added;
  if (const auto found = entry.find("tags"); found != entry.end() && added) {
    added = add_strings(*found, path + ".tags", united.lists.tags, united.tags);
  }
  if (const auto found = entry.find("dists"); found != entry.end() && added) {
    added = add_strings(*found, path + ".dists", united.lists.dists, united.dists);
  }
  if (const auto found = entry.find("major_tags"); found != entry.end() && added) {
    added =
        add_coded_strings(*found, path + ".major_tags", united.lists.major_tags, united.major_tags);
  }
  if (const auto found = entry.find("major_dists"); found != entry.end() && added) {
    added = add_coded_strings(*found, path + ".major_dists", united.lists.major_dists,
                              united.major_dists);
  }
  return added;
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

// Reads the entries of `courses` into `record`, the attributes of each course
// into `united`, beside it.
std::expected<void, std::string> read_courses(const json& courses, StudentRecord& record,
                                              std::vector<UnitedAttributes>& united) {
  std::unordered_map<std::string, std::size_t> course_index;
  record.course_entries = courses.size();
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
    const auto [slot, is_new] =
        course_index.try_emplace(course_key(*course), record.courses.size());
    if (is_new) {
      record.courses.push_back(RecordCourse{.department = std::string(course->department_id.view()),
                                            .number = course->course_number,
                                            .lab = course->lab,
                                            .entry = index,
                                            .in_progress = in_progress,
                                            .attributes = {}});
      united.emplace_back();
    }
    RecordCourse& read = record.courses[slot->second];
    read.in_progress = read.in_progress && in_progress;
    auto added = add_attributes(entry, path, united[slot->second]);
    if (!added) {
      return added;
    }
  }
  return {};
}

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

std::expected<StudentRecord, std::string> read_record_json(std::string_view text,
                                                           std::vector<UnitedAttributes>& united) {
  auto root = json_input::parse(text);
  if (!root) {
    return Failure(root.error());
  }
  if (!root->is_object()) {
    return Failure(expected_type("an object", *root));
  }
  StudentRecord record;
  const auto courses = member_array(*root, "courses");
  if (!courses) {
    return Failure(courses.error());
  }
  if (*courses != nullptr) {
    if (auto read = read_courses(**courses, record, united); !read) {
      return Failure(read.error());
    }
  }
  const auto placements = member_array(*root, "placements");
  if (!placements) {
    return Failure(placements.error());
  }
  if (*placements != nullptr) {
    if (auto read = read_placements(**placements, record); !read) {
      return Failure(read.error());
    }
  }
  return record;
}

// The catalog's attributes, by course key; keys of the same course united in
// the order of the keys' text.
std::expected<std::unordered_map<std::string, UnitedAttributes>, std::string> read_catalog_json(
    std::string_view text) {
  auto root = json_input::parse(text);
  if (!root) {
    return Failure(root.error());
  }
  if (!root->is_object()) {
    return Failure(expected_type("an object", *root));
  }
  std::unordered_map<std::string, UnitedAttributes> catalog;
  for (const auto& [written, entry] : root->items()) {
    const std::string path = json_quoted(written);
    const std::optional<Class> course = read_course_text(written);
    if (!course) {
      return Failure(path + ": not a course text (" + std::string(kCourseTextForm) + ")");
    }
    if (!entry.is_object()) {
      return Failure(path + ": " + expected_type("an object", entry));
    }
    auto added = add_attributes(entry, path, catalog[course_key(*course)]);
    if (!added) {
      return Failure(added.error());
    }
  }
  return catalog;
}

}  // namespace

std::expected<StudentRecord, InputError> read_record(std::string_view record_json,
                                                     std::optional<std::string_view> catalog_json) {
  std::vector<UnitedAttributes> united;
  auto record = read_record_json(record_json, united);
  if (!record) {
    return std::unexpected(InputError{"record: " + record.error()});
  }
  if (catalog_json) {
    const auto catalog = read_catalog_json(*catalog_json);
    if (!catalog) {
      return std::unexpected(InputError{"catalog: " + catalog.error()});
    }
    for (std::size_t index = 0; index < record->courses.size(); ++index) {
      const RecordCourse& course = record->courses[index];
      const auto found =
          catalog->find(course_key(Class{course.department, course.number, course.lab}));
      if (found != catalog->end()) {
        unite(united[index], found->second.lists);
      }
    }
  }
  for (std::size_t index = 0; index < record->courses.size(); ++index) {
    record->courses[index].attributes = std::move(united[index].lists);
  }
  return std::move(*record);
}

}  // namespace zavuro::audit
