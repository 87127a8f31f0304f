// Runs one step of the core once on a document, for counting instructions
// under callgrind, or reports the memory the whole build holds.
//
//   core_bench STEP DOCUMENT [EXTERNALS]
//
// STEP is one of:
//   read      only read the files (the baseline to subtract)
//   grammar   the grammar alone (parse of the file rule)
//   build     parse_file_with_externals: grammar and builders
//   json      build, then the compact JSON
//   check     build; when the document fails, its report text as well (exit 3)
//   memory    build, then print the peak and the kept heap bytes of the build
//   format    format the document (no build), then print the seconds it took
//   format-memory  format the document, then print the peak heap bytes of it
// EXTERNALS holds one extern value per line: the variable, a blank, the value.
// Not a test: it checks nothing beyond that the document builds.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "format/format_document.hpp"
#include "grammar/parser.hpp"
#include "json/document_json.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"

#include "counted_heap.hpp"

namespace {

std::string read_file(const char* path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

zavuro::ExternalValues read_externals(const char* path) {
  zavuro::ExternalValues externals;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    auto value = zavuro::parse_var_value(std::string_view(line).substr(blank + 1));
    if (blank == std::string::npos || !value) {
      std::fprintf(stderr, "bad extern value line: %s\n", line.c_str());
      std::exit(2);
    }
    externals.emplace(line.substr(0, blank), std::move(*value));
  }
  return externals;
}

std::expected<zavuro::QORQueryFile, zavuro::QORError> build(const std::string& document,
                                                            zavuro::ExternalValues externals) {
  auto file = zavuro::parse_file_with_externals(document, std::move(externals));
  if (!file) {
    std::fprintf(stderr, "the document did not build:\n%s\n",
                 zavuro::report_text(file.error()).c_str());
    std::exit(1);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: core_bench STEP DOCUMENT [EXTERNALS]\n");
    return 2;
  }
  const std::string_view step = argv[1];
  const std::string document = read_file(argv[2]);
  zavuro::ExternalValues externals;
  if (argc > 3) {
    externals = read_externals(argv[3]);
  }
  if (step == "read") {
    return 0;
  }
  if (step == "grammar") {
    return zavuro::parse(zavuro::Rule::file, document) ? 0 : 1;
  }
  if (step == "build") {
    return build(document, std::move(externals)) ? 0 : 1;
  }
  if (step == "check") {
    const auto file = zavuro::parse_file_with_externals(document, std::move(externals));
    if (file) {
      return 0;
    }
    return zavuro::report_text(file.error()).empty() ? 1 : 3;
  }
  if (step == "json") {
    const auto file = build(document, std::move(externals));
    return zavuro::encode_json_compact(*file) ? 0 : 1;
  }
  if (step == "memory") {
    const std::size_t before = counted_heap::live_bytes;
    counted_heap::peak_bytes = counted_heap::live_bytes;
    const auto file = build(document, std::move(externals));
    std::printf("%zu %zu %zu\n", document.size(), counted_heap::peak_bytes - before,
                counted_heap::live_bytes - before);
    return 0;
  }
  if (step == "format") {
    const auto start = std::chrono::steady_clock::now();
    const auto formatted = zavuro::format_document(document);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", seconds.count());
    return formatted ? 0 : 1;
  }
  if (step == "format-memory") {
    const std::size_t before = counted_heap::live_bytes;
    counted_heap::peak_bytes = counted_heap::live_bytes;
    const auto formatted = zavuro::format_document(document);
    std::printf("%zu %zu\n", document.size(), counted_heap::peak_bytes - before);
    return formatted ? 0 : 1;
  }
  std::fprintf(stderr, "unknown step %s\n", argv[1]);
  return 2;
}
