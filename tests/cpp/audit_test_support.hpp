/*
 * Turns short literals in a test into the inputs an audit takes, and derives what follows from a
 * given assignment of units. Records and documents are made first and go into an audit instance,
 * which the last two helpers then read. Those helpers rely on how the instance numbers its nodes:
 * a requirement's nodes sit side by side, and a group comes after its parent.
 */
#pragma once

// Records built by hand, documents parsed from text, and the decision order
// the audit's tie-break reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "base/stable_sort.hpp"
#include "parser/pipeline.hpp"

namespace zavuro::audit {

// Values read in failure messages.
inline void PrintTo(const AuditValue& value, std::ostream* out) {
  *out << "{tiers";
  for (const auto& [priority, satisfied] : value.satisfied_by_priority) {
    *out << " " << priority << ":" << satisfied;
  }
  *out << ", progress " << value.progress << ", group progress " << value.group_progress
       << ", extra " << value.extra << "}";
}

}  // namespace zavuro::audit

namespace zavuro::testing {

// Everything after the text has a default, so {"MATH 1010"} is a complete row.
struct CourseEntry {
  std::string text;  // "MATH 1210L"
  std::vector<std::string> tags = {};
  std::vector<std::string> dists = {};
  std::map<std::string, std::vector<std::string>> major_tags = {};
  std::map<std::string, std::vector<std::string>> major_dists = {};
  bool in_progress = false;
  bool repeatable = false;
};

inline audit::StudentRecord make_record(const std::vector<CourseEntry>& courses,
                                        const std::vector<std::string>& placements = {}) {
  audit::StudentRecord record;
  for (const CourseEntry& entry : courses) {
    const std::size_t blank = entry.text.find(' ');
    audit::RecordCourse course;
    course.department = entry.text.substr(0, blank);
    // Takes at most four characters, which keeps the lab suffix out: "MATH 1210L" gives 1210. Text
    // with no digits there makes stoi throw.
    course.number = static_cast<std::uint16_t>(std::stoi(entry.text.substr(blank + 1, 4)));
    course.lab = entry.text.back() == 'L';
    // Read before the push, so it is the course's own position, counted from 0.
    course.entry = record.courses.size();
    course.in_progress = entry.in_progress;
    course.repeatable = entry.repeatable;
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
    // gtest's ASSERT macros need a void function; an exception still fails the test and shows the
    // text.
    throw std::runtime_error("test document does not parse: " + std::string(text));
  }
  return std::move(*parsed);
}

// Nodes in decision order: top-level SELECTs by priority descending, then
// document order, each followed by its groups in pre-order.
inline std::vector<audit::NodeId> decision_order(const audit::AuditInstance& instance) {
  std::vector<std::size_t> requirements;
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    // A LIMIT has no root node, so it has no place in the order.
    if (instance.requirement_root[r] != audit::kNoNode) {
      requirements.push_back(r);
    }
  }
  // Stability keeps document order among equal priorities: priorities 1, 2, 1 give requirements 1,
  // 0, 2.
  zavuro::stable_sort(requirements.begin(), requirements.end(), [&](std::size_t a, std::size_t b) {
    return instance.requirement_priority[a] > instance.requirement_priority[b];
  });
  std::vector<audit::NodeId> order;
  for (const std::size_t r : requirements) {
    for (audit::NodeId v = instance.requirement_root[r];
         v < instance.nodes.size() && instance.nodes[v].requirement == r; ++v) {
      order.push_back(v);
    }
  }
  return order;
}

// Counts, satisfaction and LIMIT use that follow from the own units: a
// satisfied group is one unit of its parent.
inline void complete_evaluation(const audit::AuditInstance& instance,
                                audit::Evaluation& evaluation) {
  const std::size_t n = instance.nodes.size();
  evaluation.count.assign(n, 0);
  evaluation.satisfied.assign(n, false);
  // Runs backwards so that each group is settled before its parent counts it. With lower 2, one
  // own unit and one satisfied group make a node satisfied; with lower 0 it is satisfied even when
  // empty.
  for (std::size_t v = n; v-- > 0;) {
    evaluation.count[v] += evaluation.own_units[v].size();
    for (const audit::NodeId group : instance.nodes[v].children) {
      evaluation.count[v] += evaluation.satisfied[group] ? 1 : 0;
    }
    evaluation.satisfied[v] = evaluation.count[v] >= instance.nodes[v].lower;
  }
  evaluation.limit_used.clear();
  for (const audit::LimitRule& limit : instance.limits) {
    std::size_t used = 0;
    for (const audit::ItemId item : limit.matching) {
      // An item held by several nodes, as when courses are shared between trees, still uses the
      // LIMIT once.
      bool anywhere = false;
      for (const auto& units : evaluation.own_units) {
        anywhere = anywhere || std::find(units.begin(), units.end(), item) != units.end();
      }
      used += anywhere ? 1 : 0;
    }
    evaluation.limit_used.push_back(used);
  }
}

}  // namespace zavuro::testing
