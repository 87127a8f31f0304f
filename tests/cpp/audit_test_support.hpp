#pragma once

// Records built by hand, documents parsed from text, and the brute-force
// reference the audit's solver is judged by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "base/stable_sort.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::testing {

struct CourseEntry {
  std::string text;  // "MATH 1210L"
  std::vector<std::string> tags = {};
  std::vector<std::string> dists = {};
  std::map<std::string, std::vector<std::string>> major_tags = {};
  std::map<std::string, std::vector<std::string>> major_dists = {};
  bool in_progress = false;
};

inline audit::StudentRecord make_record(const std::vector<CourseEntry>& courses,
                                        const std::vector<std::string>& placements = {}) {
  audit::StudentRecord record;
  for (const CourseEntry& entry : courses) {
    const std::size_t blank = entry.text.find(' ');
    audit::RecordCourse course;
    course.department = entry.text.substr(0, blank);
    course.number = static_cast<std::uint16_t>(std::stoi(entry.text.substr(blank + 1, 4)));
    course.lab = entry.text.back() == 'L';
    course.entry = record.courses.size();
    course.in_progress = entry.in_progress;
    course.attributes = {entry.tags, entry.dists, entry.major_tags, entry.major_dists};
    record.courses.push_back(std::move(course));
  }
  for (const std::string& name : placements) {
    record.placements.push_back({name, record.placements.size()});
  }
  record.course_entries = record.courses.size();
  record.placement_entries = record.placements.size();
  return record;
}

inline QORQueryFile parse_document(std::string_view text) {
  auto parsed = parse_file(text);
  if (!parsed) {
    throw std::runtime_error("test document does not parse: " + std::string(text));
  }
  return std::move(*parsed);
}

// Top-level SELECT requirements ordered as the tie-break reads them: priority
// ascending, then document order.
inline std::vector<std::size_t> tie_break_order(const audit::AuditInstance& instance) {
  std::vector<std::size_t> order;
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    if (instance.requirement_root[r] != audit::kNoNode) {
      order.push_back(r);
    }
  }
  zavuro::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return instance.requirement_priority[a] < instance.requirement_priority[b];
  });
  return order;
}

inline std::vector<bool> satisfied_in_tie_break_order(const audit::AuditInstance& instance,
                                                      const audit::Evaluation& evaluation) {
  std::vector<bool> satisfied;
  for (const std::size_t r : tie_break_order(instance)) {
    satisfied.push_back(evaluation.satisfied[instance.requirement_root[r]]);
  }
  return satisfied;
}

// Counts, satisfaction and LIMIT use that follow from the own units.
inline void complete_evaluation(const audit::AuditInstance& instance,
                                audit::Evaluation& evaluation) {
  const std::size_t n = instance.nodes.size();
  evaluation.count.assign(n, 0);
  evaluation.satisfied.assign(n, true);
  for (std::size_t v = n; v-- > 0;) {
    evaluation.count[v] += evaluation.own_units[v].size();
    for (const audit::NodeId child : instance.nodes[v].children) {
      evaluation.count[v] += evaluation.count[child];
      evaluation.satisfied[v] = evaluation.satisfied[v] && evaluation.satisfied[child];
    }
    evaluation.satisfied[v] =
        evaluation.satisfied[v] && evaluation.count[v] >= instance.nodes[v].lower;
  }
  evaluation.limit_used.clear();
  for (const audit::LimitRule& limit : instance.limits) {
    std::size_t used = 0;
    for (const audit::ItemId item : limit.matching) {
      bool anywhere = false;
      for (const auto& units : evaluation.own_units) {
        anywhere = anywhere || std::find(units.begin(), units.end(), item) != units.end();
      }
      used += anywhere ? 1 : 0;
    }
    evaluation.limit_used.push_back(used);
  }
}

struct ReferenceBest {
  audit::AuditValue value;
  std::vector<bool> satisfied;  // in tie_break_order, the greatest among the best
  std::size_t valid = 0;        // evaluations that passed `evaluate`
};

// Every way of giving each item to one of its candidate nodes or to none (per
// requirement tree when shared), judged by `evaluate`. Returns nullopt when
// there are more than `limit` ways.
inline std::optional<ReferenceBest> brute_force_best(const audit::AuditInstance& instance,
                                                     bool share, std::size_t limit = 50'000) {
  // A slot is an item (exclusive) or an (item, tree) pair (shared); each has
  // its candidate nodes.
  std::vector<audit::ItemId> slot_item;
  std::vector<std::vector<audit::NodeId>> slot_nodes;
  for (audit::ItemId item = 0; item < instance.item_count; ++item) {
    std::map<std::size_t, std::vector<audit::NodeId>> by_tree;
    for (audit::NodeId v = 0; v < instance.nodes.size(); ++v) {
      const auto& candidates = instance.nodes[v].candidates;
      if (std::find(candidates.begin(), candidates.end(), item) != candidates.end()) {
        by_tree[share ? instance.nodes[v].requirement : 0].push_back(v);
      }
    }
    for (auto& [tree, nodes] : by_tree) {
      slot_item.push_back(item);
      slot_nodes.push_back(nodes);
    }
  }
  std::size_t ways = 1;
  for (const auto& nodes : slot_nodes) {
    ways *= nodes.size() + 1;
    if (ways > limit) {
      return std::nullopt;
    }
  }
  ReferenceBest best;
  bool found = false;
  std::vector<std::size_t> choice(slot_item.size(), 0);  // 0: none, k: slot_nodes[k - 1]
  while (true) {
    audit::Evaluation evaluation;
    evaluation.own_units.assign(instance.nodes.size(), {});
    for (std::size_t s = 0; s < slot_item.size(); ++s) {
      if (choice[s] > 0) {
        evaluation.own_units[slot_nodes[s][choice[s] - 1]].push_back(slot_item[s]);
      }
    }
    complete_evaluation(instance, evaluation);
    if (const auto value = audit::evaluate(instance, evaluation, share)) {
      ++best.valid;
      const std::vector<bool> satisfied = satisfied_in_tie_break_order(instance, evaluation);
      if (!found || *value > best.value ||
          (*value == best.value &&
           std::lexicographical_compare(best.satisfied.begin(), best.satisfied.end(),
                                        satisfied.begin(), satisfied.end()))) {
        best.value = *value;
        best.satisfied = satisfied;
        found = true;
      }
    }
    std::size_t s = 0;
    while (s < choice.size() && choice[s] == slot_nodes[s].size()) {
      choice[s++] = 0;
    }
    if (s == choice.size()) {
      break;
    }
    ++choice[s];
  }
  return best;
}

}  // namespace zavuro::testing
