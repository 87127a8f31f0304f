// The report a student reads: a line per requirement with its mark, what
// counts, and under it what is still needed and why candidates did not count.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "audit/explanation.hpp"
#include "audit/terminal_safe_text.hpp"

namespace zavuro::audit {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kReset = "\x1b[0m";

class ReportWriter {
 public:
  ReportWriter(const AuditResult& result, const QORQueryFile& document, const StudentRecord& record,
               bool colour)
      : result_(result), document_(document), record_(record), colour_(colour) {}

  std::string write() {
    const Explanation explanation = explain(result_);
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
      out_ += result_.satisfied
                  ? "All " + std::to_string(selects) + " requirements met"
                  : std::to_string(met) + " of " + std::to_string(selects) + " requirements met";
      out_ += in_progress > 0 ? " (" + std::to_string(in_progress) + " in progress).\n" : ".\n";
    }
    if (!result_.optimal) {
      out_ += "Not proved to be the best: the search stopped after " +
              std::to_string(result_.steps) + " steps.\n";
    }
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

  std::string name(std::size_t requirement) const {
    const std::string_view description = document_.requirements[requirement].description;
    return description.empty() ? "requirement " + std::to_string(requirement + 1)
                               : terminal_safe_text(description);
  }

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

  static std::string amount(std::size_t lower, std::size_t upper) {
    return lower == upper ? std::to_string(lower)
                          : std::to_string(lower) + "-" + std::to_string(upper);
  }

  void select_lines(std::size_t index, const RequirementExplanation& explained) {
    const AuditInstance& instance = result_.instance;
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
    std::vector<ItemId> counted;
    for (NodeId node : tree_nodes(instance, root)) {
      const auto& own = result_.evaluation.own_units[node];
      counted.insert(counted.end(), own.begin(), own.end());
    }
    out_ += name(index);
    out_ += " — " + std::to_string(result_.evaluation.count[root]) + " of " +
            amount(instance.nodes[root].lower, instance.nodes[root].upper);
    out_ += counted.empty() ? "\n" : ": " + items_text(counted) + "\n";
    if (explained.needed > 0) {
      out_ += "    still needs " + std::to_string(explained.needed) + " more\n";
    }
    for (NodeId node : explained.unmet_conditions) {
      const std::size_t count = result_.evaluation.count[node];
      const std::size_t lower = instance.nodes[node].lower;
      out_ += "    the nested query at selector ";
      std::string path;
      for (std::size_t step : node_path(instance, node)) {
        path += path.empty() ? "" : ".";
        path += std::to_string(step + 1);
      }
      out_ += path + " has " + std::to_string(count) + " of " +
              amount(lower, instance.nodes[node].upper);
      out_ += count < lower ? ", needs " + std::to_string(lower - count) + " more\n"
                            : ", a query inside it is not met\n";
    }
    for (const MissedCandidate& missed : explained.missed) {
      out_ += "    " + item_name(missed.item);
      if (!missed.used_by.empty()) {
        out_ += " counts for " + names(missed.used_by);
      }
      if (!missed.held_back.empty()) {
        out_ += missed.used_by.empty() ? " is" : " and is";
        out_ += " held back by " + names(missed.held_back);
      }
      out_ += '\n';
    }
  }

  void limit_line(std::size_t index, const RequirementExplanation& explained) {
    const std::size_t limit = result_.instance.requirement_limit[index];
    mark("▪", kBlue);
    out_ += name(index) + " — at most " + std::to_string(result_.instance.limits[limit].cap) +
            ", " + std::to_string(result_.evaluation.limit_used[limit]) + " used";
    out_ += explained.limited.empty() ? "\n" : ": " + items_text(explained.limited) + "\n";
  }

  void unused_lines(const std::vector<UnusedItem>& unused) {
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
  std::string out_;
};

}  // namespace

std::string audit_report(const AuditResult& result, const QORQueryFile& document,
                         const StudentRecord& record, bool colour) {
  return ReportWriter(result, document, record, colour).write();
}

}  // namespace zavuro::audit
