/*
 * Checks that the packed, block-wise tree storage reads back exactly as a plain vector of records
 * would. A sequence of open, close and truncate operations is recorded once and replayed into both
 * ReferenceBuilder and TreeBuilder, and the resulting nodes are compared one by one. Nodes are
 * numbered in the order they are opened, and a subtree is the run of indices from a node up to its
 * subtree_end. The difference between the two is the node's extent, and extents from a layout's
 * limit upward are kept aside from the packed word. The sequences come from hand-built shapes and
 * from parsed documents with dropped attempts mixed in.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document_generator.hpp"
#include "grammar/parser.hpp"
#include "tree/node_store.hpp"
#include "tree/packed_node.hpp"
#include "tree/parse_tree.hpp"
#include "tree/tree_builder.hpp"

namespace zavuro {
namespace {

// The plain way to build a tree: one record per node in one vector.
class ReferenceBuilder {
 public:
  // The index returned is the node's position, which close needs later. Until it is closed, the
  // node reads as an empty leaf: its end equals its start and its subtree stops at index + 1.
  std::uint32_t open(Rule rule, std::uint32_t start) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(NodeRecord{rule, start, start, index + 1});
    return index;
  }
  // Every node present after this index becomes part of its subtree, so a close must come after
  // the node's descendants are opened and before its next sibling is. Closing again later
  // recomputes both ends.
  void close(std::uint32_t index, std::uint32_t end) {
    nodes_[index].end = end;
    nodes_[index].subtree_end = static_cast<std::uint32_t>(nodes_.size());
  }
  void truncate(std::size_t count) { nodes_.resize(count); }
  const std::vector<NodeRecord>& nodes() const { return nodes_; }

 private:
  std::vector<NodeRecord> nodes_;
};

// No index is recorded, because replaying in order gives each node the index that the recorder
// counted for it.
struct Open {
  Rule rule;
  std::uint32_t start;
};
struct Close {
  std::uint32_t index;
  std::uint32_t end;
};
struct Truncate {
  std::size_t count;
};
using Operation = std::variant<Open, Close, Truncate>;

// The index that open returns is ignored. Recorded Close operations already name their node, which
// works only while every builder numbers nodes by position and reuses the indices freed by
// truncate.
template <class Builder>
void replay(const std::vector<Operation>& operations, Builder& builder) {
  for (const Operation& operation : operations) {
    if (const auto* open = std::get_if<Open>(&operation)) {
      builder.open(open->rule, open->start);
    } else if (const auto* close = std::get_if<Close>(&operation)) {
      builder.close(close->index, close->end);
    } else {
      builder.truncate(std::get<Truncate>(operation).count);
    }
  }
}

// Nodes opened, partly closed and then dropped, as a failed attempt leaves them.
void add_failed_attempt(std::vector<Operation>& operations, std::size_t& size,
                        std::mt19937& random) {
  // The truncation below returns to this size, so the attempt leaves the caller's numbering and
  // its open nodes untouched.
  const std::size_t mark = size;
  std::vector<std::uint32_t> open;
  const int count = std::uniform_int_distribution<int>(1, 40)(random);
  for (int i = 0; i < count; ++i) {
    const auto rule = static_cast<Rule>(random() % kRuleCount);
    operations.push_back(Open{rule, static_cast<std::uint32_t>(random() % 1000)});
    open.push_back(static_cast<std::uint32_t>(size++));
    // About one time in three the innermost open node is closed, and this may repeat. Some nodes
    // are usually still open at the truncation. The ends are random and need not follow the
    // starts, since none of these nodes survive.
    while (!open.empty() && random() % 3 == 0) {
      operations.push_back(Close{open.back(), static_cast<std::uint32_t>(random() % 1000)});
      open.pop_back();
    }
  }
  operations.push_back(Truncate{mark});
  size = mark;
}

// The operations that build `tree` again, with failed attempts between them.
std::vector<Operation> operations_rebuilding(const ParseTree& tree, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Operation> operations;
  std::vector<std::uint32_t> open;
  std::size_t size = 0;
  // Closes the nodes whose subtree stops at or before `next`, innermost first. Looking only at the
  // back is enough, because an enclosing subtree does not end before one inside it.
  const auto close_finished = [&](std::uint32_t next) {
    while (!open.empty() && tree.record(open.back()).subtree_end <= next) {
      operations.push_back(Close{open.back(), tree.record(open.back()).end});
      open.pop_back();
    }
  };
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    // This must run before the next node is opened, since close takes the current node count as
    // the subtree end. A node with subtree_end 5 has to be closed while exactly nodes 0 to 4
    // exist.
    close_finished(index);
    if (random() % 4 == 0) {
      add_failed_attempt(operations, size, random);
    }
    const NodeRecord node = tree.record(index);
    operations.push_back(Open{node.rule, node.start});
    open.push_back(index);
    ++size;
  }
  // No subtree in a parsed tree reaches past its size, so this closes whatever is still open, the
  // root included.
  close_finished(tree.size());
  if (random() % 2 == 0) {
    add_failed_attempt(operations, size, random);
  }
  return operations;
}

void expect_same_nodes(const ParseTree& tree, const std::vector<NodeRecord>& expected) {
  // The loop indexes `expected` by the tree's size, so the sizes must agree first. A failed ASSERT
  // leaves only this helper, not the test that called it.
  ASSERT_EQ(tree.size(), expected.size());
  for (std::uint32_t index = 0; index < tree.size(); ++index) {
    const NodeRecord node = tree.record(index);
    const NodeRecord& want = expected[index];
    ASSERT_TRUE(node.rule == want.rule && node.start == want.start && node.end == want.end &&
                node.subtree_end == want.subtree_end)
        << "node " << index << ": " << rule_name(node.rule) << " " << node.start << "-" << node.end
        << " to " << node.subtree_end << ", expected " << rule_name(want.rule) << " " << want.start
        << "-" << want.end << " to " << want.subtree_end;
    // Reads the same node through the handle as well, so both ways of access are held to the
    // reference.
    const ParseNode handle(&tree, index);
    ASSERT_EQ(handle.rule(), want.rule);
    ASSERT_EQ(handle.start(), want.start);
    ASSERT_EQ(handle.end(), want.end);
  }
}

// How many nodes have an extent of `limit` or more (or one that does not count forward).
std::size_t extents_from(const std::vector<NodeRecord>& nodes, std::uint32_t limit) {
  std::size_t count = 0;
  for (std::uint32_t index = 0; index < nodes.size(); ++index) {
    // The subtraction is unsigned: a subtree_end of 0 at index 1 wraps to 0xFFFFFFFF, which
    // reaches any limit.
    count += nodes[index].subtree_end - index >= limit ? 1 : 0;
  }
  return count;
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps line endings as they are in the file on every platform.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The examples the grammar accepts, generated documents, and one large
// document made of those without extern declarations (which lead a file).
std::vector<ParseTree> sample_trees(std::vector<std::string>& texts) {
  for (const auto& entry : std::filesystem::directory_iterator(VAZAZADE_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".qor") {
      texts.push_back(read_file(entry.path()));
    }
  }
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    texts.push_back(testing::DocumentGenerator(seed, {4, 4, true}).document());
  }
  std::string large;
  for (const std::string& text : texts) {
    // A text that merely contains the word "extern" is left out too. Texts that do not parse are
    // skipped, as one of them would spoil the whole joined document.
    if (text.find("extern") == std::string::npos && parse(Rule::file, text).has_value()) {
      large += text + "\n";
    }
  }
  // Each pass doubles the text until it has at least 200,000 bytes. The check for empty prevents
  // an endless loop, because doubling nothing never grows.
  while (!large.empty() && large.size() < 200'000) {
    large += large;
  }
  texts.push_back(std::move(large));
  // Parsing starts only once `texts` is complete, so no later push_back can move a string that a
  // tree was parsed from. The large document comes last in both vectors if it parses.
  std::vector<ParseTree> trees;
  for (const std::string& text : texts) {
    if (auto tree = parse(Rule::file, text)) {
      trees.push_back(std::move(*tree));
    }
  }
  return trees;
}

TEST(PackedNode, RuleAndExtentShareAWordWithoutTouchingEachOther) {
  for (const Rule rule : {Rule::EOI, Rule::statement, Rule::file}) {
    for (const std::uint32_t extent : {0U, 1U, 77U, kExtentKeptAside - 1, kExtentKeptAside}) {
      const std::uint32_t word = pack_rule_and_extent(rule, extent);
      EXPECT_EQ(packed_rule(word), rule) << extent;
      EXPECT_EQ(packed_extent(word), extent) << rule_name(rule);
      // Swaps the extent for its complement: 0 becomes kExtentKeptAside and the reverse. The old
      // extent must be replaced in full, since leftovers of it would show in the value or in the
      // rule.
      const std::uint32_t changed = with_extent(word, kExtentKeptAside - extent);
      EXPECT_EQ(packed_rule(changed), rule) << extent;
      EXPECT_EQ(packed_extent(changed), kExtentKeptAside - extent) << rule_name(rule);
    }
  }
}

TEST(TreeBuilder, NodesAcrossBlocksAndTruncationsReadAsTheReferenceBuildsThem) {
  constexpr std::uint32_t kBlock = NodeStore::kBlockSize;
  // A first block that grows from one node or starts full; then, on top of
  // that, extents from three (or all) kept aside.
  const std::vector<NodeStore::Layout> layouts = {{1}, {kBlock}, {16, 3}, {1, 1}};
  std::vector<Operation> operations;
  // The first ten nodes stay open and each later one is a closed leaf. The nodes therefore fill
  // two blocks and run ten into a third.
  for (std::uint32_t i = 0; i < 2 * kBlock + 10; ++i) {
    operations.push_back(Open{i < 10 ? Rule::selector : Rule::lpar, i});
    if (i >= 10) {
      operations.push_back(Close{i, i + 1});
    }
  }
  // Back across two block boundaries, then grown again past both.
  operations.push_back(Truncate{kBlock - 2});
  // The reused indices get another rule and starts of 7 * i in place of i, so data left from the
  // dropped nodes would be noticed. The final size is 2 * kBlock + 3.
  for (std::uint32_t i = kBlock - 2; i < 2 * kBlock + 3; ++i) {
    operations.push_back(Open{Rule::rpar, 7 * i});
    operations.push_back(Close{i, 7 * i + 1});
  }
  // Closes the ten outer nodes from 9 down to 0, after everything else exists. Each subtree runs
  // to the last node, so node i has the extent 2 * kBlock + 3 - i.
  for (std::uint32_t i = 10; i-- > 0;) {
    operations.push_back(Close{i, 10'000'000 - i});
  }
  ReferenceBuilder reference;
  replay(operations, reference);
  for (const NodeStore::Layout& layout : layouts) {
    TreeBuilder builder(layout);
    replay(operations, builder);
    EXPECT_EQ(builder.size(), 2 * kBlock + 3);
    const ParseTree tree = std::move(builder).finish("");
    expect_same_nodes(tree, reference.nodes());
    // Leaves have extent 1, so a limit of 3 keeps aside just the ten outer nodes, while a limit of
    // 1 keeps aside every node.
    EXPECT_EQ(tree.nodes().kept_aside_count(),
              extents_from(reference.nodes(), layout.extent_limit));
  }
}

TEST(TreeBuilder, ExtentKeptAsideForADroppedNodeDoesNotOutliveIt) {
  TreeBuilder builder(NodeStore::Layout{2, 3});
  builder.open(Rule::file, 0);
  const std::uint32_t big = builder.open(Rule::statement, 1);
  for (std::uint32_t i = 0; i < 5; ++i) {
    builder.close(builder.open(Rule::lpar, 2 + i), 3 + i);
  }
  // Seven nodes exist, so the extent is 7 - 1 = 6. That reaches the limit of 3 and is kept aside,
  // until the truncation below drops the node.
  builder.close(big, 9);
  builder.truncate(1);
  // Index 1 again, now a leaf; then a node closed twice, both times with its
  // extent kept aside.
  builder.close(builder.open(Rule::rpar, 1), 2);
  const std::uint32_t twice = builder.open(Rule::selector, 2);
  builder.close(builder.open(Rule::lpar, 3), 4);
  builder.close(builder.open(Rule::lpar, 4), 5);
  // Five nodes exist, so the extent is 5 - 2 = 3, which just reaches the limit.
  builder.close(twice, 6);
  builder.close(builder.open(Rule::lpar, 6), 7);
  // One more leaf makes the extent 6 - 2 = 4, which has to replace the 3 kept before.
  builder.close(twice, 7);
  builder.close(0, 8);
  const ParseTree tree = std::move(builder).finish("");
  expect_same_nodes(tree, {{Rule::file, 0, 8, 6},
                           {Rule::rpar, 1, 2, 2},
                           {Rule::selector, 2, 7, 6},
                           {Rule::lpar, 3, 4, 4},
                           {Rule::lpar, 4, 5, 5},
                           {Rule::lpar, 6, 7, 6}});
  // Only nodes 0 and 2 remain, with extents 6 and 4. A leftover from the dropped node or a second
  // entry for node 2 would raise the count.
  EXPECT_EQ(tree.nodes().kept_aside_count(), 2U);
}

TEST(ParseTree, HandMadeNodesReadBackAsGivenEvenWithoutAForwardSubtreeEnd) {
  // Node 1 has 0 - 1, which wraps to 0xFFFFFFFF, and node 3 has 0xFFFFFFFF - 3; these two are kept
  // aside. Node 2 has the extent 0, which fits in the packed word.
  const std::vector<NodeRecord> records = {{Rule::file, 0, 5, 3},
                                           {Rule::statement, 1, 4, 0},
                                           {Rule::string, 2, 3, 2},
                                           {Rule::EOI, 5, 5, 0xFFFFFFFF}};
  const ParseTree tree("abcde", records);
  expect_same_nodes(tree, records);
  EXPECT_EQ(tree.nodes().kept_aside_count(), 2U);
}

TEST(TreeBuilder, DocumentTreesRebuiltWithFailedAttemptsReadAsTheReferenceBuildsThem) {
  const std::vector<NodeStore::Layout> layouts = {{NodeStore::kBlockSize}, {1}, {1, 8}, {64, 2}};
  // Declared before the trees so that it is destroyed after them, and its size also gives the
  // number of samples tried.
  std::vector<std::string> texts;
  const std::vector<ParseTree> trees = sample_trees(texts);
  // Most of the samples, and the large one.
  ASSERT_GT(trees.size(), texts.size() / 2);
  ASSERT_GT(trees.back().input().size(), 200'000U);
  std::uint32_t seed = 0;
  for (const ParseTree& parsed : trees) {
    // Each tree gets its own fixed seed, so its failed attempts differ from those of the others.
    // One recorded sequence serves the reference and every layout.
    const std::vector<Operation> operations = operations_rebuilding(parsed, ++seed);
    ReferenceBuilder reference;
    replay(operations, reference);
    // What the grammar built reads as the plain rebuild of it.
    expect_same_nodes(parsed, reference.nodes());
    for (const NodeStore::Layout& layout : layouts) {
      TreeBuilder builder(layout);
      replay(operations, builder);
      const ParseTree tree = std::move(builder).finish(parsed.input());
      expect_same_nodes(tree, reference.nodes());
      EXPECT_EQ(tree.nodes().kept_aside_count(),
                extents_from(reference.nodes(), layout.extent_limit));
    }
  }
}

}  // namespace
}  // namespace zavuro
