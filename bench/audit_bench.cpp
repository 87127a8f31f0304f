// Times the degree audit on generated documents and records and prints what
// it finds: time per audit, search steps, and whether the result was proved
// optimal. Not a test: nothing here fails on a time.
//
//   audit_bench [ROUNDS]
//
// Shapes:
//   realistic    a degree of 40 requirements (core courses, lists, electives
//                with a nested cap, distributions, a LIMIT), a record of 60
//                courses, three of them in progress
//   overlapping  40 requirements over 400 courses, every requirement a
//                department range or a tag set that overlaps its neighbours,
//                with nested SELECT 0-1 caps and SELECT 1 conditions
//   limits       the same with 12 overlapping LIMITs over tags
//   packing      30 requirements each taking 3 of 6 tags from a pool of 60
//                courses: a set-packing shape that cannot all be met
// The generators are seeded: every run audits the same inputs.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audit/audit.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"

namespace {

namespace audit = zavuro::audit;

// The document and the record are kept as text, so run() sends them through the same readers a
// user's files would pass. The name only labels output.
struct Shape {
  std::string name;
  std::string document;
  std::string record;
};

// Nothing is escaped here, so the text must hold no quote or backslash. The callers pass fixed
// labels and tags such as T7.
std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Joins one JSON object by hand. MATH, 1000, one tag T3, no dists and false give {"course":"MATH
// 1000","tags":["T3"],"dists":[],"in_progress":false}.
std::string course_entry(const std::string& department, int number,
                         const std::vector<std::string>& tags,
                         const std::vector<std::string>& dists, bool in_progress) {
  auto list = [](const std::vector<std::string>& texts) {
    std::string joined = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The comma goes before each element but the first, so an empty list comes out as [] and no
      // comma trails.
      joined += (i > 0 ? "," : "") + quoted(texts[i]);
    }
    return joined + "]";
  };
  return "{\"course\":\"" + department + " " + std::to_string(number) +
         "\",\"tags\":" + list(tags) + ",\"dists\":" + list(dists) +
         ",\"in_progress\":" + (in_progress ? "true" : "false") + "}";
}

// The courses must already be JSON objects from course_entry and are joined unchanged, while
// placements are plain texts and get their quotes here.
std::string record_of(const std::vector<std::string>& courses,
                      const std::vector<std::string>& placements) {
  std::string record = "{\"courses\":[";
  for (std::size_t i = 0; i < courses.size(); ++i) {
    record += (i > 0 ? "," : "") + courses[i];
  }
  record += "],\"placements\":[";
  for (std::size_t i = 0; i < placements.size(); ++i) {
    record += (i > 0 ? "," : "") + quoted(placements[i]);
  }
  return record + "]}";
}

// A computer science degree: 40 requirements, 60 courses.
Shape realistic() {
  std::string document;
  std::vector<std::string> courses;
  // Each of these 15 numbers yields both a requirement and a recorded course. With 3 sequences, 5
  // MATH courses, statistics, 4 electives, 8 areas, writing, research and 2 LIMITs the document
  // reaches 40 statements.
  const int core[] = {1400, 1410, 1500, 2400, 2500, 2600, 2700, 3200,
                      3300, 3400, 3500, 3700, 4100, 4300, 4600};
  for (int number : core) {
    document += "SELECT 1 FROM CLASS(CSCI " + std::to_string(number) + ") : \"CSCI " +
                std::to_string(number) + "\" : 2;\n";
    courses.push_back(course_entry("CSCI", number, {}, {}, number == 4100));
  }
  const char* science[] = {"PHYS", "CHEM", "BIO"};
  for (const char* department : science) {
    for (int number : {1210, 1220}) {
      courses.push_back(course_entry(department, number, {"Lab Science"}, {}, false));
    }
    // The list also offers 1230, which the record does not hold, so both recorded courses of the
    // department are needed to reach 2.
    document += "SELECT 2 FROM [CLASS(" + std::string(department) + " 1210), CLASS(" + department +
                " 1220), CLASS(" + department + " 1230)] : \"" + department + " sequence\";\n";
  }
  for (int number : {1210, 1220, 2210, 2270, 3410}) {
    courses.push_back(course_entry("MATH", number, {}, {}, false));
    document += "SELECT 1 FROM CLASS(MATH " + std::to_string(number) + ") : \"MATH " +
                std::to_string(number) + "\" : 3;\n";
  }
  // MATH 3410 is named here and by its own requirement above. STAT 2300, recorded next, lets this
  // list be met without it.
  document +=
      "SELECT 1 FROM [CLASS(STAT 2300), CLASS(MATH 3410), CLASS(MATH 3500)] : \"Statistics\";\n";
  courses.push_back(course_entry("STAT", 2300, {}, {}, false));
  // These six courses lie outside the core list but inside the electives' CSCI range, where the
  // core courses from 3200 up also match.
  for (int number : {3100, 3600, 4200, 4400, 4500, 4700}) {
    courses.push_back(course_entry("CSCI", number, {}, {}, number == 4700));
  }
  // This is the one course with the Quantitative tag, so the nested SELECT 0-1 of all four
  // electives looks to the same course.
  courses.push_back(course_entry("MATH", 4100, {"Quantitative"}, {}, false));
  for (int i = 0; i < 4; ++i) {
    document +=
        "SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM "
        "RANGE_TAG(MATH 3000, MATH 4999, \"Quantitative\")] : \"Electives " +
        std::to_string(i + 1) + "\";\n";
  }
  const char* areas[] = {"Humanities", "Arts",   "Social Science", "Writing",
                         "Global",     "Ethics", "Diversity",      "Wellness"};
  const char* departments[] = {"HIST", "ARTH", "ECON", "ENGL", "ANTH", "PHIL", "SOC", "KIN"};
  // Each course carries its own area and the next one, and the modulo wraps Wellness round to
  // Humanities. An area is therefore found on six courses: its own three and the three of the area
  // before it.
  for (int area = 0; area < 8; ++area) {
    for (int k = 0; k < 3; ++k) {
      courses.push_back(course_entry(departments[area], 1000 + 100 * area + 10 * k, {},
                                     {areas[area], areas[(area + 1) % 8]}, area == 3 && k == 2));
    }
    document +=
        "SELECT 2 FROM DIST(\"" + std::string(areas[area]) + "\") : \"" + areas[area] + "\";\n";
  }
  // 58 courses are present at this point, so the loop adds CSCI 4858 and CSCI 4859. They are the
  // only recorded courses in the Research range below. If the lists above grew to 60, nothing
  // would be added and Research would have no candidate.
  while (courses.size() < 60) {
    courses.push_back(course_entry("CSCI", 4800 + static_cast<int>(courses.size()), {},
                                   {"Independent Study"}, false));
  }
  // The record holds no WRIT course, so this is met through the placement passed to record_of
  // below.
  document +=
      "SELECT 1 FROM [PLACEMENT(\"Writing Placement\"), CLASS(WRIT 1010)] : \"Writing "
      "placement\";\n";
  document += "SELECT 1-3 FROM RANGE(CSCI 4800, CSCI 4899) : \"Research\";\n";
  document += "LIMIT 2 FROM DIST(\"Independent Study\") : \"Independent study\";\n";
  // Seven recorded core courses, 1400 to 2700, fall in this range, one more than the LIMIT names,
  // so the cap has something to act on.
  document += "LIMIT 6 FROM RANGE(CSCI 1000, CSCI 2999) : \"Lower division\";\n";
  return {"realistic", document, record_of(courses, {"Writing Placement"})};
}

// The generators below draw an index from 0 to 7, both ends included, so their bounds must change
// along with the length of this array.
const char* kDepartments[] = {"MATH", "CSCI", "PHYS", "CHEM", "BIO", "ECON", "HIST", "PHIL"};

// 400 courses over eight departments, each with two of twelve tags.
std::vector<std::string> many_courses(std::mt19937& random, int count) {
  std::vector<std::string> courses;
  std::uniform_int_distribution<int> department(0, 7);
  std::uniform_int_distribution<int> number(1000, 4999);
  std::uniform_int_distribution<int> tag(0, 11);
  std::bernoulli_distribution in_progress(0.1);
  for (int i = 0; i < count; ++i) {
    // Draws are independent: the same course can appear twice, and both tags of a course can be
    // equal.
    courses.push_back(
        course_entry(kDepartments[department(random)], number(random),
                     {"T" + std::to_string(tag(random)), "T" + std::to_string(tag(random))}, {},
                     in_progress(random)));
  }
  return courses;
}

// Writes requirements such as SELECT 3 FROM [RANGE(BIO 1200, BIO 1900), TAG("T4")] : "R2" : 1;
// with every part drawn from the caller's engine. The engine is taken by reference, so the draws
// made here also decide what the caller draws next.
std::string overlapping_requirements(std::mt19937& random, int count) {
  std::string document;
  std::uniform_int_distribution<int> department(0, 7);
  std::uniform_int_distribution<int> start(1000, 4000);
  std::uniform_int_distribution<int> width(300, 1500);
  std::uniform_int_distribution<int> tag(0, 11);
  std::uniform_int_distribution<int> need(2, 6);
  std::uniform_int_distribution<int> priority(1, 3);
  for (int i = 0; i < count; ++i) {
    const std::string d = kDepartments[department(random)];
    const std::string e = kDepartments[department(random)];
    // Kept in a variable because the range's end is counted from the same draw. The highest end is
    // 4000 + 1500 = 5500, so the cap of 9999 matters only if these bounds are widened.
    const int from = start(random);
    const std::string range = "RANGE(" + d + " " + std::to_string(from) + ", " + d + " " +
                              std::to_string(std::min(9999, from + width(random))) + ")";
    const std::string tagged = "TAG(\"T" + std::to_string(tag(random)) + "\")";
    // The index picks the nested part in turn: R0 gets an optional course from a whole department,
    // R1 a required one from a tag, R2 none, and R3 starts over.
    const std::string nested =
        i % 3 == 0   ? ", SELECT 0-1 FROM RANGE(" + e + " 1000, " + e + " 4999)"
        : i % 3 == 1 ? ", SELECT 1 FROM TAG(\"T" + std::to_string(tag(random)) + "\")"
                     : "";
    document += "SELECT " + std::to_string(need(random)) + " FROM [" + range + ", " + tagged +
                nested + "] : \"R" + std::to_string(i) +
                "\" : " + std::to_string(priority(random)) + ";\n";
  }
  return document;
}

Shape overlapping(bool with_limits) {
  // The seeds differ, so the two shapes have different requirements and courses. Their results do
  // not isolate the cost of the LIMITs.
  std::mt19937 random(with_limits ? 2 : 1);
  std::string document = overlapping_requirements(random, 40);
  if (with_limits) {
    std::uniform_int_distribution<int> tag(0, 11);
    // Tags are drawn from T0 to T11, the same names many_courses gives out. A name outside them
    // would match no course.
    std::uniform_int_distribution<int> cap(2, 8);
    for (int i = 0; i < 12; ++i) {
      document += "LIMIT " + std::to_string(cap(random)) + " FROM [TAG(\"T" +
                  std::to_string(tag(random)) + "\"), TAG(\"T" + std::to_string(tag(random)) +
                  "\")] : \"L" + std::to_string(i) + "\";\n";
    }
  }
  // The courses are drawn after the requirements from the same engine, so a change in the number
  // of draws above also changes the record.
  return {with_limits ? "limits" : "overlapping", document,
          record_of(many_courses(random, 400), {})};
}

// The requirements ask for 30 * 3 = 90 places and there are 60 courses with one tag each. If a
// course counts once, at most 20 requirements can be met.
Shape packing() {
  std::mt19937 random(3);
  std::string document;
  std::uniform_int_distribution<int> tag(0, 19);
  for (int i = 0; i < 30; ++i) {
    std::string selectors;
    for (int k = 0; k < 6; ++k) {
      // The std::string is needed because two character pointers cannot be added.
      selectors +=
          (k > 0 ? ", " : "") + std::string("TAG(\"T") + std::to_string(tag(random)) + "\")";
    }
    document += "SELECT 3 FROM [" + selectors + "] : \"P" + std::to_string(i) + "\";\n";
  }
  std::vector<std::string> courses;
  for (int i = 0; i < 60; ++i) {
    // Numbers run from 1000 to 1059, so unlike in many_courses no course repeats.
    courses.push_back(
        course_entry("MATH", 1000 + i, {"T" + std::to_string(tag(random))}, {}, false));
  }
  return {"packing", document, record_of(courses, {})};
}

// Parses the document and record once, outside the timing, then audits them repeatedly. Rounds
// must be at least 1, since the median and maximum below read from a non-empty list; main sees to
// that.
void run(const Shape& shape, int rounds) {
  auto document = zavuro::parse_file(shape.document);
  if (!document) {
    std::fprintf(stderr, "%s: the document did not build:\n%s\n", shape.name.c_str(),
                 zavuro::report_text(document.error()).c_str());
    std::exit(1);
  }
  auto record = audit::read_record(shape.record);
  if (!record) {
    std::fprintf(stderr, "%s: %s\n", shape.name.c_str(), record.error().message.c_str());
    std::exit(1);
  }
  std::vector<double> seconds;
  // Declared outside the loop so that the last round's result is left for the printed counts. From
  // the second round on, the timed stretch includes replacing the previous result.
  audit::AuditResult result;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    result = audit::run_audit(*document, *record);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::size_t satisfied = 0;
  std::size_t selects = 0;
  for (std::size_t r = 0; r < result.instance.requirement_root.size(); ++r) {
    const audit::NodeId root = result.instance.requirement_root[r];
    // A requirement without a root node enters neither count, so the total printed after the slash
    // can be smaller than the number of requirements.
    if (root != audit::kNoNode) {
      ++selects;
      satisfied += result.evaluation.satisfied[root] ? 1 : 0;
    }
  }
  // The column widths repeat those of the header line in main and must change with them. Times are
  // turned from seconds to microseconds. The median of 200 sorted times is the one at index 100,
  // the upper of the two middle ones.
  std::printf("%-12s %5zu %6zu %7zu %12.1f %12.1f %10llu   %-7s %zu/%zu\n", shape.name.c_str(),
              document->requirements.size(), record->courses.size(), result.instance.nodes.size(),
              seconds[seconds.size() / 2] * 1e6, seconds.back() * 1e6,
              static_cast<unsigned long long>(result.steps), result.optimal ? "yes" : "no",
              satisfied, selects);
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number makes atoi return 0, which is raised to 1 here.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::printf("%-12s %5s %6s %7s %12s %12s %10s   %-7s %s\n", "shape", "reqs", "courses", "nodes",
              "median us", "max us", "steps", "optimal", "satisfied");
  run(realistic(), rounds);
  // The generated shapes get a twentieth of the rounds. The default 200 gives 10, and 15 divides
  // to 0 and is raised to 1.
  run(overlapping(false), std::max(1, rounds / 20));
  run(overlapping(true), std::max(1, rounds / 20));
  run(packing(), std::max(1, rounds / 20));
  return 0;
}
