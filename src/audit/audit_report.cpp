// The report a student reads: a line per requirement with its mark, what
// counts, and under it what is still needed (the closest of its groups, and
// what that lacks) and why candidates did not count.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "audit/audit.hpp"
#include "audit/course_text.hpp"
#include "audit/explanation.hpp"
#include "audit/query_name.hpp"
#include "audit/terminal_safe_text.hpp"
#include "stack/enough_stack.hpp"

namespace zavuro::audit {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kReset = "\x1b[0m";

// Appends the whole report to out_ from top to bottom. It keeps only references to its inputs, so
// they must outlive it, and one object serves a single call of write, which hands out_ away.
class ReportWriter {
 public:
  ReportWriter(const AuditResult& result, const QORQueryFile& document, const StudentRecord& record,
               bool colour)
      : result_(result), document_(document), record_(record), colour_(colour) {}

  // Relies on the explanation having one entry per requirement of the document, at the same index.
  // LIMITs get their line here but stay out of the totals, which count SELECTs only.
  std::string write() {
    const Explanation explanation = explain(result_);
    explanation_ = &explanation;
    std::size_t selects = 0;
    std::size_t met = 0;
    std::size_t in_progress = 0;
    for (std::size_t index = 0; index < document_.requirements.size(); ++index) {
      const RequirementExplanation& explained = explanation.requirements[index];
      if (explained.status == RequirementStatus::Limit) {
        limit_line(index, explained);
        continue;
      }
      ++selects;
      // A requirement in progress counts as met and is also tallied separately: two satisfied and
      // one in progress out of four end the report with "3 of 4 requirements met (1 in progress)."
      met += explained.status == RequirementStatus::Satisfied ||
             explained.status == RequirementStatus::InProgress;
      in_progress += explained.status == RequirementStatus::InProgress;
      select_lines(index, explained);
    }
    unused_lines(explanation.unused);
    if (!out_.empty()) {
      out_ += '\n';
    }
    if (selects == 0) {
      out_ += "No requirement to meet.\n";
    } else {
      const std::string_view noun = selects == 1 ? " requirement met" : " requirements met";
      // The "All" form needs more than one SELECT, so a single satisfied one reads "1 of 1
      // requirement met."
      out_ += result_.satisfied && selects > 1
                  ? "All " + std::to_string(selects)
                  : std::to_string(met) + " of " + std::to_string(selects);
      out_ += noun;
      out_ += in_progress > 0 ? " (" + std::to_string(in_progress) + " in progress).\n" : ".\n";
    }
    if (!result_.optimal) {
      out_ += "Not proved to be the best: the search stopped after " +
              std::to_string(result_.steps) + " steps.\n";
    }
    // out_ is a member, so a plain return would copy it; the move leaves it unfit for a second
    // report.
    return std::move(out_);
  }

 private:
  void mark(std::string_view symbol, std::string_view colour) {
    if (colour_) {
      out_ += colour;
    }
    out_ += symbol;
    if (colour_) {
      out_ += kReset;
    }
    out_ += ' ';
  }

  // Falls back to the position counted from one, so index 0 without a description becomes
  // "requirement 1". Descriptions come from the document and pass through terminal_safe_text
  // before they are printed.
  std::string name(std::size_t requirement) const {
    const std::string_view description = document_.requirements[requirement].description;
    return description.empty() ? "requirement " + std::to_string(requirement + 1)
                               : terminal_safe_text(description);
  }

  // Only real descriptions get quotation marks; the numbered fallback is left bare so that it does
  // not look like a title.
  std::string quoted_name(std::size_t requirement) const {
    const std::string_view description = document_.requirements[requirement].description;
    if (description.empty()) {
      return name(requirement);
    }
    std::string quoted = "\"";
    quoted += terminal_safe_text(description);
    quoted += '"';
    return quoted;
  }

  std::string names(const std::vector<std::size_t>& requirements) const {
    std::string text;
    for (std::size_t requirement : requirements) {
      text += text.empty() ? "" : ", ";
      text += quoted_name(requirement);
    }
    return text;
  }

  // Item ids run through the courses first and then the placements: with 3 courses, item 4 is
  // placements[1].
  std::string item_name(ItemId item) const {
    if (item < record_.courses.size()) {
      return course_text(record_.courses[item]);
    }
    return "placement \"" +
           terminal_safe_text(record_.placements[item - record_.courses.size()].name) + "\"";
  }

  std::string items_text(const std::vector<ItemId>& items) const {
    std::string text;
    for (ItemId item : items) {
      text += text.empty() ? "" : ", ";
      text += item_name(item);
      if (result_.instance.item_in_progress[item]) {
        text += " (in progress)";
      }
    }
    return text;
  }

  void select_lines(std::size_t index, const RequirementExplanation& explained) {
    const AuditInstance& instance = result_.instance;
    // The root indexes the evaluation and the nodes without a check, so each requirement that is
    // not a LIMIT must have a root node.
    const NodeId root = instance.requirement_root[index];
    switch (explained.status) {
      case RequirementStatus::Satisfied:
        mark("✓", kGreen);
        break;
      case RequirementStatus::InProgress:
        mark("◐", kYellow);
        break;
      default:
        mark("✗", kRed);
        break;
    }
    out_ += name(index);
    out_ += " — " + std::to_string(result_.evaluation.count[root]) + " of " +
            amount_name(instance.nodes[root].lower, instance.nodes[root].upper);
    // Parts at the top are separated by commas, while units inside one group are joined by plus
    // signs, so a reader can tell which courses belong together.
    const std::vector<std::string> counted = counted_parts(root);
    out_ += counted.empty() ? "\n" : ": " + joined(counted, ", ") + "\n";
    if (explained.needed > 0) {
      out_ += "    still needs " + std::to_string(explained.needed) + " more\n";
    }
    if (!result_.evaluation.satisfied[root]) {
      closest_lines(root, "    ");
    }
    for (const MissedCandidate& missed : explained.missed) {
      out_ += "    " + item_name(missed.item);
      if (!missed.used_by.empty()) {
        out_ += " counts for " + names(missed.used_by);
      }
      // Both lists may be filled, and then the two halves form one sentence: an item X reads X
      // counts for "A" and is held back by "B".
      if (!missed.held_back.empty()) {
        out_ += missed.used_by.empty() ? " is" : " and is";
        out_ += " held back by " + names(missed.held_back);
      }
      out_ += '\n';
    }
  }

  // The separator depends on the text so far being non-empty, so there is none in front of the
  // first part.
  static std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
      text += text.empty() ? "" : separator;
      text += part;
    }
    return text;
  }

  // What counts in a node: its own units, then each satisfied group in it by
  // what that holds (`SPAN 2010 + SPAN 2020`, inner groups in parentheses).
  // The depth is bounded by the builders' nesting limit.
  std::vector<std::string> counted_parts(NodeId node) const {
    std::vector<std::string> parts;
    for (ItemId item : result_.evaluation.own_units[node]) {
      parts.push_back(items_text({item}));
    }
    for (NodeId group : result_.instance.nodes[node].children) {
      // A group that is not satisfied adds nothing to its parent, so its units are left out here;
      // closest_lines shows them when that group is the closest.
      if (!result_.evaluation.satisfied[group]) {
        continue;
      }
      std::vector<std::string> inner = counted_parts(group);
      std::string held = joined(inner, " + ");
      // Parentheses are needed only where the surrounding text also uses plus signs. Under the
      // root, course A and a satisfied group of B and C read "A, B + C"; the same group inside
      // another group reads "(B + C)".
      parts.push_back(inner.size() > 1 && !is_top(node) ? "(" + held + ")" : held);
    }
    return parts;
  }

  bool is_top(NodeId node) const { return result_.instance.nodes[node].parent == kNoNode; }

  const QORQuery& node_query(NodeId node) const {
    const QORQuery* query = &document_.requirements[result_.instance.nodes[node].requirement].query;
    // Each step of the path is an index into the selectors of the query reached so far, and that
    // selector must hold a nested query, as std::get throws otherwise.
    for (std::size_t step : node_path(result_.instance, node)) {
      query = &std::get<QORQuery>(query->selector[step].value);
    }
    return *query;
  }

  // Under a node not satisfied: the group in it closest to being satisfied
  // (fewest still needed, the first of equals) among those holding a unit,
  // what it has and what it lacks, then the same inside it.
  void closest_lines(NodeId node, const std::string& indent) {
    const AuditInstance& instance = result_.instance;
    const Evaluation& evaluation = result_.evaluation;
    NodeId closest = kNoNode;
    std::size_t fewest = SIZE_MAX;
    for (NodeId group : instance.nodes[node].children) {
      // The last test also guards the unsigned subtraction below, which would wrap round to a huge
      // number if the count were above the lower amount.
      if (evaluation.satisfied[group] || !explanation_->holds_unit[group] ||
          evaluation.count[group] >= instance.nodes[group].lower) {
        continue;
      }
      const std::size_t needed = instance.nodes[group].lower - evaluation.count[group];
      // A group with 1 of 3 needs 2 and one with 1 of 2 needs 1, so the second is chosen. The
      // strict comparison is what keeps the first of equals.
      if (needed < fewest) {
        closest = group;
        fewest = needed;
      }
    }
    if (closest == kNoNode) {
      return;
    }
    const QORQuery& query = node_query(closest);
    out_ += indent + "closest: " + query_name(query) + " — " +
            std::to_string(evaluation.count[closest]) + " of " +
            amount_name(instance.nodes[closest].lower, instance.nodes[closest].upper);
    const std::vector<std::string> counted = counted_parts(closest);
    out_ += counted.empty() ? "\n" : ": " + joined(counted, " + ") + "\n";
    out_ += indent + "    still needs " + missing_text(closest, query, fewest) + "\n";
    // Goes one level down with deeper indentation, and ends at a node where no inner group
    // qualifies.
    closest_lines(closest, indent + "    ");
  }

  // What a group not satisfied lacks: its classes and placements that no own
  // unit of it is, its other leaves, and its groups not satisfied — by name
  // when exactly those are needed, otherwise how many more from which.
  std::string missing_text(NodeId node, const QORQuery& query, std::size_t needed) const {
    const AuditInstance& instance = result_.instance;
    std::unordered_set<std::string> held;
    for (ItemId item : result_.evaluation.own_units[node]) {
      held.insert(item_key(item));
    }
    std::vector<std::string> lacking;
    bool each_one_item = true;
    std::size_t group = 0;
    const std::vector<NodeId>& groups = instance.nodes[node].children;
    for (std::size_t k = 0; k < query.selector.size(); ++k) {
      const Selector& selector = query.selector[k];
      if (const auto* nested = std::get_if<QORQuery>(&selector.value)) {
        // One cursor follows the selectors, which works only if the children are in ascending
        // order of selector_index. A nested query with no child node at its index is not listed as
        // lacking.
        while (group < groups.size() && instance.nodes[groups[group]].selector_index < k) {
          ++group;
        }
        if (group < groups.size() && instance.nodes[groups[group]].selector_index == k &&
            !result_.evaluation.satisfied[groups[group]]) {
          lacking.push_back("(" + query_name(*nested) + ")");
        }
        continue;
      }
      if (names_one_item(selector)) {
        // Compared by key and not by item id, because a leaf names a course or placement while
        // own_units holds positions in the student's record.
        if (held.contains(leaf_key(selector))) {
          continue;
        }
      } else {
        // A leaf that may match several items can supply more than one of the units needed, so the
        // exact list of names can no longer be given.
        each_one_item = false;
      }
      lacking.push_back(leaf_name(selector));
    }
    // With 2 needed and only A and B lacking, the text is "A + B"; with A, B and C lacking it is
    // "2 more from A, B, C".
    if (each_one_item && lacking.size() == needed) {
      return joined(lacking, " + ");
    }
    std::string text = std::to_string(needed) + " more";
    if (lacking.empty()) {
      return text;
    }
    // Long lists are cut after the test above, which needs the full count. Seven lacking entries
    // become the first five and an ellipsis.
    if (lacking.size() > kListedLacking) {
      lacking.resize(kListedLacking);
      lacking.emplace_back("…");
    }
    return text + " from " + joined(lacking, ", ");
  }

  static constexpr std::size_t kListedLacking = 5;

  // Keys comparing an own unit with a class or placement leaf.
  std::string item_key(ItemId item) const {
    // The leading letter keeps a course and a placement with the same text apart. The placement
    // name is used raw, since the key is compared and never printed.
    std::string key(1, item < record_.courses.size() ? 'C' : 'P');
    key += item < record_.courses.size() ? course_text(record_.courses[item])
                                         : record_.placements[item - record_.courses.size()].name;
    return key;
  }

  // Must build exactly the text that item_key builds, or a leaf already held would be reported as
  // lacking. The leaf has to be a placement or a class, because std::get throws on other kinds.
  static std::string leaf_key(const Selector& leaf) {
    const auto* placement = std::get_if<Placement>(&leaf.value);
    std::string key(1, placement != nullptr ? 'P' : 'C');
    if (placement != nullptr) {
      key += placement->name.view();
    } else {
      const Class& course = std::get<Class>(leaf.value);
      key += course_text(course.department_id.view(), course.course_number, course.lab);
    }
    return key;
  }

  void limit_line(std::size_t index, const RequirementExplanation& explained) {
    // Limits have their own numbering, so the requirement's index is first translated before the
    // cap and the use are read.
    const std::size_t limit = result_.instance.requirement_limit[index];
    mark("▪", kBlue);
    out_ += name(index) + " — at most " + std::to_string(result_.instance.limits[limit].cap) +
            ", " + std::to_string(result_.evaluation.limit_used[limit]) + " used";
    out_ += explained.limited.empty() ? "\n" : ": " + items_text(explained.limited) + "\n";
  }

  void unused_lines(const std::vector<UnusedItem>& unused) {
    // Returning early also avoids a heading with nothing under it.
    if (unused.empty()) {
      return;
    }
    out_ += "\nNot used:\n";
    for (const UnusedItem& item : unused) {
      out_ += "    " + item_name(item.item) + ": ";
      switch (item.reason) {
        case UnusedReason::MatchesNothing:
          out_ += "matches no requirement\n";
          break;
        case UnusedReason::HeldBack:
          out_ += "held back by " + names(item.requirements) + "\n";
          break;
        case UnusedReason::Full:
          out_ +=
              "every requirement it could count for is full: " + names(item.requirements) + "\n";
          break;
        case UnusedReason::Capped:
          out_ += "kept out by a cap in " + names(item.requirements) + "\n";
          break;
        case UnusedReason::NotNeeded:
          out_ += "not needed by " + names(item.requirements) + "\n";
          break;
        case UnusedReason::NotChosen:
          out_ += "not chosen for " + names(item.requirements) + "\n";
          break;
      }
    }
  }

  const AuditResult& result_;
  const QORQueryFile& document_;
  const StudentRecord& record_;
  bool colour_;
  const Explanation* explanation_ = nullptr;  // while `write` runs
  std::string out_;
};

}  // namespace

// The writer runs inside with_enough_stack because counted_parts and closest_lines call themselves
// once for each level of nested groups.
std::string audit_report(const AuditResult& result, const QORQueryFile& document,
                         const StudentRecord& record, bool colour) {
  return with_enough_stack([&] { return ReportWriter(result, document, record, colour).write(); });
}

}  // namespace zavuro::audit
