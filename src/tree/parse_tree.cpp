/*
 * Builds a sealed tree by replaying ready-made node records into a node store.
 */
#include "tree/parse_tree.hpp"

namespace zavuro {

// Doubling offsets layout_for's halving: 100 records get room for 116 nodes.
ParseTree::ParseTree(std::string_view input, const std::vector<NodeRecord>& records)
    : input_(input), nodes_(NodeStore::layout_for(records.size() * 2)) {
  for (const NodeRecord& record : records) {
    const std::uint32_t index = nodes_.open(record.rule, record.start);
    nodes_.close(index, record.end, record.subtree_end);
  }
  nodes_.seal();
}

}  // namespace zavuro
