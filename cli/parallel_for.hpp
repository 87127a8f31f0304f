#pragma once

#include <cstddef>
#include <functional>

namespace qor_cli {

// Calls task(i) for every i below `count`, spread over the machine's cores.
// The task must not throw.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace qor_cli
