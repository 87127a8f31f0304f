// Parses a generated QOR document of about 10 MB and prints the time taken
// and the throughput. Not a test: it checks nothing beyond that the document
// parses.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "grammar/parser.hpp"

namespace {

constexpr std::size_t kTargetSize = 10 * 1024 * 1024;

const char* const kDepartments[] = {"MATH", "CSCI", "PHYS", "CHEM", "BIOL", "ENGL", "HIST", "M&E"};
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
  out += "LIMIT 3 FROM [SELECT 1 FROM [DIST(\"SCI\"), TAG_DEPT(\"LAB\", " + course(n + 6) +
         ")], SELECT 1-3 FROM PLACEMENT(" + course(n + 7) + ")]\n";
  out += "    : \"Breadth, group " + id + "\" // at most three\n";
  out += "    : 2;\n\n";
}

std::string generate_document() {
  std::string document = "// Generated benchmark document\nextern $electives;\nextern $minimum;\n";
  document.reserve(kTargetSize + 1024);
  for (std::size_t n = 0; document.size() < kTargetSize; ++n) {
    append_block(document, n);
  }
  return document;
}

}  // namespace

int main() {
  const std::string document = generate_document();
  constexpr int kRuns = 5;
  double best_seconds = 1e9;
  std::size_t nodes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    auto tree = zavuro::parse(zavuro::Rule::file, document);
    const auto stop = std::chrono::steady_clock::now();
    if (!tree) {
      std::fprintf(stderr, "the generated document did not parse\n");
      return 1;
    }
    nodes = tree->records().size();
    best_seconds = std::min(best_seconds, std::chrono::duration<double>(stop - start).count());
  }
  const double megabytes = static_cast<double>(document.size()) / (1024.0 * 1024.0);
  std::printf("document: %.2f MB, %zu nodes\n", megabytes, nodes);
  std::printf("parse (best of %d): %.1f ms, %.1f MB/s\n", kRuns, best_seconds * 1000.0,
              megabytes / best_seconds);
  return 0;
}
