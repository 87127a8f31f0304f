#pragma once

#include "source_index/source_index.hpp"

// The passes that build a SourceIndex from its tokens, in the order they run.
namespace zavuro::source_index_parts {

void split_statements(SourceIndex& index);
void gather_variables(SourceIndex& index);
void gather_requirements(SourceIndex& index);
void gather_folds(SourceIndex& index);

}  // namespace zavuro::source_index_parts
