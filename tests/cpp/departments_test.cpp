/*
 * Tests the department catalog from its raw text up to lookup and suggestion, together with the
 * one-time initialiser. The concurrency tests go through a helper that holds its threads back
 * until the last has started, and they judge the results only after the join. The
 * DepartmentCatalogTest cases read the process-wide list of 125 codes, while the SortedCatalogTest
 * cases build lists of their own to vary line breaks, order and emptiness. The final test joins
 * the two paths by rebuilding the built-in list from shuffled text and comparing the answers.
 */
#include "zorv_departments/departments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/suggestions.hpp"
#include "zorv_departments/catalog.hpp"
#include "zorv_departments/catalog_text.hpp"
#include "zorv_departments/one_time_init.hpp"

namespace zavuro {
namespace {

// Starts `count` threads that each run `body` as close to the same moment as
// possible, and joins them.
template <typename Body>
void run_together(int count, Body body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // The index is captured by value because the loop goes on changing it. The other captures are
    // references to locals, which stay valid because the function joins the threads before it
    // returns.
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      // No thread enters body until all have been counted, so threads created early cannot finish
      // before the late ones exist.
      while (ready.load() < count) {
        std::this_thread::yield();
      }
      body(i);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

constexpr int kThreadCount = 8;

// Kept first in this file: when the whole executable runs, this is the
// process's first use of the catalog.
TEST(DepartmentCatalogTest, ConcurrentFirstUseSeesOneCompleteCatalog) {
  // Each thread writes only its own slot, and the vectors have their full size beforehand, so the
  // slots need no lock.
  std::vector<std::span<const std::string_view>> seen(kThreadCount);
  std::vector<std::vector<std::string_view>> copies(kThreadCount);
  run_together(kThreadCount, [&](int i) {
    seen[i] = ZORV_DEPARTMENTS_LIST();
    // The contents are copied at once, inside the thread: a view of a half-built list would look
    // complete by the time the main thread compares it.
    copies[i].assign(seen[i].begin(), seen[i].end());
  });
  const std::span<const std::string_view> catalog = ZORV_DEPARTMENTS_LIST();
  const std::vector<std::string_view> expected(catalog.begin(), catalog.end());
  ASSERT_EQ(expected.size(), 125u);
  for (int i = 0; i < kThreadCount; ++i) {
    // Equal data pointers show that the threads were given the same storage, not equal lists built
    // separately.
    EXPECT_EQ(seen[i].data(), catalog.data());
    EXPECT_EQ(copies[i], expected);
  }
}

TEST(OneTimeInitTest, RunsOnceAndLateArrivalsWaitForIt) {
  OneTimeInit init;
  std::atomic<int> runs{0};
  std::vector<int> values;
  std::vector<std::size_t> sizes_seen(kThreadCount);
  run_together(kThreadCount, [&](int i) {
    init.run([&] {
      runs.fetch_add(1);
      // The pause keeps the initialisation open while other threads arrive. The vector is filled
      // only afterwards, so a thread let through early would record a size other than 1000.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      values.assign(1000, 7);
    });
    // This read of a plain vector happens outside run, so it relies on run returning only after
    // the initialisation is complete and visible to the calling thread.
    sizes_seen[i] = values.size();
  });
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(init.done());
  for (std::size_t size : sizes_seen) {
    EXPECT_EQ(size, 1000u);
  }
}

TEST(OneTimeInitTest, AThrowingInitialisationCountsAsNotRun) {
  OneTimeInit init;
  EXPECT_THROW(init.run([] { throw std::runtime_error("first attempt fails"); }),
               std::runtime_error);
  EXPECT_FALSE(init.done());
  int runs = 0;
  init.run([&] { ++runs; });
  // The first call after the failure does the work and this one must skip it, which leaves the
  // count at 1.
  init.run([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST(DepartmentCatalogTest, HoldsDistinctWellFormedCodesInByteOrder) {
  const std::span<const std::string_view> catalog = ZORV_DEPARTMENTS_LIST();
  ASSERT_EQ(catalog.size(), 125u);
  for (std::string_view code : catalog) {
    EXPECT_TRUE(code.size() == 3 || code.size() == 4) << code;
    EXPECT_TRUE(std::ranges::all_of(code, [](char c) {
      return (c >= 'A' && c <= 'Z') || c == '&';
    })) << code;
  }
  // Strictly ascending: sorted and without duplicates.
  EXPECT_EQ(std::ranges::adjacent_find(catalog, std::greater_equal<>()), catalog.end());
}

TEST(DepartmentCatalogTest, TextSeparatesItsCodesWithCrLfOnly) {
  std::string_view text = kDepartmentCatalogText;
  std::size_t separators = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    ++separators;
  }
  EXPECT_EQ(separators, 124u);
  // With 124 pairs, 124 carriage returns and 124 line feeds, neither character occurs outside a
  // pair. 125 codes need 124 separators between them.
  EXPECT_EQ(std::ranges::count(text, '\r'), 124);
  EXPECT_EQ(std::ranges::count(text, '\n'), 124);
  // The last code is not followed by a separator.
  EXPECT_NE(text.back(), '\n');
}

TEST(DepartmentCatalogTest, MembershipIsExactAndCaseSensitive) {
  struct Case {
    std::string_view code;
    bool known;
  };
  // The refused inputs are near misses: other case, a shortened code, an added letter or a
  // trailing space. CHE and CHEM are both known, so a code may be the beginning of another.
  constexpr Case kCases[] = {
      {"MATH", true},  {"CSCI", true},  {"C&I", true},  {"A&S", true},
      {"ZOOL", true},  {"ACC", true},   {"CHE", true},  {"CHEM", true},
      {"math", false}, {"Math", false}, {"MAT", false}, {"MATHS", false},
      {"QQQQ", false}, {"CH", false},   {"", false},    {"MATH ", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_known_department(c.code), c.known) << "code \"" << c.code << "\"";
  }
}

TEST(DepartmentCatalogTest, SuggestsTheNearestCode) {
  EXPECT_EQ(suggest_department("MTH"), "MATH");
  EXPECT_EQ(suggest_department("math"), "MATH");
  EXPECT_EQ(suggest_department("CSC"), "CSCI");
  EXPECT_EQ(suggest_department("ECN"), "ECON");
  // Nothing in common with any code: the last code in byte order wins.
  EXPECT_EQ(suggest_department("QQQQ"), ZORV_DEPARTMENTS_LIST().back());
}

TEST(SortedCatalogTest, SplitsLinesAndSortsByBytes) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  // Only a line feed, with or without a carriage return before it, ends a line; a lone carriage
  // return stays in the text. A final break adds no empty line, but an empty line in the middle is
  // kept and sorts first. The ampersand sorts before the letters.
  const Case kCases[] = {
      {"", {}},
      {"B\r\nA", {"A", "B"}},
      {"B\nA\n", {"A", "B"}},
      {"A\r\n", {"A"}},
      {"A\rB\r", {"A\rB\r"}},
      {"A\n\nB", {"", "A", "B"}},
      {"AB\nB\nA\n&A", {"&A", "A", "AB", "B"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(build_sorted_catalog(c.text), c.lines) << testing::PrintToString(std::string(c.text));
  }
}

TEST(SortedCatalogTest, EmptyCatalogKnowsNothing) {
  EXPECT_FALSE(sorted_catalog_contains({}, "MATH"));
  EXPECT_FALSE(sorted_catalog_contains({}, ""));
}

TEST(SortedCatalogTest, LineOrderOfTheTextChangesNothing) {
  std::vector<std::string_view> codes = build_sorted_catalog(kDepartmentCatalogText);
  std::mt19937 random(12345);
  std::ranges::shuffle(codes, random);
  std::string reordered;
  for (std::string_view code : codes) {
    reordered += code;
    reordered += "\r\n";
  }
  reordered.resize(reordered.size() - 2);
  // A shuffle that happened to restore the original order would make the comparisons below prove
  // nothing.
  ASSERT_NE(reordered, kDepartmentCatalogText);

  // The result holds views, not strings, so the reordered text must stay alive and unchanged while
  // the catalog is used.
  const std::vector<std::string_view> catalog = build_sorted_catalog(reordered);
  const std::span<const std::string_view> builtin = ZORV_DEPARTMENTS_LIST();
  EXPECT_TRUE(std::ranges::equal(catalog, builtin));
  // Inputs such as QQQQ resemble no code, so they also check that ties are settled by the sorted
  // order and not by the order of the text.
  for (std::string_view input : {"QQQQ", "MTH", "&&&", "HSTY", "ZZZZ", "BIOL"}) {
    EXPECT_EQ(rank_suggestion(input, catalog), suggest_department(input)) << input;
    EXPECT_EQ(sorted_catalog_contains(catalog, input), is_known_department(input)) << input;
  }
}

}  // namespace
}  // namespace zavuro
