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
//   memory    build, then print the peak and the kept heap bytes of the build
//   format    format the document (no build), then print the seconds it took
//   format_memory  format the document, then print its size and the peak heap
//             bytes formatting held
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

namespace {

// Heap bytes in use and the most in use since the last reset, counted by the
// replaced operator new and delete below.
std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

void* counted_allocation(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *static_cast<std::size_t*>(block) = size;
  live_bytes += size;
  peak_bytes = std::max(peak_bytes, live_bytes);
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void counted_release(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  live_bytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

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
void operator delete(void* pointer, std::size_t) noexcept {
  counted_release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  counted_release(pointer);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: core_bench read|grammar|build|json|memory|format|format_memory DOCUMENT "
                 "[EXTERNALS]\n");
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
  if (step == "json") {
    const auto file = build(document, std::move(externals));
    return zavuro::encode_json_compact(*file) ? 0 : 1;
  }
  if (step == "memory") {
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    const auto file = build(document, std::move(externals));
    std::printf("%zu %zu %zu\n", document.size(), peak_bytes - before, live_bytes - before);
    return 0;
  }
  if (step == "format") {
    const auto start = std::chrono::steady_clock::now();
    const auto formatted = zavuro::format_document(document);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", seconds.count());
    return formatted ? 0 : 1;
  }
  if (step == "format_memory") {
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    const bool formatted = zavuro::format_document(document).has_value();
    std::printf("%zu %zu\n", document.size(), peak_bytes - before);
    return formatted ? 0 : 1;
  }
  std::fprintf(stderr, "unknown step %s\n", argv[1]);
  return 2;
}
