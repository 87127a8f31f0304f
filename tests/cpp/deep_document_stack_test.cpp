#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <string>

#include "debug_text/debug_text.hpp"
#include "grammar/parser.hpp"
#include "json/document_json.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"
#include "small_stack.hpp"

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

}  // namespace
}  // namespace zavuro
