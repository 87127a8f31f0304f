/*
 * Checks that nested queries and lists stop at kMaxNestingDepth with a reported position, and that
 * parsing up to that depth fits in a small stack. Helpers build deep inputs, outcome_of reduces
 * each parse to a comparable Outcome, and outcome_on_thread does the same on a thread with a
 * chosen stack size. Every case runs three times: on the calling thread, on a small stack and on
 * half of it. The result must be the same each time.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <string>
#include <variant>

#include "grammar/parser.hpp"
#include "small_stack.hpp"

namespace zavuro {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t index = 0; index < count; ++index) {
    text += piece;
  }
  return text;
}

// `count` queries each nested as the selector of the one before.
std::string nested_queries(std::size_t count) {
  // The chain is closed by a single variable and a single description, however many queries come
  // before them.
  return repeated("SELECT 1 FROM ", count) + "$a : \"x\";";
}

// `count` queries each nested in a one-element list: two levels per query.
std::string nested_lists(std::size_t count) {
  return repeated("SELECT 1 FROM [", count) + "$a" + repeated("]", count) + " : \"x\";";
}

// What a parse came to, in a form that can be compared across threads.
struct Outcome {
  // The order must match kNames in PrintTo, which is indexed by this value. The default is failed,
  // so a job whose thread never ran does not pass for a match.
  enum Kind { matched, failed, too_deep } kind = failed;
  std::size_t position = 0;
  // Compares the position as well as the kind, so stopping at the wrong depth fails a test.
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  constexpr const char* kNames[] = {"matched", "failed", "too_deep"};
  *os << kNames[outcome.kind] << " at " << outcome.position;
}

Outcome outcome_of(Rule entry, const std::string& input) {
  auto result = parse(entry, input);
  if (result) {
    return Outcome{Outcome::matched, 0};
  }
  // get_if gives null when the error holds the other alternative, and then the failure is read
  // below.
  if (const auto* limit = std::get_if<NestingLimitExceeded>(&result.error())) {
    return Outcome{Outcome::too_deep, limit->position};
  }
  return Outcome{Outcome::failed, std::get<ParseFailure>(result.error()).position};
}

// Carries arguments in and the result out through the one pointer a thread function receives. It
// borrows the input, which must outlive the thread.
struct ThreadJob {
  Rule entry;
  const std::string* input;
  Outcome outcome;
};

// Parses on a new thread whose whole stack is `stack_bytes`.
Outcome outcome_on_thread(Rule entry, const std::string& input, std::size_t stack_bytes) {
  ThreadJob job{entry, &input, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* parse_job = static_cast<ThreadJob*>(argument);
        parse_job->outcome = outcome_of(parse_job->entry, *parse_job->input);
        return nullptr;
      },
      &job);
  // Destroying the attributes does not affect a thread already created from them.
  pthread_attr_destroy(&attributes);
  // An EXPECT, since ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(created, 0);
  if (created == 0) {
    // The job lives in this stack frame, so the thread must finish before the function returns;
    // the join also makes its outcome visible here.
    pthread_join(thread, nullptr);
  }
  return job.outcome;
}

struct NestingCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  Rule entry;
  std::string input;
  Outcome outcome;
};

void PrintTo(const NestingCase& c, std::ostream* os) {
  *os << c.name;
}

class GrammarNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(GrammarNesting, OnMainThread) {
  EXPECT_EQ(outcome_of(GetParam().entry, GetParam().input), GetParam().outcome);
}

TEST_P(GrammarNesting, OnThreadWithSmallStack) {
  constexpr std::size_t kSmallStack = small_stack_bytes(512 * 1024);
  EXPECT_EQ(outcome_on_thread(GetParam().entry, GetParam().input, kSmallStack), GetParam().outcome);
}

// The parser must leave at least half of a small stack to the code that walks
// the tree afterwards.
TEST_P(GrammarNesting, FitsInHalfOfSmallStack) {
  constexpr std::size_t kHalfSmallStack = small_stack_bytes(256 * 1024);
  EXPECT_EQ(outcome_on_thread(GetParam().entry, GetParam().input, kHalfSmallStack),
            GetParam().outcome);
}

constexpr std::size_t kLimit = kMaxNestingDepth;
// 14 bytes, and 15 with the bracket below; multiplied by a number of levels or queries, they give
// the expected stop position.
constexpr std::size_t kQuery = std::string_view("SELECT 1 FROM ").size();
constexpr std::size_t kListedQuery = std::string_view("SELECT 1 FROM [").size();

// The stop is reported where the first level too many begins. If kLimit were 100, plain queries
// would stop at 14 * 100 = 1400, and listed ones, at two levels each, at 15 * 50 = 750. Halving
// relies on an even kLimit. Some inputs are never closed, yet report too_deep because the limit is
// reached before their end. Bare brackets fail at the second one: offset 1, or 14 + 1 = 15 inside
// a query.
INSTANTIATE_TEST_SUITE_P(
    Limits, GrammarNesting,
    ::testing::Values(
        NestingCase{"queries_at_limit", Rule::file, nested_queries(kLimit), {Outcome::matched}},
        NestingCase{"queries_past_limit",
                    Rule::file,
                    nested_queries(kLimit + 1),
                    {Outcome::too_deep, kQuery* kLimit}},
        NestingCase{"lists_at_limit", Rule::file, nested_lists(kLimit / 2), {Outcome::matched}},
        NestingCase{"lists_past_limit",
                    Rule::file,
                    nested_lists(kLimit / 2 + 1),
                    {Outcome::too_deep, kListedQuery*(kLimit / 2)}},
        NestingCase{"value_lists_past_limit",
                    Rule::var_value,
                    repeated("[SELECT 1 FROM ", kLimit / 2 + 1) + "$a",
                    {Outcome::too_deep, kListedQuery*(kLimit / 2)}},
        NestingCase{"hundred_thousand_queries",
                    Rule::file,
                    nested_queries(100'000),
                    {Outcome::too_deep, kQuery* kLimit}},
        NestingCase{"hundred_thousand_listed_queries",
                    Rule::file,
                    repeated("SELECT 1 FROM [", 100'000),
                    {Outcome::too_deep, kListedQuery*(kLimit / 2)}},
        // A list cannot hold a list directly, so brackets alone never nest.
        NestingCase{"hundred_thousand_brackets",
                    Rule::var_value,
                    repeated("[", 100'000),
                    {Outcome::failed, 1}},
        NestingCase{"hundred_thousand_brackets_in_query",
                    Rule::file,
                    "SELECT 1 FROM " + repeated("[", 100'000),
                    {Outcome::failed, 15}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace zavuro
