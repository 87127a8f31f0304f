// Parses and builds a generated QOR document of about 10 MB, encodes it as
// JSON, and prints the time each step takes and the throughput. Not a test:
// it checks nothing beyond that the document builds.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "grammar/parser.hpp"
#include "json/document_json.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"

namespace {

constexpr std::size_t kTargetSize = 10 * 1024 * 1024;

const char* const kDepartments[] = {"MATH", "CSCI", "PHYS", "CHEM", "JAPN", "ENGL", "HIST", "C&I"};
const char* const kTags[] = {"W", "QR", "HUM", "SCI", "LAB", "DIV"};

std::string course(std::size_t n) {
  std::string text = kDepartments[n % std::size(kDepartments)];
  text += ' ';
  text += std::to_string(1000 + (n * 37) % 9000);
  if (n % 7 == 0) {
    text += 'L';
  }
  return text;
}

// One block of items in the styles a catalog office writes: a commented
// group, variables holding lists, requirements over lists, function calls,
// nested queries and ranges.
void append_block(std::string& out, std::size_t n) {
  const std::string id = std::to_string(n);
  out += "// ---- requirement group " + id + " ----\n";
  out += "$core" + id + " = [CLASS(" + course(n) + "), CLASS(" + course(n + 1) + "), CLASS(" +
         course(n + 2) + ")];\n";
  out += "$label" + id + " = \"Group " + id + " \"\"core\"\" courses\";\n";
  out += "$count" + id + " = 1-2;\n";
  out += "SELECT 2 FROM $core" + id + " : $label" + id + " : 1;\n";
  out += "SELECT $count" + id + " FROM [TAG(\"" + kTags[n % std::size(kTags)] + "\"), RANGE(" +
         course(n + 3) + ", " + course(n + 4) + "), " + course(n + 5) + "] : \"Electives " + id +
         "\";\n";
  out += "LIMIT 3 FROM [SELECT 1 FROM [DIST(\"SCI\"), TAG_DEPT(\"LAB\", \"";
  out += kTags[n % std::size(kTags)];
  out += "\")], SELECT 1-3 FROM PLACEMENT(\"Level " + id + "\")]\n";
  out += "    : \"Breadth, group " + id + "\" // at most three\n";
  out += "    : 2;\n\n";
}

std::string generate_document() {
  std::string document = "// Generated benchmark document\n";
  document.reserve(kTargetSize + 1024);
  for (std::size_t n = 0; document.size() < kTargetSize; ++n) {
    append_block(document, n);
  }
  return document;
}

// The best of `runs` timings of `step`, in seconds.
template <typename Step>
double best_time(int runs, Step step) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto stop = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(stop - start).count());
  }
  return best;
}

void print_step(const char* name, double seconds, double megabytes) {
  std::printf("%-24s %8.1f ms %8.1f MB/s\n", name, seconds * 1000.0, megabytes / seconds);
}

}  // namespace

int main() {
  constexpr int kRuns = 5;
  const std::string document = generate_document();
  const double megabytes = static_cast<double>(document.size()) / (1024.0 * 1024.0);

  auto tree = zavuro::parse(zavuro::Rule::file, document);
  auto file = zavuro::parse_file(document);
  if (!tree || !file) {
    std::fprintf(stderr, "the generated document did not build:\n%s\n",
                 file ? "" : zavuro::report_text(file.error()).c_str());
    return 1;
  }
  std::printf("document: %.2f MB, %zu nodes, %zu requirements\n", megabytes, tree->records().size(),
              file->requirements.size());

  print_step("grammar only",
             best_time(kRuns, [&] { (void)zavuro::parse(zavuro::Rule::file, document); }),
             megabytes);
  print_step("parse_file (build)", best_time(kRuns, [&] { (void)zavuro::parse_file(document); }),
             megabytes);
  print_step("json compact", best_time(kRuns, [&] { (void)zavuro::encode_json_compact(*file); }),
             megabytes);
  print_step("json pretty", best_time(kRuns, [&] { (void)zavuro::encode_json_pretty(*file); }),
             megabytes);
  return 0;
}
