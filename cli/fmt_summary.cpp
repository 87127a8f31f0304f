/*
 * Turns the outcomes of a run into one line of up to three counts, worded for a rewrite or for a
 * mere look.
 */
#include "fmt_summary.hpp"

#include <algorithm>
#include <cstddef>

namespace qor_cli {
namespace {

std::string files(std::size_t count, const char* what) {
  return std::to_string(count) + (count == 1 ? " file " : " files ") + what;
}

}  // namespace

std::string fmt_summary(const std::vector<FmtOutcome>& outcomes, bool would_be) {
  auto count = [&](FmtOutcome outcome) {
    return static_cast<std::size_t>(std::count(outcomes.begin(), outcomes.end(), outcome));
  };
  const std::size_t reformatted = count(FmtOutcome::Reformatted);
  const std::size_t unchanged = count(FmtOutcome::Unchanged);
  // A fault counts as a failure here; the summary does not tell them apart.
  const std::size_t failed = count(FmtOutcome::Failed) + count(FmtOutcome::Faulted);
  std::string summary;
  // Zero counts add neither text nor comma: 2, 0 and 1 give "2 files reformatted, 1 file failed to
  // reformat".
  auto add = [&](std::size_t number, const char* what) {
    if (number > 0) {
      summary += (summary.empty() ? "" : ", ") + files(number, what);
    }
  };
  add(reformatted, would_be ? "would be reformatted" : "reformatted");
  add(unchanged, would_be ? "already formatted" : "left unchanged");
  add(failed, would_be ? "would fail to reformat" : "failed to reformat");
  // Empty only when there were no outcomes, as each kind is counted above.
  return summary.empty() ? "no files to format" : summary;
}

}  // namespace qor_cli
