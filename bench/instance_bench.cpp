// Prints what building the audit's instance costs on shapes whose leaves or
// records are large: time and peak heap of reading the record, of
// `build_instance`, and (with --audit) of the whole `run_audit`. Not a test:
// nothing here fails on a time.
//
//   instance_bench [--audit] [SHAPE...]
//
// Shapes:
//   copies      a 321-byte document whose variables copy one
//               RANGE(A&S 0000, ZOOL 9999) into 100,000 leaves of one
//               requirement, against 10,000 courses
//   placements  10,000 requirements of one placement each against a record
//               of 1,000,000 placements

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "parser/error.hpp"
#include "parser/pipeline.hpp"

#include "counted_heap.hpp"

namespace {

namespace audit = zavuro::audit;

// One benchmark case: `document` and `record` are the full input texts handed to the parser and
// the record reader, and `name` labels the printed rows. Nothing is parsed until `run`, so
// building these strings stays out of each measured step.
struct Shape {
  std::string name;
  std::string document;
  std::string record;
};

// Five variables of ten copies each: 10^5 leaves.
Shape copies() {
  std::string document = "$a = [RANGE(A&S 0000, ZOOL 9999)];\n";
  const char* names[] = {"$a", "$b", "$c", "$d", "$e"};
  // The loop starts at 1 because each pass copies the previous name ten times. With `$a` as one
  // leaf, `$b` stands for 10, `$c` for 100, `$d` for 1,000 and `$e` for 10,000.
  for (int level = 1; level < 5; ++level) {
    document += std::string(names[level]) + " = [";
    for (int copy = 0; copy < 10; ++copy) {
      document += std::string(copy > 0 ? ", " : "") + names[level - 1];
    }
    document += "];\n";
  }
  // Ten uses of `$e` bring the single requirement to 100,000 leaves.
  document += "SELECT 1 FROM [";
  for (int copy = 0; copy < 10; ++copy) {
    document += std::string(copy > 0 ? ", " : "") + "$e";
  }
  document += "] : \"Any course at all, said 100,000 times\";\n";
  const char* departments[] = {"A&S",  "ACC",  "ANTH", "ART",  "BIO",  "CHEM", "CSCI",
                               "ECON", "ENGL", "HIST", "MATH", "MUS",  "PHIL", "PHYS",
                               "POLS", "PSY",  "SOC",  "SPAN", "STAT", "ZOOL"};
  std::string record = "{\"courses\":[";
  // The remainder picks the department and the quotient the number, so no course repeats: i = 0
  // gives A&S 1000, i = 19 ZOOL 1000, i = 20 A&S 1001 and i = 9,999 ZOOL 1499. All of them sort
  // between the two ends of the range.
  for (int i = 0; i < 10'000; ++i) {
    record += std::string(i > 0 ? "," : "") + "{\"course\":\"" + departments[i % 20] + " " +
              std::to_string(1000 + i / 20) + "\"}";
  }
  record += "]}";
  return {"copies", document, record};
}

Shape placements() {
  std::string document;
  // Requirement i asks for placement i * 100, the last one for P999900. The record below must hold
  // at least that many placements for each requirement to find its match; only one placement in a
  // hundred is asked for.
  for (int i = 0; i < 10'000; ++i) {
    document += "SELECT 1 FROM PLACEMENT(\"P" + std::to_string(i * 100) + "\") : \"R" +
                std::to_string(i) + "\";\n";
  }
  std::string record = "{\"courses\":[],\"placements\":[";
  for (int i = 0; i < 1'000'000; ++i) {
    record += std::string(i > 0 ? "," : "") + "\"P" + std::to_string(i) + "\"";
  }
  record += "]}";
  return {"placements", document, record};
}

// Counts the selectors that are not nested queries, through a stack of its own instead of
// recursion. The stacked pointers refer into `document`, which must stay unchanged during the
// walk.
std::size_t leaf_count(const zavuro::QORQueryFile& document) {
  std::size_t leaves = 0;
  std::vector<const zavuro::QORQuery*> pending;
  for (const auto& requirement : document.requirements) {
    pending.push_back(&requirement.query);
  }
  while (!pending.empty()) {
    const zavuro::QORQuery* query = pending.back();
    pending.pop_back();
    for (const auto& selector : query->selector) {
      if (const auto* nested = std::get_if<zavuro::QORQuery>(&selector.value)) {
        pending.push_back(nested);
      } else {
        ++leaves;
      }
    }
  }
  return leaves;
}

// Runs `step` once and prints its time and the heap it held at its peak above
// what was in use before it.
template <typename Step>
auto measured(const char* shape, const char* what, Step&& step) {
  const std::size_t before = counted_heap::live_bytes;
  // The peak restarts at the current level, so an earlier, higher peak cannot leak into this step.
  // It also keeps the peak from falling below `before`, which makes the unsigned subtraction
  // further down valid.
  counted_heap::peak_bytes = counted_heap::live_bytes;
  const auto start = std::chrono::steady_clock::now();
  // Holding the result in a local keeps its destruction out of the timing, and its memory counts
  // toward the peak.
  auto result = step();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // A megabyte here is 1,000,000 bytes: 50,000,000 in use before and a peak of 170,000,000 print
  // as 120.0 MB.
  std::printf("%-11s %-15s %10.3f s %12.1f MB\n", shape, what, seconds.count(),
              static_cast<double>(counted_heap::peak_bytes - before) / 1e6);
  // Shows each finished row at once, even when output goes to a pipe and the next step runs long.
  std::fflush(stdout);
  return result;
}

// Takes one shape through parsing, reading the record, building the instance and, if asked, the
// whole audit. Parsing is not measured, and a document or record that fails ends the program with
// status 1.
void run(const Shape& shape, bool whole_audit) {
  auto document = zavuro::parse_file(shape.document);
  if (!document) {
    std::fprintf(stderr, "%s: the document did not build:\n%s\n", shape.name.c_str(),
                 zavuro::report_text(document.error()).c_str());
    std::exit(1);
  }
  std::printf("%-11s document of %zu bytes, %zu requirements, %zu leaves; record of %zu bytes\n",
              shape.name.c_str(), shape.document.size(), document->requirements.size(),
              leaf_count(*document), shape.record.size());
  auto record =
      measured(shape.name.c_str(), "read_record", [&] { return audit::read_record(shape.record); });
  if (!record) {
    std::fprintf(stderr, "%s: %s\n", shape.name.c_str(), record.error().message.c_str());
    std::exit(1);
  }
  // This instance stays alive until the end of the function. Its bytes are therefore part of the
  // starting level of the `run_audit` measurement and do not show in that figure.
  const audit::AuditInstance instance = measured(shape.name.c_str(), "build_instance", [&] {
    return audit::build_instance(*document, *record);
  });
  // Sums over the nodes, so an item that is a candidate at several nodes counts once for each.
  std::size_t candidates = 0;
  for (const audit::SelectNode& node : instance.nodes) {
    candidates += node.candidates.size();
  }
  std::printf("%-11s %zu nodes, %zu candidates in all\n", shape.name.c_str(), instance.nodes.size(),
              candidates);
  if (whole_audit) {
    const audit::AuditResult result = measured(
        shape.name.c_str(), "run_audit", [&] { return audit::run_audit(*document, *record); });
    std::printf("%-11s %llu steps, optimal: %s\n", shape.name.c_str(),
                static_cast<unsigned long long>(result.steps), result.optimal ? "yes" : "no");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool whole_audit = false;
  std::vector<std::string_view> names;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The flag may stand anywhere among the shape names and applies to all of them.
    if (argument == "--audit") {
      whole_audit = true;
    } else {
      names.push_back(argument);
    }
  }
  if (names.empty()) {
    names = {"copies", "placements"};
  }
  std::printf("%-11s %-15s %12s %15s\n", "shape", "step", "time", "peak heap");
  for (const std::string_view name : names) {
    if (name == "copies") {
      // The shape is a temporary, built when its name comes up and freed after `run` returns, so
      // the large texts of two shapes are never held together.
      run(copies(), whole_audit);
    } else if (name == "placements") {
      run(placements(), whole_audit);
    } else {
      // A string_view need not end in a null character, hence the explicit length. Shapes named
      // earlier have already run by this point.
      std::fprintf(stderr, "unknown shape %.*s\n", static_cast<int>(name.size()), name.data());
      return 2;
    }
  }
  return 0;
}
