// Prints the time the audit's outputs take (the explanation, the JSON and
// the report) on large instances whose evaluation is given, not searched:
// the solver's time is not in these figures. Not a test: nothing here fails
// on a time.
//
//   audit_outputs_bench [REQUIREMENTS [PLACEMENTS]]
//
// Shapes (REQUIREMENTS defaults to 10,000, PLACEMENTS to 1,000,000):
//   one-course   REQUIREMENTS requirements of one course each, half of them
//                met, against a record of PLACEMENTS placements that match
//                nothing and the courses of the met half
//   alternatives REQUIREMENTS requirements "one of two sequences or a
//                placement", a third met, a third one course short, a third
//                with nothing, against the same placements

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "parser/pipeline.hpp"

namespace {

namespace audit = zavuro::audit;

struct Shape {
  const char* name;
  std::string document;
  std::string record;
  // Per requirement, per node (pre-order): the record's course entries taken.
  std::vector<std::vector<std::vector<std::size_t>>> taken;
};

// The k-th course (k < 4) of requirement r: departments the document may
// name, numbers apart, up to 10,000 requirements.
std::string course(std::size_t r, std::size_t k) {
  static const char* const kDepartments[] = {"MATH", "PHIL", "HIST", "CHEM", "SPAN"};
  const std::string digits = std::to_string(r / 5 * 4 + k);
  return std::string(kDepartments[r % 5]) + " " + std::string(4 - digits.size(), '0') + digits;
}

std::string record_text(const std::vector<std::string>& courses, std::size_t placements) {
  std::string text = "{\"courses\": [";
  for (std::size_t i = 0; i < courses.size(); ++i) {
    text += i == 0 ? "" : ", ";
    text += "{\"course\": \"" + courses[i] + "\"}";
  }
  text += "], \"placements\": [";
  for (std::size_t i = 0; i < placements; ++i) {
    text += i == 0 ? "\"P" : ", \"P";
    text += std::to_string(i) + "\"";
  }
  return text + "]}";
}

Shape one_course(std::size_t requirements, std::size_t placements) {
  Shape shape{"one-course", {}, {}, {}};
  std::vector<std::string> courses;
  for (std::size_t r = 0; r < requirements; ++r) {
    shape.document += "SELECT 1 FROM CLASS(" + course(r, 0) + ") : \"R\";\n";
    shape.taken.push_back({{}});
    if (r % 2 == 0) {
      shape.taken.back()[0].push_back(courses.size());
      courses.push_back(course(r, 0));
    }
  }
  shape.record = record_text(courses, placements);
  return shape;
}

Shape alternatives(std::size_t requirements, std::size_t placements) {
  Shape shape{"alternatives", {}, {}, {}};
  std::vector<std::string> courses;
  for (std::size_t r = 0; r < requirements; ++r) {
    shape.document += "SELECT 1 FROM [SELECT 2 FROM [" + course(r, 0) + ", " + course(r, 1) +
                      "], SELECT 2 FROM [" + course(r, 2) + ", " + course(r, 3) +
                      "], PLACEMENT(\"Q" + std::to_string(r) + "\")] : \"Sequence\";\n";
    shape.taken.push_back({{}, {}, {}});
    if (r % 3 != 2) {
      shape.taken.back()[1].push_back(courses.size());
      courses.push_back(course(r, 0));
    }
    if (r % 3 == 0) {
      shape.taken.back()[1].push_back(courses.size());
      courses.push_back(course(r, 1));
    }
  }
  shape.record = record_text(courses, placements);
  return shape;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const Shape& shape) {
  const zavuro::QORQueryFile document = zavuro::parse_file(shape.document).value();
  const audit::StudentRecord record = audit::read_record(shape.record).value();
  audit::AuditResult result;
  result.instance = audit::build_instance(document, record);
  const audit::AuditInstance& instance = result.instance;
  audit::Evaluation& evaluation = result.evaluation;
  evaluation.own_units.resize(instance.nodes.size());
  for (std::size_t r = 0; r < shape.taken.size(); ++r) {
    const audit::NodeId root = instance.requirement_root[r];
    for (std::size_t k = 0; k < shape.taken[r].size(); ++k) {
      for (std::size_t entry : shape.taken[r][k]) {
        evaluation.own_units[root + k].push_back(static_cast<audit::ItemId>(entry));
      }
    }
  }
  evaluation.count.assign(instance.nodes.size(), 0);
  evaluation.satisfied.assign(instance.nodes.size(), false);
  for (std::size_t node = instance.nodes.size(); node-- > 0;) {
    evaluation.count[node] += evaluation.own_units[node].size();
    evaluation.satisfied[node] = evaluation.count[node] >= instance.nodes[node].lower;
    if (instance.nodes[node].parent != audit::kNoNode && evaluation.satisfied[node]) {
      ++evaluation.count[instance.nodes[node].parent];
    }
  }
  const auto value = audit::evaluate(instance, evaluation, false);
  if (!value) {
    std::printf("%-13s the given evaluation breaks a rule\n", shape.name);
    return;
  }
  result.value = *value;
  result.optimal = true;
  auto start = std::chrono::steady_clock::now();
  const std::string json = audit::audit_json(result, document, record);
  const double json_seconds = seconds_since(start);
  start = std::chrono::steady_clock::now();
  const std::string pretty = audit::audit_json_pretty(result, document, record);
  const double pretty_seconds = seconds_since(start);
  start = std::chrono::steady_clock::now();
  const std::string report = audit::audit_report(result, document, record, false);
  const double report_seconds = seconds_since(start);
  std::printf("%-13s %7zu %9zu %9.3f s %9.3f s %9.3f s %11zu %11zu\n", shape.name,
              document.requirements.size(), instance.item_count, json_seconds, pretty_seconds,
              report_seconds, json.size(), report.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t requirements = argc > 1 ? std::stoul(argv[1]) : 10'000;
  const std::size_t placements = argc > 2 ? std::stoul(argv[2]) : 1'000'000;
  std::printf("%-13s %7s %9s %11s %11s %11s %11s %11s\n", "shape", "reqs", "items", "json",
              "pretty", "report", "json bytes", "report bytes");
  run(one_course(requirements, placements));
  run(alternatives(requirements, placements));
  return 0;
}
