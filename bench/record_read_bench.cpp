// Prints the time read_record takes for records and catalogs whose entries
// all name one course: each entry of the record carries a tag of its own, and
// each catalog key is another spelling of the same course.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "audit/audit.hpp"

namespace {

std::string same_course_record(std::size_t entries) {
  std::string text = "{\"courses\": [";
  for (std::size_t i = 0; i < entries; ++i) {
    text += (i == 0 ? "" : ", ");
    text += "{\"course\": \"MATH 1210\", \"tags\": [\"T" + std::to_string(i) + "\"]}";
  }
  return text + "]}";
}

// Keys differ in their spaces only: "MATH1210", "MATH 1210", "MATH  1210", ...
std::string same_course_catalog(std::size_t keys) {
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i) {
    text += (i == 0 ? "\"MATH" : ", \"MATH");
    text += std::string(i, ' ') + "1210\": {\"tags\": [\"T" + std::to_string(i) + "\"]}";
  }
  return text + "}";
}

void time_read(const char* shape, std::size_t count, const std::string& record,
               std::optional<std::string> catalog) {
  const auto start = std::chrono::steady_clock::now();
  const auto read = zavuro::audit::read_record(record, catalog);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const std::size_t tags = read ? read->courses.at(0).attributes.tags.size() : 0;
  std::printf("%-16s %8zu %12zu %10.3f s  %zu tags\n", shape, count,
              record.size() + (catalog ? catalog->size() : 0), seconds.count(), tags);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-16s %8s %12s %12s\n", "shape", "count", "bytes", "read");
  for (int i = 1; i < argc; ++i) {
    const std::size_t count = std::stoul(argv[i]);
    time_read("record entries", count, same_course_record(count), std::nullopt);
    time_read("catalog keys", count, "{\"courses\": [{\"course\": \"MATH 1210\"}]}",
              same_course_catalog(count));
  }
  return 0;
}
