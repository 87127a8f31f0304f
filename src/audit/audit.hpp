#pragma once

// The degree audit: what a checked document means for one student's record.
// The meaning is defined in docs/audit.md; this header is the whole surface
// that the module, the command line and the tests use.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/model.hpp"

namespace zavuro::audit {

// ---------------------------------------------------------------- the record

// Attributes a course carries: its own united with its catalog entry's.
struct CourseAttributes {
  std::vector<std::string> tags;
  std::vector<std::string> dists;
  std::map<std::string, std::vector<std::string>> major_tags;   // major code -> tags
  std::map<std::string, std::vector<std::string>> major_dists;  // major code -> dists
};

// One course of the record: every entry of the same (department, number,
// lab) is one course, attributes united, in progress only if every entry is.
// A repeatable course (`"repeatable": true` in any of its entries or in its
// catalog entry) is not united: each of its entries is a course of its own.
struct RecordCourse {
  std::string department;  // "MATH", "C&I"
  std::uint16_t number = 0;
  bool lab = false;
  std::size_t entry = 0;  // index of its (first) entry in the record's "courses"
  bool in_progress = false;
  bool repeatable = false;
  CourseAttributes attributes;
};

// One placement; repeated names are one placement.
struct RecordPlacement {
  std::string name;
  std::size_t entry = 0;  // index of its first entry in the record's "placements"
};

struct StudentRecord {
  std::vector<RecordCourse> courses;  // in the order of their first entries
  std::vector<RecordPlacement> placements;
  std::size_t course_entries = 0;     // how many entries "courses" had
  std::size_t placement_entries = 0;  // how many entries "placements" had
};

// A record or catalog that cannot be read; `message` names the entry, e.g.
// `record: courses[3].course: "MTH 12" is not a course text (...)`.
struct InputError {
  std::string message;
};

// Reads a record, and the catalog if given, and unites them.
std::expected<StudentRecord, InputError> read_record(
    std::string_view record_json, std::optional<std::string_view> catalog_json = std::nullopt);

// "MATH 1210L" for a course.
std::string course_text(const RecordCourse& course);

// ------------------------------------------------------------- the instance

// Items: the record's courses, then its placements. ItemId i < courses.size()
// is courses[i]; otherwise placements[i - courses.size()].
using ItemId = std::uint32_t;
using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;

// A query nested directly in a node's selector with lower 0 (`SELECT 0-b`):
// no node of its own, but a bound on its parent's own units.
struct CapRule {
  std::size_t selector_index = 0;  // its index in the parent's `selector` sequence
  std::uint16_t cap = 0;           // b
  std::vector<ItemId> matching;    // items matching any leaf at any depth inside it, ascending
};

// A node: a top-level SELECT requirement, or a group — a query nested in a
// node with lower at least 1. Nodes are numbered in document order, each
// node before its groups (pre-order), requirement after requirement.
struct SelectNode {
  std::size_t requirement = 0;     // index of its top-level requirement
  NodeId parent = kNoNode;         // kNoNode for a top-level requirement
  std::size_t selector_index = 0;  // its index in the parent's `selector` sequence
  std::uint16_t lower = 0;
  std::uint16_t upper = 0;
  std::vector<NodeId> children;  // its groups, in selector order
  std::vector<CapRule> caps;     // caps directly in it, in selector order
  // Items matching one of its own leaves (those directly in its selector and
  // those anywhere inside its caps), ascending.
  std::vector<ItemId> candidates;
};

// A top-level LIMIT requirement.
struct LimitRule {
  std::size_t requirement = 0;
  std::uint16_t cap = 0;
  std::vector<ItemId> matching;  // items matching any leaf at any depth of its selector, ascending
};

struct AuditOptions {
  bool share = false;                     // an item may serve several top-level requirements
  std::uint64_t step_budget = 1'000'000;  // search steps before the audit stops unproved
};

struct AuditInstance {
  std::size_t item_count = 0;
  std::size_t course_count = 0;  // items below this are courses
  std::vector<SelectNode> nodes;
  std::vector<NodeId> requirement_root;  // per requirement: its root node, or kNoNode for a LIMIT
  std::vector<std::size_t> requirement_limit;  // per requirement: index into `limits`, or SIZE_MAX
  std::vector<LimitRule> limits;
  std::vector<std::uint16_t> requirement_priority;  // per requirement
  std::vector<bool> item_in_progress;               // per item
};

// Builds the instance: every node's, cap's and LIMIT's items, gathered from its
// leaves merged before any item is read.
AuditInstance build_instance(const QORQueryFile& document, const StudentRecord& record);

// ----------------------------------------------------------------- the result

// The value of an evaluation, compared lexicographically, larger better.
struct AuditValue {
  // Per distinct priority of the top-level SELECTs, descending: how many of
  // those with that priority are satisfied.
  std::vector<std::pair<std::uint16_t, std::size_t>> satisfied_by_priority;
  std::size_t progress = 0;        // over top-level SELECTs: min(count, lower)
  std::size_t group_progress = 0;  // over the groups of unsatisfied trees: min(count, lower)
  std::size_t extra = 0;           // over top-level SELECTs: count - min(count, lower)

  auto operator<=>(const AuditValue&) const = default;
  bool operator==(const AuditValue&) const = default;
};

struct Evaluation {
  std::vector<std::vector<ItemId>> own_units;  // per node, ascending
  std::vector<std::size_t> count;              // per node: own units + satisfied groups in it
  std::vector<bool> satisfied;                 // per node: count >= lower
  std::vector<std::size_t> limit_used;         // per LIMIT: distinct own units anywhere matching it
};

struct AuditResult {
  AuditInstance instance;
  Evaluation evaluation;
  AuditValue value;
  bool satisfied = false;   // every top-level SELECT is
  bool optimal = false;     // proved that no evaluation has a greater value
  std::uint64_t steps = 0;  // search steps spent
  AuditOptions options;
};

// The best evaluation (docs/audit.md: value, tie-break, budget).
AuditResult run_audit(const QORQueryFile& document, const StudentRecord& record,
                      const AuditOptions& options = {});

// Checks an evaluation against every rule (own units among candidates, one
// node per item — per requirement tree when shared —, counts, uppers, caps,
// LIMITs) and computes its value; nullopt when it breaks a rule.
std::optional<AuditValue> evaluate(const AuditInstance& instance, const Evaluation& evaluation,
                                   bool share);

// ----------------------------------------------------------------- the outputs

// The result as JSON (compact, and pretty with two-space indentation), in the
// shape of schema/qor-audit.schema.json.
std::string audit_json(const AuditResult& result, const QORQueryFile& document,
                       const StudentRecord& record);
std::string audit_json_pretty(const AuditResult& result, const QORQueryFile& document,
                              const StudentRecord& record);
// A report a student can read; `colour` adds ANSI colours.
std::string audit_report(const AuditResult& result, const QORQueryFile& document,
                         const StudentRecord& record, bool colour);

// A document from its JSON (QOR.json()'s form), for callers holding only
// that; the error names what is wrong.
std::expected<QORQueryFile, InputError> document_from_json(std::string_view json);

}  // namespace zavuro::audit
