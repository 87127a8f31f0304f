// The result as JSON, in the shape of schema/qor-audit.schema.json (described
// in docs/audit.md). Members are always written, in a fixed order.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/explanation.hpp"
#include "base/internal_fault.hpp"
#include "json/json_writer.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro::audit {

namespace {

// These words are part of the JSON format that readers match on, so changing one changes the
// output's schema. The switch has no default, which lets a compiler warn when an enumerator is
// added without a name; a value outside the enumeration reaches the throw.
std::string_view status_name(RequirementStatus status) {
  switch (status) {
    case RequirementStatus::Satisfied:
      return "satisfied";
    case RequirementStatus::InProgress:
      return "in_progress";
    case RequirementStatus::Partial:
      return "partial";
    case RequirementStatus::Unmet:
      return "unmet";
    case RequirementStatus::Limit:
      return "limit";
  }
  throw InternalFault("a requirement status should be one of the five");
}

std::string_view reason_name(UnusedReason reason) {
  switch (reason) {
    case UnusedReason::MatchesNothing:
      return "matches_nothing";
    case UnusedReason::HeldBack:
      return "held_back";
    case UnusedReason::Full:
      return "full";
    case UnusedReason::Capped:
      return "capped";
    case UnusedReason::NotNeeded:
      return "not_needed";
    case UnusedReason::NotChosen:
      return "not_chosen";
  }
  throw InternalFault("an unused reason should be one of the six");
}

// Writes one result and is then spent, since `write` moves the writer out to finish it. The
// methods emit straight into the object or array that is open at the time, so the order of calls
// is the order of members in the output.
class AuditWriter {
 public:
  AuditWriter(const AuditResult& result, const StudentRecord& record, JsonStyle style)
      : result_(result), record_(record), writer_(style) {}

  std::string write(const QORQueryFile& document) {
    const AuditInstance& instance = result_.instance;
    // The result refers to requirements, courses and placements by number alone, and the code
    // below uses those numbers as indices into `document` and `record_`. Differing sizes would
    // mean reading out of range or naming the wrong entry, so they are refused before anything is
    // written.
    if (instance.requirement_root.size() != document.requirements.size() ||
        instance.course_count != record_.courses.size() ||
        instance.item_count != record_.courses.size() + record_.placements.size()) {
      throw InternalFault("an audit result should be written with its document and record");
    }
    const Explanation explanation = explain(result_);
    // `units` recurses and reads the explanation through this pointer instead of passing it along.
    // It points to a local, so it must not be used once `write` has returned.
    explanation_ = &explanation;
    writer_.begin_object();
    writer_.key("satisfied");
    writer_.bool_value(result_.satisfied);
    writer_.key("optimal");
    writer_.bool_value(result_.optimal);
    writer_.key("requirements");
    writer_.begin_array();
    for (std::size_t index = 0; index < document.requirements.size(); ++index) {
      // One index serves three lists: the document's requirements, their explanations and, inside
      // `requirement`, the instance's roots and limits.
      requirement(document.requirements[index], index, explanation.requirements[index]);
    }
    writer_.end_array();
    value();
    writer_.key("steps");
    writer_.number_value(result_.steps);
    writer_.key("share");
    writer_.bool_value(result_.options.share);
    items();
    writer_.key("unused");
    writer_.begin_array();
    for (const UnusedItem& unused : explanation.unused) {
      writer_.begin_object();
      item_member(unused.item);
      writer_.key("reason");
      writer_.string_value(reason_name(unused.reason));
      writer_.key("requirements");
      indices(unused.requirements);
      writer_.end_object();
    }
    writer_.end_array();
    writer_.end_object();
    auto text = std::move(writer_).finish();
    // `finish` reports unbalanced or misplaced calls as an error. That can only come from a
    // mistake in this class, not from the input, hence an internal fault.
    if (!text) {
      throw InternalFault("the audit JSON writer was misused: " + text.error());
    }
    return std::move(*text);
  }

 private:
  // `"course": i` or `"placement": j`, i and j indices of first entries.
  void item_member(ItemId item) {
    // Items number the courses first and then the placements: with 3 courses, item 2 is the last
    // course and item 4 is `placements[1]`. What is written is the entry's index in the record as
    // the caller gave it, which can be larger than the index here because repeated entries were
    // united.
    if (item < record_.courses.size()) {
      writer_.key("course");
      writer_.number_value(record_.courses[item].entry);
    } else {
      writer_.key("placement");
      writer_.number_value(record_.placements[item - record_.courses.size()].entry);
    }
  }

  void item_object(ItemId item) {
    writer_.begin_object();
    item_member(item);
    writer_.end_object();
  }

  // An empty list is written as an empty array, so the member is there even when it has nothing to
  // say.
  void indices(const std::vector<std::size_t>& list) {
    writer_.begin_array();
    for (std::size_t index : list) {
      writer_.number_value(index);
    }
    writer_.end_array();
  }

  // A node's own units, then its groups whose trees hold an own unit, then
  // its caps if it has any. The depth is bounded by the builders' nesting
  // limit.
  void units(NodeId node) {
    // Adds members to the object the caller has open, be it a requirement or a group, and opens
    // none for the node itself.
    const AuditInstance& instance = result_.instance;
    writer_.key("units");
    writer_.begin_array();
    for (ItemId item : result_.evaluation.own_units[node]) {
      item_object(item);
    }
    for (NodeId child : instance.nodes[node].children) {
      if (!explanation_->holds_unit[child]) {
        continue;
      }
      writer_.begin_object();
      writer_.key("query");
      // A group is named by its position in its parent's selector, not by its `NodeId`, which
      // means nothing outside the instance. The objects nest as the groups do, so the positions
      // from the outside in lead to the query in the document.
      writer_.number_value(instance.nodes[child].selector_index);
      writer_.key("count");
      // The count is not the length of the `units` array: it is the node's own units plus its
      // satisfied groups. Two courses and one satisfied group make 3, while an unsatisfied group
      // that holds a unit is listed but adds nothing.
      writer_.number_value(result_.evaluation.count[child]);
      writer_.key("satisfied");
      writer_.bool_value(result_.evaluation.satisfied[child]);
      writer_.key("lower");
      writer_.number_value(instance.nodes[child].lower);
      writer_.key("upper");
      writer_.number_value(instance.nodes[child].upper);
      units(child);
      writer_.end_object();
    }
    writer_.end_array();
    const std::vector<CapRule>& caps = instance.nodes[node].caps;
    if (caps.empty()) {
      return;
    }
    writer_.key("caps");
    writer_.begin_array();
    for (std::size_t cap = 0; cap < caps.size(); ++cap) {
      writer_.begin_object();
      writer_.key("query");
      writer_.number_value(caps[cap].selector_index);
      writer_.key("cap");
      writer_.number_value(caps[cap].cap);
      writer_.key("held");
      // `cap_held[node]` runs parallel to the node's `caps`, so the same index must be used for
      // both.
      writer_.number_value(explanation_->cap_held[node][cap]);
      writer_.end_object();
    }
    writer_.end_array();
  }

  // Writes one of two shapes: a LIMIT has `used` and `cap`, a SELECT has its count, bounds and
  // what is still open. Both carry `status`, `description`, `priority` and `units`, and a reader
  // can tell them apart by the status.
  void requirement(const QORRequirement& source, std::size_t index,
                   const RequirementExplanation& explained) {
    const AuditInstance& instance = result_.instance;
    writer_.begin_object();
    writer_.key("status");
    writer_.string_value(status_name(explained.status));
    const NodeId root = instance.requirement_root[index];
    // Having no root node is what marks a LIMIT, and only then is `requirement_limit` a real
    // index; for a SELECT it is `SIZE_MAX`.
    if (root == kNoNode) {
      const std::size_t limit = instance.requirement_limit[index];
      writer_.key("used");
      writer_.number_value(result_.evaluation.limit_used[limit]);
      writer_.key("cap");
      writer_.number_value(instance.limits[limit].cap);
      writer_.key("description");
      writer_.string_value(source.description);
      writer_.key("priority");
      writer_.number_value(source.priority);
      writer_.key("units");
      writer_.begin_array();
      // A LIMIT has no units of its own. These are items that serve as units elsewhere and count
      // against its cap.
      for (ItemId item : explained.limited) {
        item_object(item);
      }
      writer_.end_array();
      writer_.end_object();
      // Must return here, because the rest indexes per-node lists with `root`, and `kNoNode` is
      // far out of their range.
      return;
    }
    writer_.key("count");
    writer_.number_value(result_.evaluation.count[root]);
    units(root);
    writer_.key("description");
    writer_.string_value(source.description);
    writer_.key("priority");
    writer_.number_value(source.priority);
    writer_.key("lower");
    writer_.number_value(instance.nodes[root].lower);
    writer_.key("upper");
    writer_.number_value(instance.nodes[root].upper);
    writer_.key("needed");
    writer_.number_value(explained.needed);
    writer_.key("unmet_queries");
    writer_.begin_array();
    for (NodeId node : explained.open_groups) {
      const std::size_t count = result_.evaluation.count[node];
      const std::size_t lower = instance.nodes[node].lower;
      writer_.begin_object();
      writer_.key("path");
      // A group may lie several levels deep, where one selector index would not identify it, so it
      // is given as a list of indices.
      indices(node_path(instance, node));
      writer_.key("count");
      writer_.number_value(count);
      writer_.key("lower");
      writer_.number_value(lower);
      writer_.key("needed");
      // Both numbers are unsigned, so the test comes before the subtraction: lower 3 and count 1
      // give 2, but lower 2 and count 3 would wrap round to a huge number instead of giving 0.
      writer_.number_value(count < lower ? lower - count : 0);
      writer_.end_object();
    }
    writer_.end_array();
    writer_.key("missed");
    writer_.begin_array();
    // For each candidate the requirement did not get, the two lists of indices say where it went
    // or what held it back.
    for (const MissedCandidate& missed : explained.missed) {
      writer_.begin_object();
      item_member(missed.item);
      writer_.key("used_by");
      indices(missed.used_by);
      writer_.key("held_back_by");
      indices(missed.held_back);
      writer_.end_object();
    }
    writer_.end_array();
    writer_.end_object();
  }

  void value() {
    writer_.key("value");
    writer_.begin_object();
    writer_.key("satisfied_by_priority");
    writer_.begin_array();
    // An array of pairs rather than an object keyed by priority, so that the descending order
    // survives in JSON. The members after it also stand in the order in which two values are
    // compared, so reading from the top, the first difference decides.
    for (const auto& [priority, satisfied] : result_.value.satisfied_by_priority) {
      writer_.begin_object();
      writer_.key("priority");
      writer_.number_value(priority);
      writer_.key("satisfied");
      writer_.number_value(satisfied);
      writer_.end_object();
    }
    writer_.end_array();
    writer_.key("progress");
    writer_.number_value(result_.value.progress);
    writer_.key("group_progress");
    writer_.number_value(result_.value.group_progress);
    writer_.key("extra");
    writer_.number_value(result_.value.extra);
    writer_.end_object();
  }

  // Lists all courses and placements, used or not, under the same entry numbers that `item_member`
  // writes elsewhere, so a reader can resolve a reference without the record at hand.
  void items() {
    writer_.key("courses");
    writer_.begin_array();
    // An `ItemId` below the number of courses is also the index of its course, so one counter does
    // for both. The placements below are walked directly and need no such offset.
    for (ItemId item = 0; item < record_.courses.size(); ++item) {
      const RecordCourse& course = record_.courses[item];
      writer_.begin_object();
      item_member(item);
      writer_.key("text");
      writer_.string_value(course_text(course));
      writer_.key("in_progress");
      writer_.bool_value(course.in_progress);
      writer_.end_object();
    }
    writer_.end_array();
    writer_.key("placements");
    writer_.begin_array();
    for (const RecordPlacement& placement : record_.placements) {
      writer_.begin_object();
      writer_.key("placement");
      writer_.number_value(placement.entry);
      writer_.key("name");
      writer_.string_value(placement.name);
      writer_.end_object();
    }
    writer_.end_array();
  }

  // Held by reference, so the result and the record must outlive the writer; `write_audit` creates
  // and uses it within a single call.
  const AuditResult& result_;
  const StudentRecord& record_;
  JsonWriter writer_;
  const Explanation* explanation_ = nullptr;  // while `write` runs
};

// `units` calls itself once per level of nested groups, so the whole job, the explanation
// included, runs inside `with_enough_stack`.
std::string write_audit(const AuditResult& result, const QORQueryFile& document,
                        const StudentRecord& record, JsonStyle style) {
  return with_enough_stack([&] { return AuditWriter(result, record, style).write(document); });
}

}  // namespace

std::string audit_json(const AuditResult& result, const QORQueryFile& document,
                       const StudentRecord& record) {
  return write_audit(result, document, record, JsonStyle::Compact);
}

std::string audit_json_pretty(const AuditResult& result, const QORQueryFile& document,
                              const StudentRecord& record) {
  return write_audit(result, document, record, JsonStyle::Pretty);
}

}  // namespace zavuro::audit
