#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/internal_fault.hpp"
#include "debug_text/debug_text.hpp"
#include "format/format_document.hpp"
#include "grammar/parser.hpp"
#include "json/document_json.hpp"
#include "parser/error.hpp"
#include "parser/extern_texts.hpp"
#include "parser/pipeline.hpp"
#include "small_stack.hpp"
#include "stack/enough_stack.hpp"

// The deepest documents the limits allow must go through every recursive step
// (grammar, builders, JSON, debug text, error report, destruction) on a thread
// with a 128 KiB stack, the default of musl-based systems.
namespace zavuro {
namespace {

constexpr std::size_t kSmallStack = small_stack_bytes(128 * 1024);

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) {
    text += piece;
  }
  return text;
}

// Queries nested directly in the text, each one the whole selector of the
// query around it.
std::string deepest_chained_document(std::size_t depth = kMaxNestingDepth) {
  return repeated("SELECT 1 FROM ", depth) + "TAG(\"x\") : \"deep\";";
}

// Queries nested directly in the text, each but the outermost in a
// one-element list: a list and its query are two levels.
std::string deepest_written_document() {
  const std::size_t listed_queries = (kMaxNestingDepth - 1) / 2;
  return "$t = TAG(\"x\");\nSELECT 1 FROM " + repeated("[SELECT 1 FROM ", listed_queries) + "$t" +
         repeated("]", listed_queries) + " : \"deep\";";
}

// Queries nested through variables, one level per assignment.
std::string deepest_variable_document() {
  std::string text = "$s0 = TAG(\"x\");\n";
  for (std::size_t level = 1; level < kMaxNestingDepth; ++level) {
    text += "$s" + std::to_string(level) + " = [SELECT 1 FROM $s" + std::to_string(level - 1) +
            ", CLASS(MATH 1200)];\n";
  }
  text += "SELECT 1 FROM $s" + std::to_string(kMaxNestingDepth - 1) + " : \"deep\";";
  return text;
}

// One level deeper than the variables allow: the last use nests too far.
std::string variable_document_past_the_limit() {
  return deepest_variable_document() + "\n$s" + std::to_string(kMaxNestingDepth) +
         " = [SELECT 1 FROM $s" + std::to_string(kMaxNestingDepth - 1) + "];\nSELECT 1 FROM $s" +
         std::to_string(kMaxNestingDepth) + " : \"deeper\";";
}

// An extern value text nesting `depth` levels: a list of chained queries.
std::string extern_value_text(std::size_t depth) {
  std::string text = "[";
  text += repeated("SELECT 1 FROM ", depth - 1);
  return text + "TAG(\"x\")]";
}

struct Job {
  const std::string* document;
  bool built = false;
  std::size_t output_bytes = 0;
};

// Builds the document and renders every output of the result, or the report
// of the error; the result is destroyed on the same thread.

void* run_whole_job(void* argument) {
  auto* job = static_cast<Job*>(argument);
  {
    auto file = parse_file(*job->document);
    job->built = file.has_value();
    if (file) {
      auto compact = encode_json_compact(*file);
      auto pretty = encode_json_pretty(*file);
      std::string debug = vazazade::debug_text(ParseResult{std::move(*file)});
      job->output_bytes = compact.value_or("").size() + pretty.value_or("").size() + debug.size();
    } else {
      job->output_bytes = report_text(file.error()).size();
    }
  }
  return nullptr;
}

Job run_on_small_stack(const std::string& document) {
  Job job{&document};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kSmallStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, run_whole_job, &job);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(created, 0);
  if (created == 0) {
    pthread_join(thread, nullptr);
  }
  return job;
}

TEST(DeepDocumentStack, ChainedNestingAtTheLimitFitsSmallStack) {
  const Job job = run_on_small_stack(deepest_chained_document());
  EXPECT_TRUE(job.built);
  EXPECT_GT(job.output_bytes, 0u);
}

TEST(DeepDocumentStack, ErrorsBeyondTheLimitAreReportedOnSmallStack) {
  // One level too deep stops the grammar; a failure deep inside the
  // builders unwinds every level.
  const std::string too_deep = deepest_chained_document(kMaxNestingDepth + 1);
  const std::string failing_inside =
      repeated("SELECT 1 FROM ", kMaxNestingDepth) + "TAG(\"x\", \"y\", \"z\") : \"deep\";";
  for (const std::string* document : {&too_deep, &failing_inside}) {
    const Job job = run_on_small_stack(*document);
    EXPECT_FALSE(job.built);
    EXPECT_GT(job.output_bytes, 0u);
  }
}

TEST(DeepDocumentStack, WrittenNestingAtTheLimitFitsSmallStack) {
  const Job job = run_on_small_stack(deepest_written_document());
  EXPECT_TRUE(job.built);
  EXPECT_GT(job.output_bytes, 0u);
}

TEST(DeepDocumentStack, VariableNestingAtTheLimitFitsSmallStack) {
  const Job job = run_on_small_stack(deepest_variable_document());
  EXPECT_TRUE(job.built);
  EXPECT_GT(job.output_bytes, 0u);
}

// A document and an extern value text that go through every public operation
// of the core.
struct DeepInput {
  std::string document;
  std::string extern_value;
};

std::vector<DeepInput> deep_inputs() {
  const std::string too_deep_value = extern_value_text(kMaxNestingDepth + 1);
  return {
      {deepest_chained_document(), extern_value_text(kMaxNestingDepth)},
      {deepest_written_document(), too_deep_value},
      {deepest_variable_document(), extern_value_text(kMaxNestingDepth)},
      {deepest_chained_document(kMaxNestingDepth + 1), too_deep_value},
      {variable_document_past_the_limit(), too_deep_value},
      {repeated("SELECT 1 FROM ", kMaxNestingDepth) + "TAG(\"x\", \"y\") : \"deep\";",
       extern_value_text(kMaxNestingDepth)},
  };
}

std::string document_outputs(std::expected<QORQueryFile, QORError> file) {
  if (!file) {
    return report_text(file.error());
  }
  return encode_json_compact(*file).value_or("no JSON") + "\n" +
         encode_json_pretty(*file).value_or("no JSON") + "\n" +
         vazazade::debug_text(ParseResult{std::move(*file)});
}

// Everything the core makes of the input, each result destroyed on the
// calling thread.
std::string all_outputs(const DeepInput& input) {
  std::string outputs = document_outputs(parse_file(input.document)) + "\n";
  auto formatted = format_document(input.document);
  outputs += (formatted ? *formatted : report_text(formatted.error())) + "\n";
  auto value = parse_var_value(input.extern_value);
  outputs += (value ? vazazade::debug_text(*value) : report_text(value.error())) + "\n";
  const ExternTexts texts{{"$e", input.extern_value}};
  auto externals = parse_extern_texts(texts);
  if (!externals) {
    return outputs + report_text(externals.error());
  }
  return outputs + document_outputs(
                       parse_file_with_externals("extern $e;\nSELECT 1 FROM $e : \"e\";",
                                                 std::move(*externals), extern_text_bytes(texts)));
}

struct OutputsJob {
  const std::vector<DeepInput>* inputs;
  std::vector<std::string> outputs;
};

void* make_all_outputs(void* argument) {
  auto* job = static_cast<OutputsJob*>(argument);
  for (const DeepInput& input : *job->inputs) {
    job->outputs.push_back(all_outputs(input));
  }
  return nullptr;
}

// Runs `job` on a thread whose stack is exactly `bytes` above a guard page. A
// stack the C library picks could be a larger one left by an earlier thread.
void run_on_exact_stack(std::size_t bytes, void* (*job)(void*), void* argument) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, page + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  ASSERT_EQ(mprotect(mapped, page, PROT_NONE), 0);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  ASSERT_EQ(pthread_attr_setstack(&attributes, static_cast<char*>(mapped) + page, bytes), 0);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, job, argument);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  pthread_join(thread, nullptr);
  munmap(mapped, page + bytes);
}

class SmallThreadStack : public testing::TestWithParam<std::size_t> {};

// Whatever the caller's stack, the deepest inputs allowed give what they
// give on the main thread, and those one level deeper the same nesting error.
TEST_P(SmallThreadStack, EveryOutputMatchesTheMainThread) {
  const std::vector<DeepInput> inputs = deep_inputs();
  OutputsJob on_main_thread{&inputs, {}};
  make_all_outputs(&on_main_thread);
  ASSERT_NE(on_main_thread.outputs[3].find("nesting limit exceeded"), std::string::npos);
  ASSERT_NE(on_main_thread.outputs[4].find("nesting limit exceeded"), std::string::npos);

  OutputsJob on_small_stack{&inputs, {}};
  run_on_exact_stack(small_stack_bytes(GetParam()), make_all_outputs, &on_small_stack);
  ASSERT_EQ(on_small_stack.outputs.size(), inputs.size());
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    EXPECT_EQ(on_small_stack.outputs[index], on_main_thread.outputs[index]) << "input " << index;
  }
}

struct FaultJob {
  std::string message;
  bool ran_elsewhere = false;
};

void* throw_on_short_stack(void* argument) {
  auto* job = static_cast<FaultJob*>(argument);
  const pthread_t caller = pthread_self();
  try {
    with_enough_stack([&]() -> int {
      job->ran_elsewhere = pthread_equal(pthread_self(), caller) == 0;
      throw InternalFault("broken invariant");
    });
  } catch (const InternalFault& fault) {
    job->message = fault.what();
  }
  return nullptr;
}

// A fault raised on the thread an operation was moved to reaches its caller.
TEST(ShortStackOperation, FaultReachesTheCaller) {
  FaultJob job;
  run_on_exact_stack(small_stack_bytes(32 * 1024), throw_on_short_stack, &job);
  EXPECT_TRUE(job.ran_elsewhere);
  EXPECT_EQ(job.message, "broken invariant");
}

INSTANTIATE_TEST_SUITE_P(KiB, SmallThreadStack, testing::Values(32 * 1024, 64 * 1024),
                         [](const testing::TestParamInfo<std::size_t>& stack) {
                           return std::to_string(stack.param / 1024);
                         });

}  // namespace
}  // namespace zavuro
