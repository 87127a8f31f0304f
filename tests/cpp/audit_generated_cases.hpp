/*
 * Turns a seed into a whole test case. AuditCaseGenerator writes a document as text and draws a
 * record, and generated_case parses that text, then builds both the audit instance and the
 * reference model from the same document and record. The draws come from one random engine, so the
 * order of calls decides the outcome: the document has to be drawn before the record to get the
 * same case again. record_text prints a record for failure messages.
 */
#pragma once

// Small documents and records drawn at random, for the tests that judge the
// audit against the reference on many instances.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "audit_reference.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {

// Documents of groups at several levels, caps (0-0 among them, caps holding
// queries, caps over the parent's own leaves and beyond them), crossing and
// laminar LIMITs and priorities from 0 up, drawn from few leaves so that they
// overlap.
class AuditCaseGenerator {
 public:
  explicit AuditCaseGenerator(std::uint32_t seed) : random_(seed) {}

  // Writes 2 to 4 requirements, about a third of them LIMITs, with priorities 0 to 3. A line looks
  // like SELECT 1-2 FROM [TAG("A")] : "r0" : 3; and the names count up from r0. An added or
  // removed draw changes what later draws give for the same seed.
  std::string document() {
    std::string text;
    const int requirements = 2 + pick(3);
    for (int r = 0; r < requirements; ++r) {
      if (pick(3) == 0) {
        static constexpr std::string_view kCaps[] = {"1", "1", "2", "1-2"};
        text += "LIMIT " + std::string(one_of(kCaps)) + " FROM " + selector(2);
      } else {
        static constexpr std::string_view kTop[] = {"1", "2", "1-2", "1-3", "2-3", "2"};
        text += "SELECT " + std::string(one_of(kTop)) + " FROM " + selector(3);
      }
      text += " : \"r" + std::to_string(r) + "\" : " + std::to_string(pick(4)) + ";\n";
    }
    return text;
  }

  // Between `least` and `least + spread - 1` courses, and up to two
  // placements.
  audit::StudentRecord record(int least = 2, int spread = 6) {
    // Courses are drawn with replacement, so a record can hold the same one several times, and
    // must do so beyond eight courses.
    static constexpr std::string_view kCourses[] = {"MATH 1010", "MATH 1010L", "MATH 1500",
                                                    "MATH 2000", "CSCI 1200",  "CSCI 1200L",
                                                    "C&I 3000",  "PHIL 1010"};
    static constexpr std::string_view kTags[] = {"A", "B"};
    std::vector<CourseEntry> courses;
    const int count = least + pick(spread);
    for (int k = 0; k < count; ++k) {
      CourseEntry entry{std::string(one_of(kCourses))};
      if (pick(2) == 0) {
        entry.tags.emplace_back(one_of(kTags));
      }
      if (pick(3) == 0) {
        entry.dists.emplace_back("X");
      }
      if (pick(4) == 0) {
        entry.major_tags["CS"].emplace_back(one_of(kTags));
      }
      entry.in_progress = pick(4) == 0;
      courses.push_back(std::move(entry));
    }
    std::vector<std::string> placements;
    // The count is drawn once, as the loop starts, and gives 0 to 2 placements, possibly of the
    // same name.
    for (int k = pick(3); k > 0; --k) {
      placements.emplace_back(pick(2) == 0 ? "P1" : "P2");
    }
    return make_record(courses, placements);
  }

  // Gives 0 to bound - 1. The bound must be at least 1, since the distribution needs a lower end
  // not above its upper end.
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

 private:
  // A choice listed twice is twice as likely: from "1", "1", "2", "1-2" half the draws give "1".
  template <std::size_t N>
  std::string_view one_of(const std::string_view (&choices)[N]) {
    return choices[static_cast<std::size_t>(pick(static_cast<int>(N)))];
  }

  std::string leaf() {
    // Two ranges have their ends reversed or cross departments. RANGE(MATH 2000, CSCI 1000) spans
    // CSCI 1000 to MATH 2000 and so takes the CSCI and MATH courses of the record, but not C&I
    // 3000, which sorts before CSCI.
    static constexpr std::string_view kLeaves[] = {"CLASS(MATH 1010)",
                                                   "CLASS(MATH 1010L)",
                                                   "MATH 1500",
                                                   "CLASS(CSCI 1200)",
                                                   "PHIL 1010",
                                                   "RANGE(MATH 1000, MATH 1999)",
                                                   "RANGE(MATH 2000, CSCI 1000)",
                                                   "RANGE(C&I 3000, CSCI 1200)",
                                                   "TAG(\"A\")",
                                                   "TAG(\"B\")",
                                                   "DIST(\"X\")",
                                                   "TAG_DEPT(\"A\", \"CS\")",
                                                   "RANGE_TAG(MATH 1000, MATH 2000, \"A\")",
                                                   "PLACEMENT(\"P1\")",
                                                   "PLACEMENT(\"P2\")"};
    return std::string(one_of(kLeaves));
  }

  std::string selector(int depth) {
    const int elements = 1 + pick(3);
    std::string text = "[";
    for (int k = 0; k < elements; ++k) {
      if (k > 0) {
        text += ", ";
      }
      // Of seven kinds two make a group, two a cap and three a leaf. At depth 1 no kind is drawn
      // and the element is a leaf, which ends the recursion.
      const int kind = depth > 1 ? pick(7) : 6;
      if (kind < 2) {
        static constexpr std::string_view kGroups[] = {"1", "1", "2", "1-2"};
        text += "SELECT " + std::string(one_of(kGroups)) + " FROM " + selector(depth - 1);
      } else if (kind < 4) {
        // The lower bound 0 is what makes these caps and not groups. With 0-0 nothing may count
        // from the items inside.
        static constexpr std::string_view kCaps[] = {"0-0", "0-1", "0-1", "0-2"};
        text += "SELECT " + std::string(one_of(kCaps)) + " FROM " + selector(depth - 1);
      } else {
        text += leaf();
      }
    }
    return text + "]";
  }

  std::mt19937 random_;
};

struct GeneratedCase {
  std::string text;
  QORQueryFile document;
  audit::StudentRecord record;
  // True for seeds divisible by 3; it affects neither the instance nor the model built here.
  bool share = false;
  audit::AuditInstance instance;
  reference::Model model;
};

inline GeneratedCase generated_case(std::uint32_t seed, bool larger_record = false) {
  AuditCaseGenerator generator(seed);
  GeneratedCase generated;
  generated.text = generator.document();
  generated.document = parse_document(generated.text);
  // The same seed gives the same document for both sizes, as the document is drawn first. The
  // larger record draws five courses more, 7 to 12 instead of 2 to 7, and begins with the same
  // ones.
  generated.record = larger_record ? generator.record(7, 6) : generator.record();
  generated.share = seed % 3 == 0;
  generated.instance = audit::build_instance(generated.document, generated.record);
  generated.model = reference::read_model(generated.document, generated.record);
  return generated;
}

// The record as a failure message shows it, one item a line.
inline std::string record_text(const audit::StudentRecord& record) {
  std::string text;
  for (std::size_t i = 0; i < record.courses.size(); ++i) {
    const audit::RecordCourse& course = record.courses[i];
    text += "item " + std::to_string(i) + ": " + audit::course_text(course);
    for (const std::string& tag : course.attributes.tags) {
      text += " tag " + tag;
    }
    for (const std::string& dist : course.attributes.dists) {
      text += " dist " + dist;
    }
    for (const auto& [major, tags] : course.attributes.major_tags) {
      for (const std::string& tag : tags) {
        text += " tag " + tag + " for " + major;
      }
    }
    text += course.in_progress ? " in progress\n" : "\n";
  }
  for (std::size_t p = 0; p < record.placements.size(); ++p) {
    // Placements continue the numbering of the courses: with 3 courses the first placement is item
    // 3, matching the item ids in an instance.
    text += "item " + std::to_string(record.courses.size() + p) + ": placement " +
            record.placements[p].name + "\n";
  }
  return text;
}

}  // namespace zavuro::testing
