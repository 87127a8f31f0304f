// The solver against the brute-force reference on generated small documents
// and records.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

// Builds a random document and record from small fixed vocabularies, so that selectors often match
// the courses and compete for them. Both methods draw from the same engine, so the order in which
// they are called is part of what a seed means: calling record() before document() would give a
// different case.
class AuditCaseGenerator {
 public:
  explicit AuditCaseGenerator(std::uint32_t seed) : random_(seed) {}

  std::string document() {
    std::string text;
    // Two to five requirements, about a third of them LIMITs, stay small enough for exhaustive
    // search in many cases.
    const int requirements = 2 + pick(4);
    for (int r = 0; r < requirements; ++r) {
      if (pick(3) == 0) {
        static constexpr std::string_view kCaps[] = {"1", "2", "1-2", "0-1"};
        std::string cap(one_of(kCaps));
        if (cap == "0-1") {
          cap = "1";  // a top-level range may not start at 0
        }
        text += "LIMIT " + cap + " FROM " + selector(2);
      } else {
        static constexpr std::string_view kTop[] = {"1", "2", "1-2", "1-3", "2-3", "3"};
        text += "SELECT " + std::string(one_of(kTop)) + " FROM " + selector(2);
      }
      // The description carries the index, and the priority is 0, 1 or 2, so ties within a
      // priority are common.
      text += " : \"r" + std::to_string(r) + "\" : " + std::to_string(pick(3)) + ";\n";
    }
    return text;
  }

  audit::StudentRecord record() {
    static constexpr std::string_view kCourses[] = {"MATH 1010", "MATH 1010L", "MATH 1500",
                                                    "MATH 2000", "CSCI 1200",  "CSCI 1200L",
                                                    "C&I 3000",  "PHIL 1010"};
    static constexpr std::string_view kTags[] = {"A", "B"};
    std::vector<CourseEntry> courses;
    // Two to seven entries are drawn from eight courses, so repeats occur and exercise the merging
    // of entries into one item.
    const int count = 2 + pick(6);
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
      if (pick(4) == 0) {
        entry.major_dists["CS"].emplace_back("X");
      }
      entry.in_progress = pick(4) == 0;
      courses.push_back(std::move(entry));
    }
    std::vector<std::string> placements;
    // The starting value is drawn once, giving zero to two placements, possibly the same one
    // twice.
    for (int k = pick(3); k > 0; --k) {
      placements.emplace_back(pick(2) == 0 ? "P1" : "P2");
    }
    return make_record(courses, placements);
  }

 private:
  // Returns 0 to bound - 1, so bound must be at least 1. The standard does not fix how the
  // distribution maps engine output, so a seed may give another case with a different standard
  // library.
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  // Taking the array by reference lets N be deduced, so a list can grow without a separate count
  // to update.
  template <std::size_t N>
  std::string_view one_of(const std::string_view (&choices)[N]) {
    return choices[static_cast<std::size_t>(pick(static_cast<int>(N)))];
  }

  std::string leaf() {
    // Two of the ranges run across departments, and one of those, MATH 2000 to CSCI 1000, has its
    // bounds in descending alphabetical order.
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
                                                   "DIST_DEPT(\"X\", \"CS\")",
                                                   "RANGE_TAG(MATH 1000, MATH 2000, \"A\")",
                                                   "RANGE_DIST(CSCI 1000, PHIL 9999, \"X\")",
                                                   "PLACEMENT(\"P1\")",
                                                   "PLACEMENT(\"P2\")"};
    return std::string(one_of(kLeaves));
  }

  // Depth limits the nesting: callers pass 2, so an element has a one in four chance of being a
  // nested query, and that query's own elements, built at depth 1, are all leaves. Unlike a
  // top-level range, a nested one may start at 0.
  std::string selector(int depth) {
    const int elements = 1 + pick(3);
    std::string text = "[";
    for (int k = 0; k < elements; ++k) {
      if (k > 0) {
        text += ", ";
      }
      if (depth > 1 && pick(4) == 0) {
        static constexpr std::string_view kNested[] = {"0-1", "1", "0-2", "1-2", "2"};
        text += "SELECT " + std::string(one_of(kNested)) + " FROM " + selector(depth - 1);
      } else {
        text += leaf();
      }
    }
    return text + "]";
  }

  std::mt19937 random_;
};

TEST(AuditReference, SolverMatchesBruteForceOnGeneratedCases) {
  int compared = 0;
  int mixed = 0;
  // The loop counts compared cases, not seeds, so skipped seeds are replaced by later ones until
  // 600 have been checked.
  for (std::uint32_t seed = 1; compared < 600; ++seed) {
    AuditCaseGenerator generator(seed);
    const std::string text = generator.document();
    const QORQueryFile document = parse_document(text);
    const audit::StudentRecord record = generator.record();
    const bool share = seed % 3 == 0;
    const audit::AuditInstance instance = audit::build_instance(document, record);
    const auto reference = brute_force_best(instance, share);
    // The reference gives no answer for some cases; those are left out rather than counted as
    // passes.
    if (!reference) {
      continue;
    }
    ++compared;
    SCOPED_TRACE("seed " + std::to_string(seed) + (share ? " shared\n" : " exclusive\n") + text);
    const audit::AuditResult result = audit::run_audit(document, record, {.share = share});
    // Three checks work together: the evaluation must be valid and worth the value reported, that
    // value must equal the reference's best, and the same requirements must be satisfied, which
    // pins the tie-break as well.
    const auto value = audit::evaluate(result.instance, result.evaluation, share);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, result.value);
    EXPECT_EQ(result.value, reference->value);
    EXPECT_TRUE(result.optimal);
    EXPECT_EQ(satisfied_in_tie_break_order(result.instance, result.evaluation),
              reference->satisfied);
    // Counted from the reference's answer, so a wrong solver cannot change how many cases are seen
    // as mixed.
    const auto& satisfied = reference->satisfied;
    if (std::count(satisfied.begin(), satisfied.end(), true) > 0 &&
        std::count(satisfied.begin(), satisfied.end(), false) > 0) {
      ++mixed;
    }
  }
  // Enough cases where some requirements are met and others not, so that the
  // choice between them is exercised.
  EXPECT_GT(mixed, 100);
}

}  // namespace
}  // namespace zavuro::testing
