#pragma once

#include <string>
#include <vector>

namespace qor_cli {

// How one input of qor fmt fared. With --check or --diff, Reformatted is "would
// be reformatted".
enum class FmtOutcome { Unchanged, Reformatted, Failed, Faulted };

// The line that ends a qor fmt run, counting files as black does, counts of
// none left out: "2 files reformatted, 5 files left unchanged, 1 file failed to
// reformat", or for a run that only looks (`would_be`) "2 files would be
// reformatted, 5 files already formatted, 1 file would fail to reformat".
std::string fmt_summary(const std::vector<FmtOutcome>& outcomes, bool would_be);

}  // namespace qor_cli
