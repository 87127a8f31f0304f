/*
 * Compares the candidates, caps and LIMIT items of audit instances built from random documents and
 * records with lists worked out by plain helpers that try leaves against items pair by pair.
 * expected_nodes walks a query and gets its lists from leaves_at_any_depth, is_cap and
 * items_by_definition. The later tests use large fixed inputs: one lowers heap_ceiling, which the
 * replaced operator new checks against live_bytes, and two drive ItemMatcher directly and bound
 * items_read. Both heap counters are globals shared by the whole program, so a test that lowers
 * the ceiling has to lift it before unrelated code allocates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "audit/audit.hpp"
#include "audit/item_matching.hpp"
#include "parser/model.hpp"

// The instance's candidates, caps and LIMIT items against a gathering written
// from the definition (every item tried against every leaf), and the work and
// heap a gathering of many leaves takes.

namespace {

// Heap bytes in use, counted by the replaced operator new and delete below,
// and a ceiling that a test may set: an allocation above it fails.
std::size_t live_bytes = 0;
// SIZE_MAX stands for no ceiling. The value bounds the total in use, not a single request, so a
// test sets it to live_bytes plus what it allows.
std::size_t heap_ceiling = SIZE_MAX;

// Puts a header of sizeof(std::max_align_t) bytes in front of the block, stores the requested size
// there and returns the address after it. A size_t alone would need less room, but this width
// keeps the alignment that malloc gives. The header's own bytes are not counted in live_bytes.
void* counted_allocation(std::size_t size) {
  // Checked before malloc, so a refused request changes neither the heap nor the count. Reaching
  // the ceiling exactly is allowed: with 90 bytes live and a ceiling of 100, a request for 10
  // succeeds and one for 11 throws.
  if (live_bytes + size > heap_ceiling) {
    throw std::bad_alloc();
  }
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *static_cast<std::size_t*>(block) = size;
  live_bytes += size;
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}

// Undoes counted_allocation: steps back over the header, takes the stored size off live_bytes and
// frees the address malloc returned. Pointers from elsewhere must not come here, since no size
// lies in front of them. Deleting null is legal and has no header to read, hence the early return.
void counted_release(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  live_bytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

// New and delete have to be replaced together. The block starts before the pointer handed out, so
// a plain free of that pointer would corrupt the heap.
void* operator new(std::size_t size) {
  return counted_allocation(size);
}
void* operator new[](std::size_t size) {
  return counted_allocation(size);
}
void operator delete(void* pointer) noexcept {
  counted_release(pointer);
}
void operator delete[](void* pointer) noexcept {
  counted_release(pointer);
}
// The compiler may choose the sized forms by itself. They ignore the size argument, because the
// header already holds it.
void operator delete(void* pointer, std::size_t) noexcept {
  counted_release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  counted_release(pointer);
}

namespace zavuro::audit {
namespace {

// ------------------------------------------------ the gathering by definition

bool contains(const std::vector<std::string>& values, std::string_view wanted) {
  return std::find(values.begin(), values.end(), wanted) != values.end();
}

// A code without an entry gives the same answer as a code with an empty list: false.
bool coded_contains(const std::map<std::string, std::vector<std::string>>& by_code,
                    std::string_view code, std::string_view wanted) {
  const auto found = by_code.find(std::string(code));
  return found != by_code.end() && contains(found->second, wanted);
}

// Compares (department, number) pairs, department first and bytewise, both ends included. The ends
// may come in either order and are swapped if needed. The lab flag plays no part, so a range from
// MATH 1000 to MATH 1000 holds the lab of that number too. MAT 9999 lies below MATH 0, because a
// prefix sorts before the longer name.
bool in_range(const RecordCourse& course, const Class& from, const Class& to) {
  auto low = std::make_tuple(from.department_id.view(), from.course_number);
  auto high = std::make_tuple(to.department_id.view(), to.course_number);
  if (high < low) {
    std::swap(low, high);
  }
  const auto at = std::make_tuple(std::string_view(course.department), course.number);
  return low <= at && at <= high;
}

// Decides one pair of leaf and course by the payload type held in the leaf's variant. CLASS
// compares the lab flag as well, unlike the range kinds, and the two combined kinds need both the
// range and the value to fit. Placements fall to the last branch, as items_by_definition handles
// them against the record's placements.
bool course_matches(const Selector& leaf, const RecordCourse& course) {
  const CourseAttributes& attributes = course.attributes;
  return std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Class>) {
          return course.department == payload.department_id.view() &&
                 course.number == payload.course_number && course.lab == payload.lab;
        } else if constexpr (std::is_same_v<T, Tag>) {
          return contains(attributes.tags, payload.tag.view());
        } else if constexpr (std::is_same_v<T, TagCode>) {
          return coded_contains(attributes.major_tags, payload.code.view(), payload.tag.view());
        } else if constexpr (std::is_same_v<T, Dist>) {
          return contains(attributes.dists, payload.dist.view());
        } else if constexpr (std::is_same_v<T, DistCode>) {
          return coded_contains(attributes.major_dists, payload.code.view(), payload.dist.view());
        } else if constexpr (std::is_same_v<T, Range>) {
          return in_range(course, payload.from, payload.to);
        } else if constexpr (std::is_same_v<T, RangeDist>) {
          return in_range(course, payload.from, payload.to) &&
                 contains(attributes.dists, payload.dist.view());
        } else if constexpr (std::is_same_v<T, RangeTag>) {
          return in_range(course, payload.from, payload.to) &&
                 contains(attributes.tags, payload.tag.view());
        } else {
          return false;  // a placement, or a nested query
        }
      },
      leaf.value);
}

// Courses are numbered by their position and placements follow on: with 40 courses, placement 1 is
// item 41. The outer loops run over items and stop at the first leaf that fits, so the result is
// ascending and free of duplicates however often a leaf is repeated. The tests compare whole
// vectors and rely on that order.
std::vector<ItemId> items_by_definition(const std::vector<const Selector*>& leaves,
                                        const StudentRecord& record) {
  std::vector<ItemId> items;
  for (std::size_t i = 0; i < record.courses.size(); ++i) {
    for (const Selector* leaf : leaves) {
      if (course_matches(*leaf, record.courses[i])) {
        items.push_back(static_cast<ItemId>(i));
        break;
      }
    }
  }
  for (std::size_t j = 0; j < record.placements.size(); ++j) {
    for (const Selector* leaf : leaves) {
      const auto* placement = std::get_if<Placement>(&leaf->value);
      if (placement != nullptr && placement->name.view() == record.placements[j].name) {
        items.push_back(static_cast<ItemId>(record.courses.size() + j));
        break;
      }
    }
  }
  return items;
}

// A nested query is a cap when its lower bound is zero, whether written as a single 0 or as a
// range such as 0-2. With a lower bound of 1 or more it is a group and gets a node of its own.
bool is_cap(const QORQuery& query) {
  if (const auto* single = std::get_if<Single>(&query.quantity.value)) {
    return single->value == 0;
  }
  return std::get<Many>(query.quantity.value).from == 0;
}

// Flattens nested queries in the order of the selectors, whatever their quantities, and keeps
// repeated leaves. The pointers lead into the query, which has to outlive the list.
void leaves_at_any_depth(const QORQuery& query, std::vector<const Selector*>& leaves) {
  for (const Selector& selector : query.selector) {
    if (const auto* nested = std::get_if<QORQuery>(&selector.value)) {
      leaves_at_any_depth(*nested, leaves);
    } else {
      leaves.push_back(&selector);
    }
  }
}

struct ExpectedCap {
  std::size_t selector_index;
  std::vector<ItemId> matching;
};
struct ExpectedNode {
  std::vector<ItemId> candidates;
  std::vector<ExpectedCap> caps;
};

// Pre-order, a node before its groups: the instance's numbering.
void expected_nodes(const QORQuery& query, const StudentRecord& record,
                    std::vector<ExpectedNode>& nodes) {
  ExpectedNode node;
  std::vector<const Selector*> own;
  for (std::size_t k = 0; k < query.selector.size(); ++k) {
    const auto* nested = std::get_if<QORQuery>(&query.selector[k].value);
    if (nested == nullptr) {
      own.push_back(&query.selector[k]);
    } else if (is_cap(*nested)) {
      // A cap's leaves serve twice: they make up the cap's own matching list and also count among
      // the node's candidates. The index k is the position among all the node's selectors, so in a
      // list of leaf, group, cap the cap has index 2.
      std::vector<const Selector*> inside;
      leaves_at_any_depth(*nested, inside);
      node.caps.push_back({k, items_by_definition(inside, record)});
      own.insert(own.end(), inside.begin(), inside.end());
    }
  }
  node.candidates = items_by_definition(own, record);
  // Stored before the recursion below, which is what makes the order pre-order. The local node is
  // moved from here and must not be read afterwards.
  nodes.push_back(std::move(node));
  for (const Selector& selector : query.selector) {
    const auto* nested = std::get_if<QORQuery>(&selector.value);
    // Caps are not entered, so a group nested inside a cap yields no node; its leaves were already
    // taken with the cap.
    if (nested != nullptr && !is_cap(*nested)) {
      expected_nodes(*nested, record, nodes);
    }
  }
}

// ---------------------------------------------------------- random inputs

// Few values of each kind, so that leaves repeat, ranges overlap and cross
// departments that are prefixes of each other ("MAT" < "MATH").
const char* const kDepartments[] = {"A&S", "MAT", "MATH", "CSCI", "ZOOL"};
// Holds neighbours such as 1000 and 1001 and the extremes 0 and 9999, so that range ends often
// fall exactly on a course or just beside one.
const std::uint16_t kNumbers[] = {0, 1000, 1001, 1005, 1010, 2000, 9999};
// Serves for tags, dists and placement names alike, so a tag and a placement can share a name and
// a leaf that confused the two kinds would show.
const char* const kValues[] = {"A", "B", "Lab", "Writing"};
const char* const kCodes[] = {"CS", "EE"};

template <typename T, std::size_t N>
const T& pick(std::mt19937& random, const T (&values)[N]) {
  // The distribution includes both its ends, hence N - 1.
  return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

bool chance(std::mt19937& random, double p) {
  return std::bernoulli_distribution(p)(random);
}

std::vector<std::string> some_values(std::mt19937& random) {
  std::vector<std::string> values;
  for (const char* value : kValues) {
    if (chance(random, 0.3)) {
      values.push_back(value);
      if (chance(random, 0.1)) {
        values.push_back(value);  // listed twice
      }
    }
  }
  return values;
}

StudentRecord random_record(std::mt19937& random) {
  StudentRecord record;
  const int courses = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < courses; ++i) {
    RecordCourse course;
    if (i > 0 && chance(random, 0.15)) {
      // Copies the attributes along with the name, so the copy fits the same leaves as the earlier
      // course while being an item of its own. The check i > 0 keeps the upper bound size() - 1
      // from wrapping on an empty list.
      course = record.courses[std::uniform_int_distribution<std::size_t>(
          0, record.courses.size() - 1)(random)];  // a repeatable course taken again
      course.repeatable = true;
    } else {
      course.department = pick(random, kDepartments);
      course.number = pick(random, kNumbers);
      course.lab = chance(random, 0.25);
      course.attributes.tags = some_values(random);
      course.attributes.dists = some_values(random);
      for (const char* code : kCodes) {
        if (chance(random, 0.3)) {
          course.attributes.major_tags[code] = some_values(random);
        }
        if (chance(random, 0.3)) {
          course.attributes.major_dists[code] = some_values(random);
        }
      }
    }
    // Set after the branch, so that a copied course gets its own entry and progress instead of
    // those it was copied with.
    course.entry = static_cast<std::size_t>(i);
    course.in_progress = chance(random, 0.2);
    record.courses.push_back(std::move(course));
  }
  const int placements = std::uniform_int_distribution<int>(0, 4)(random);
  for (int j = 0; j < placements; ++j) {
    // Names are drawn independently, so two placements may share one and a single leaf then
    // chooses both.
    record.placements.push_back({pick(random, kValues), static_cast<std::size_t>(j)});
  }
  record.course_entries = record.courses.size();
  record.placement_entries = record.placements.size();
  return record;
}

Class random_class(std::mt19937& random) {
  return Class{pick(random, kDepartments), pick(random, kNumbers), chance(random, 0.25)};
}

Selector random_leaf(std::mt19937& random) {
  const Text value = pick(random, kValues);
  const Text code = pick(random, kCodes);
  switch (std::uniform_int_distribution<int>(0, 8)(random)) {
    case 0:
      return Selector(random_class(random));
    case 1:
      return Selector(Placement{value});
    case 2:
      return Selector(Tag{value});
    case 3:
      return Selector(TagCode{value, code});
    case 4:
      return Selector(Dist{value});
    case 5:
      return Selector(DistCode{value, code});
    case 6: {
      // Often a range of one course, which CLASS names too, with or without
      // its lab.
      const Class from = random_class(random);
      return Selector(Range{from, chance(random, 0.3) ? from : random_class(random)});
    }
    case 7:
      return Selector(RangeDist{random_class(random), random_class(random), value});
    default:
      return Selector(RangeTag{random_class(random), random_class(random), value});
  }
}

// Zero as the lower bound needs may_be_zero, a 0.4 chance and then a draw of 0 out of 0 to 3, so
// about one nested query in ten is a cap. The upper bound lies at most 2 above the lower. Equal
// bounds above zero are written as Single half the time, while 0-0 stays a Many.
Quantity random_quantity(std::mt19937& random, bool may_be_zero) {
  const auto lower = static_cast<std::uint16_t>(
      std::uniform_int_distribution<int>(may_be_zero && chance(random, 0.4) ? 0 : 1, 3)(random));
  const auto upper =
      static_cast<std::uint16_t>(lower + std::uniform_int_distribution<int>(0, 2)(random));
  if (lower == upper && lower > 0 && chance(random, 0.5)) {
    return Quantity{Single{lower}};
  }
  return Quantity{Many{lower, upper}};
}

QORQuery random_query(std::mt19937& random, int depth, QueryType type) {
  QORQuery query;
  query.type = type;
  // At depth 0 the lower bound is at least 1. A requirement's own query is therefore not a cap,
  // and expected_nodes can give it a node without asking.
  query.quantity = random_quantity(random, depth > 0);
  const int selectors = std::uniform_int_distribution<int>(1, 6)(random);
  for (int k = 0; k < selectors; ++k) {
    // Bounds the recursion: a query at depth 3 gets no freshly drawn nested query.
    if (depth < 3 && chance(random, 0.3)) {
      query.selector.emplace_back(random_query(random, depth + 1, QueryType::Select));
    } else if (!query.selector.empty() && chance(random, 0.15)) {
      // The last selector may itself be a nested query, which is then copied whole. The standard
      // allows push_back of an element of the same vector even when it reallocates.
      query.selector.push_back(query.selector.back());  // a leaf said twice
    } else {
      query.selector.push_back(random_leaf(random));
    }
  }
  return query;
}

QORQueryFile random_document(std::mt19937& random) {
  QORQueryFile document;
  const int requirements = std::uniform_int_distribution<int>(1, 5)(random);
  for (int r = 0; r < requirements; ++r) {
    QORRequirement requirement;
    requirement.query =
        random_query(random, 0, chance(random, 0.2) ? QueryType::Limit : QueryType::Select);
    requirement.description = "R" + std::to_string(r);
    document.requirements.push_back(std::move(requirement));
  }
  return document;
}

TEST(AuditGathering, EverySetIsTheItemsMatchingItsLeavesByDefinition) {
  // The seed is fixed, so the round number in a failure message leads back to the same document
  // and record with the same standard library.
  std::mt19937 random(20270104);
  for (int round = 0; round < 1500; ++round) {
    const StudentRecord record = random_record(random);
    const QORQueryFile document = random_document(random);
    const AuditInstance instance = build_instance(document, record);
    // Collects the nodes of all SELECT requirements in document order, as the instance numbers
    // them across requirements. LIMIT requirements add no node and advance the separate counter
    // instead.
    std::vector<ExpectedNode> nodes;
    std::size_t limits = 0;
    for (std::size_t r = 0; r < document.requirements.size(); ++r) {
      const QORQuery& query = document.requirements[r].query;
      if (query.type == QueryType::Limit) {
        std::vector<const Selector*> leaves;
        leaves_at_any_depth(query, leaves);
        ASSERT_LT(limits, instance.limits.size());
        // The increment inside the macro is sound, since gtest evaluates each argument once.
        EXPECT_EQ(instance.limits[limits++].matching, items_by_definition(leaves, record))
            << "round " << round << ", LIMIT of requirement " << r;
      } else {
        expected_nodes(query, record, nodes);
      }
    }
    ASSERT_EQ(instance.nodes.size(), nodes.size()) << "round " << round;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      EXPECT_EQ(instance.nodes[n].candidates, nodes[n].candidates)
          << "round " << round << ", node " << n;
      ASSERT_EQ(instance.nodes[n].caps.size(), nodes[n].caps.size())
          << "round " << round << ", node " << n;
      for (std::size_t c = 0; c < nodes[n].caps.size(); ++c) {
        EXPECT_EQ(instance.nodes[n].caps[c].selector_index, nodes[n].caps[c].selector_index);
        EXPECT_EQ(instance.nodes[n].caps[c].matching, nodes[n].caps[c].matching)
            << "round " << round << ", node " << n << ", cap " << c;
      }
    }
    // EXPECT failures do not leave the function, so this ends the run after the first round that
    // differs.
    if (HasFailure()) {
      return;
    }
  }
}

RecordCourse course_of(const char* department, std::uint16_t number, bool lab) {
  RecordCourse course;
  course.department = department;
  course.number = number;
  course.lab = lab;
  return course;
}

// Quantity 1 makes the query a node and not a cap, so requirement i of a document built from these
// gives node i.
QORRequirement one_of(Selector leaf) {
  QORRequirement requirement;
  requirement.query.quantity = Quantity{Single{1}};
  requirement.query.selector.push_back(std::move(leaf));
  return requirement;
}

// Leaves that search the same ends of the course order, one after the other
// in one instance, each with its own items.
TEST(AuditGathering, SearchesOfTheSameEndsKeepTheirOwnItems) {
  StudentRecord record;
  record.courses = {course_of("MATH", 1000, false), course_of("MATH", 1000, true),
                    course_of("MATH", 1001, false), course_of("MAT", 1000, false)};
  const Class math{"MATH", 1000, false};
  const Class math_lab{"MATH", 1000, true};
  const Class next{"MATH", 1001, false};
  // CLASS of MATH 1000 chooses item 0 alone, while the range from that class to itself also takes
  // the lab, item 1. The first leaf returns after the ranges, where an answer kept from another
  // search of the same ends would show. MAT 1000 has the same number under a department that is a
  // prefix of MATH.
  const struct {
    Selector leaf;
    std::vector<ItemId> items;
  } cases[] = {
      {Selector(math), {0}},
      {Selector(Range{math, math}), {0, 1}},
      {Selector(math_lab), {1}},
      {Selector(Range{math_lab, math_lab}), {0, 1}},
      {Selector(Range{math, next}), {0, 1, 2}},
      {Selector(Range{next, math}), {0, 1, 2}},
      {Selector(math), {0}},
      {Selector(Class{"MAT", 1000, false}), {3}},
  };
  QORQueryFile document;
  for (const auto& one : cases) {
    document.requirements.push_back(one_of(one.leaf));
  }
  const AuditInstance instance = build_instance(document, record);
  ASSERT_EQ(instance.nodes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(instance.nodes[i].candidates, cases[i].items) << "case " << i;
  }
}

// ----------------------------------------------------------- bounded work

StudentRecord courses_of_twenty_departments(std::size_t count) {
  const char* departments[] = {"A&S",  "ACC",  "ANTH", "ART",  "BIO",  "CHEM", "CSCI",
                               "ECON", "ENGL", "HIST", "MATH", "MUS",  "PHIL", "PHYS",
                               "POLS", "PSY",  "SOC",  "SPAN", "STAT", "ZOOL"};
  StudentRecord record;
  for (std::size_t i = 0; i < count; ++i) {
    RecordCourse course;
    // Departments take turns and the number rises after each full turn: item 10 is MATH 1000 and
    // item 30 is MATH 1001. No two courses share both.
    course.department = departments[i % 20];
    course.number = static_cast<std::uint16_t>(1000 + i / 20);
    course.entry = i;
    course.attributes.tags = {"Elective"};
    record.courses.push_back(std::move(course));
  }
  record.course_entries = count;
  return record;
}

// What `$a = [RANGE(A&S 0000, ZOOL 9999)]; $b = [$a, ... ten times]; ...`
// builds: one requirement of 100,000 equal leaves.
QORQueryFile one_range_copied(std::size_t copies) {
  QORRequirement requirement;
  requirement.query.quantity = Quantity{Single{1}};
  requirement.query.selector.assign(
      copies, Selector(Range{Class{"A&S", 0, false}, Class{"ZOOL", 9999, false}}));
  requirement.description = "Any course at all";
  QORQueryFile document;
  document.requirements.push_back(std::move(requirement));
  return document;
}

TEST(AuditGathering, EqualLeavesCostTheirNumberInHeapNotTheirMatches) {
  const std::size_t kLeaves = 100'000;
  const std::size_t kCourses = 10'000;
  const StudentRecord record = courses_of_twenty_departments(kCourses);
  const QORQueryFile document = one_range_copied(kLeaves);
  // Linear in the leaves and the record, by a generous factor: every leaf
  // matching every course would hold 4 GB.
  const std::size_t allowed = 128 * (kLeaves + kCourses);
  // Set after the record and the document exist, so their memory is in live_bytes already and the
  // allowance covers what the build adds.
  heap_ceiling = live_bytes + allowed;
  std::vector<ItemId> candidates;
  try {
    // at() yields an lvalue, so the list is copied while the ceiling still holds and the copy
    // counts too. The instance is freed at the end of the statement.
    candidates = build_instance(document, record).nodes.at(0).candidates;
  } catch (const std::bad_alloc&) {
    // Lifted before FAIL, because the message it builds allocates as well.
    heap_ceiling = SIZE_MAX;
    FAIL() << "building the instance held more than " << allowed << " heap bytes";
  }
  heap_ceiling = SIZE_MAX;
  ASSERT_EQ(candidates.size(), kCourses);
  for (std::size_t i = 0; i < kCourses; ++i) {
    ASSERT_EQ(candidates[i], i);
  }
}

TEST(AuditGathering, EachItemIsReadOncePerListHoweverManyLeavesChooseIt) {
  const std::size_t kCourses = 10'000;
  const StudentRecord record = courses_of_twenty_departments(kCourses);
  const QORQueryFile no_placements;
  ItemMatcher matcher(record, no_placements);
  const Selector everything(Range{Class{"A&S", 0, false}, Class{"ZOOL", 9999, false}});
  const Selector tagged(Tag{"Elective"});
  // The ends are reversed: the range runs from A&S 0 to MATH 0 and holds the ten departments
  // before MATH, 5,000 courses.
  const Selector tagged_in_range(
      RangeTag{Class{"MATH", 0, false}, Class{"A&S", 0, false}, "Elective"});
  const Selector one_course(Class{"MATH", 1000, false});
  for (int copy = 0; copy < 25'000; ++copy) {
    matcher.add_leaf(everything);
    matcher.add_leaf(tagged);
    matcher.add_leaf(tagged_in_range);
    matcher.add_leaf(one_course);
  }
  // The lists overlap heavily, yet 100,000 added leaves yield each course once.
  EXPECT_EQ(matcher.take_gathered().size(), kCourses);
  // A few reads of each course, where every leaf reading its matches would
  // make 10^9.
  EXPECT_LE(matcher.items_read(), 8 * kCourses);
}

TEST(AuditGathering, SmallGatheringsOverALargeRecordCostTheirOwnItems) {
  StudentRecord record = courses_of_twenty_departments(1'000);
  for (std::size_t j = 0; j < 200'000; ++j) {
    record.placements.push_back({"P" + std::to_string(j), j});
  }
  record.placement_entries = record.placements.size();
  const std::size_t kGatherings = 5'000;
  // Gathering g: the g-th placement and course of this requirement.
  QORQueryFile document;
  std::vector<Selector> leaves;
  for (std::size_t g = 0; g < kGatherings; ++g) {
    // The highest name is P199960, from 4,999 * 40, which is within the 200,000 placements. The
    // 1,000 courses give each department the numbers 1000 to 1049, so g % 50 picks an existing
    // MATH course.
    leaves.push_back(Selector(Placement{"P" + std::to_string(g * 40)}));
    leaves.push_back(Selector(Class{"MATH", static_cast<std::uint16_t>(1000 + g % 50), false}));
  }
  document.requirements.emplace_back();
  document.requirements[0].query.selector = leaves;
  ItemMatcher matcher(record, document);
  for (std::size_t g = 0; g < kGatherings; ++g) {
    matcher.add_leaf(leaves[2 * g]);
    matcher.add_leaf(leaves[2 * g + 1]);
    // One matcher serves all the gatherings in turn. The size stays 2 only if taking the items
    // leaves nothing behind for the next round.
    const std::vector<ItemId> items = matcher.take_gathered();
    ASSERT_EQ(items.size(), 2u);
    // The placement was added first but comes second, since placements are numbered after the
    // 1,000 courses.
    ASSERT_EQ(items[1], 1'000 + g * 40);
  }
  // Reading the record's marks for each gathering would be 10^9.
  EXPECT_LE(matcher.items_read(), 4 * kGatherings);
}

}  // namespace
}  // namespace zavuro::audit
