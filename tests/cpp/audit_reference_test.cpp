// The solver and the evaluator against the reference (audit_reference.hpp)
// on generated small documents and records: every evaluation of each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.hpp"
#include "audit_generated_cases.hpp"
#include "audit_reference.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

using reference::ItemSet;
using reference::Model;

// The result is ascending whatever the set, as the bits are walked from item 0 up: 0b1010 gives
// {1, 3}. Comparisons with the core's lists therefore also pin their order and rule out a repeated
// item.
std::vector<audit::ItemId> items_of(ItemSet items) {
  std::vector<audit::ItemId> out;
  for (audit::ItemId item = 0; item < 64; ++item) {
    if ((items >> item & 1) != 0) {
      out.push_back(item);
    }
  }
  return out;
}

// The instance the core builds is laid out as the reference reads the
// document.
void expect_same_layout(const audit::AuditInstance& instance, const Model& model) {
  // A fatal failure leaves only this helper, before the loop could index past the shorter list;
  // the calling test goes on with the same case.
  ASSERT_EQ(instance.nodes.size(), model.nodes.size());
  for (std::size_t v = 0; v < model.nodes.size(); ++v) {
    SCOPED_TRACE("node " + std::to_string(v));
    const audit::SelectNode& node = instance.nodes[v];
    const reference::Node& expected = model.nodes[v];
    EXPECT_EQ(node.requirement, expected.requirement);
    // The two sides mark a root with sentinels of their own, so the core's is translated before
    // the indices are compared.
    EXPECT_EQ(node.parent == audit::kNoNode ? reference::kNone : node.parent, expected.parent);
    EXPECT_EQ(node.selector_index, expected.selector_index);
    EXPECT_EQ(node.lower, expected.lower);
    EXPECT_EQ(node.upper, expected.upper);
    EXPECT_EQ(node.candidates, items_of(expected.candidates));
    // Copied into a vector of the reference's element type so that the two compare directly, order
    // included: groups stand in document order.
    EXPECT_EQ(std::vector<std::size_t>(node.children.begin(), node.children.end()),
              expected.groups);
    ASSERT_EQ(node.caps.size(), expected.caps.size());
    for (std::size_t c = 0; c < expected.caps.size(); ++c) {
      EXPECT_EQ(node.caps[c].selector_index, expected.caps[c].selector_index);
      EXPECT_EQ(node.caps[c].cap, expected.caps[c].cap);
      EXPECT_EQ(node.caps[c].matching, items_of(expected.caps[c].matching));
    }
  }
  ASSERT_EQ(instance.limits.size(), model.limits.size());
  for (std::size_t l = 0; l < model.limits.size(); ++l) {
    EXPECT_EQ(instance.limits[l].cap, model.limits[l].cap);
    EXPECT_EQ(instance.limits[l].matching, items_of(model.limits[l].matching));
  }
  // Compared position by position, because the tie-break reads the satisfied flags in this order
  // and a swap of two nodes could change which answer counts as first.
  EXPECT_EQ(decision_order(instance),
            std::vector<audit::NodeId>(model.decision_order.begin(), model.decision_order.end()));
}

bool overlap(ItemSet a, ItemSet b) {
  return (a & b) != 0;
}
// Each set must hold an item the other lacks besides a shared one: 0b011 and 0b110 cross at item
// 1, while 0b010 and 0b110 do not, the first lying inside the second. Disjoint and equal sets do
// not cross either.
bool cross(ItemSet a, ItemSet b) {
  return overlap(a, b) && (a & ~b) != 0 && (b & ~a) != 0;
}

// How often the generated cases hold each shape the reference must see.
struct Shapes {
  // Counts cases, not occurrences. A shape never noted reads as 0 through operator[], so a
  // misspelled name fails the final check instead of passing unnoticed.
  std::map<std::string, int> seen;

  // Shapes are collected in a local map first and added to the totals once at the end, so a
  // document with five groups raises "group" by one.
  void note(const GeneratedCase& generated) {
    const Model& model = generated.model;
    std::map<std::string, bool> here;
    // Once a shape is marked present, later false marks for the same case cannot clear it.
    const auto mark = [&](const char* shape, bool present) {
      here[shape] = here[shape] || present;
    };
    std::set<std::uint16_t> tiers;
    for (std::size_t r = 0; r < model.root.size(); ++r) {
      // A LIMIT has no root node and takes no part in the value's tiers, so its priority is left
      // out.
      if (model.root[r] != reference::kNone) {
        tiers.insert(model.priority[r]);
        mark("priority 0", model.priority[r] == 0);
      }
    }
    mark("three tiers", tiers.size() >= 3);
    mark("shared", generated.share);
    for (const reference::Node& node : model.nodes) {
      if (node.parent != reference::kNone) {
        mark("group", true);
        mark("group of a group", model.nodes[node.parent].parent != reference::kNone);
      }
      mark("several caps in a node", node.caps.size() >= 2);
      for (std::size_t c = 0; c < node.caps.size(); ++c) {
        const reference::Cap& cap = node.caps[c];
        // With a cap of 0, no matching item may be an own unit of the node, not even one that also
        // matches a leaf directly in it, though it stays among the candidates.
        mark("cap 0-0", cap.cap == 0);
        mark("cap holding a query", cap.holds_query);
        // This mark and the next tell apart a cap that restricts items the node already accepts
        // from one that brings in new ones. With direct items {0, 1} and a cap matching {1, 2},
        // item 1 sets the first and item 2 the second.
        mark("cap over own leaves", overlap(cap.matching, node.direct));
        mark("cap adding candidates", (cap.matching & ~node.direct) != 0);
        for (std::size_t d = c + 1; d < node.caps.size(); ++d) {
          mark("caps crossing", cross(cap.matching, node.caps[d].matching));
        }
      }
      for (std::size_t i = 0; i < model.items; ++i) {
        mark("in progress candidate",
             (node.candidates >> i & 1) != 0 && generated.instance.item_in_progress[i]);
      }
    }
    for (std::size_t l = 0; l < model.limits.size(); ++l) {
      for (std::size_t m = l + 1; m < model.limits.size(); ++m) {
        // Laminar here means every pair that does not cross: nested, equal or disjoint. A case
        // with three LIMITs can count for both shapes.
        const bool crossing = cross(model.limits[l].matching, model.limits[m].matching);
        mark(crossing ? "limits crossing" : "limits laminar", true);
      }
    }
    for (const auto& [shape, present] : here) {
      seen[shape] += present ? 1 : 0;
    }
  }

  // Outcomes that make the value's later terms and the tie-break matter.
  void note_best(const Model& model, const reference::BruteForceBest& best) {
    // LIMITs are excluded, since they are never satisfied or unsatisfied and would make a case
    // with all its roots met look partly met.
    const std::size_t roots = static_cast<std::size_t>(
        std::count_if(model.root.begin(), model.root.end(),
                      [](std::size_t root) { return root != reference::kNone; }));
    std::size_t met = 0;
    for (const auto& [priority, satisfied] : best.value.satisfied_by_priority) {
      met += satisfied;
    }
    seen["some met, some not"] += met > 0 && met < roots ? 1 : 0;
    // Several flag vectors share the greatest value, so only the decision order settles the
    // answer. Two roots of one priority that each need the same single item, exclusively, give
    // {true, false} and {false, true}; the first wins.
    seen["tie"] += best.flag_vectors > 1 ? 1 : 0;
    // Groups add to this term only under a requirement that is itself unsatisfied.
    seen["group progress"] += best.value.group_progress > 0 ? 1 : 0;
    seen["extra"] += best.value.extra > 0 ? 1 : 0;
  }
};

// Reached when the candidate counts of all nodes add up to 16, an item counting once for each node
// that may take it.
constexpr std::size_t kLargestEnumeration = std::size_t{1} << 16;

TEST(AuditReference, SolverMatchesBruteForceOnGeneratedCases) {
  Shapes shapes;
  // A few failing instances say enough; the rest would bury them.
  const auto failures = [] {
    // Passing EXPECTs record no part, so this total grows only with failures here.
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  int compared = 0;
  // Seeds too large to enumerate are skipped without counting, so the loop runs on until enough
  // cases fit. Stopping on failures leaves the count short, which the check after the loop reports
  // as well.
  for (std::uint32_t seed = 1; compared < 3000 && failures() < 30; ++seed) {
    const GeneratedCase generated = generated_case(seed);
    if (reference::evaluation_count(generated.model) > kLargestEnumeration) {
      continue;
    }
    ++compared;
    // Noted before the solver runs, so a case on which it throws still counts towards the shapes.
    shapes.note(generated);
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    expect_same_layout(generated.instance, generated.model);
    const auto best = reference::brute_force(generated.model, generated.share);
    // The best is dereferenced right after, so an empty one has to end the test.
    ASSERT_TRUE(best.has_value());
    shapes.note_best(generated.model, *best);
    audit::AuditResult result;
    try {
      // A throw is recorded against this seed alone, and the loop moves on to the next one.
      result = audit::run_audit(generated.document, generated.record, {.share = generated.share});
    } catch (const std::exception& fault) {
      ADD_FAILURE() << "run_audit threw: " << fault.what();
      continue;
    }
    const auto own = reference::own_sets(result.evaluation.own_units);
    // The reference recomputes the value from the own units alone, while evaluate() judges the
    // same answer on the core's instance. Both must arrive at the value the solver reports.
    const auto judged = reference::judge(generated.model, own, generated.share);
    const auto evaluated = audit::evaluate(result.instance, result.evaluation, generated.share);
    EXPECT_TRUE(judged.has_value()) << "the answer breaks a rule";
    EXPECT_TRUE(evaluated.has_value()) << "evaluate() rejects the answer";
    if (judged) {
      EXPECT_EQ(*judged, result.value);
      EXPECT_EQ(reference::to_evaluation(generated.model, own).count, result.evaluation.count);
    }
    if (evaluated) {
      EXPECT_EQ(*evaluated, result.value);
    }
    EXPECT_EQ(result.value, best->value);
    EXPECT_TRUE(result.optimal);
    // Only the satisfied flags are compared, not the own units: different items may fill the same
    // nodes for the same value, and the tie-break does not tell those apart.
    EXPECT_EQ(reference::in_decision_order(generated.model, result.evaluation.satisfied),
              best->flags);
  }
  EXPECT_EQ(compared, 3000);

  // Every shape often enough for its rules to be exercised.
  for (const std::string_view shape :
       {"group", "group of a group", "cap 0-0", "cap holding a query", "cap over own leaves",
        "cap adding candidates", "several caps in a node", "caps crossing", "limits crossing",
        "limits laminar", "priority 0", "three tiers", "shared", "in progress candidate",
        "some met, some not", "tie", "group progress", "extra"}) {
    EXPECT_GE(shapes.seen[std::string(shape)], 20) << shape;
  }
}

// Larger records, where more items compete: every assignment of items to
// nodes in place of every subset, so that they stay within reach.
TEST(AuditReference, SolverMatchesBruteForceOnLargerRecords) {
  int compared = 0;
  for (std::uint32_t seed = 1; compared < 1000 && !HasFailure(); ++seed) {
    const GeneratedCase generated = generated_case(seed, true);
    // Each item multiplies the ways by its number of nodes plus one. Ten items with two possible
    // nodes each give 3^10 = 59049 assignments, within the bound, where subsets would give 2^20 =
    // 1048576.
    if (reference::assignment_count(generated.model, generated.share) > kLargestEnumeration) {
      continue;
    }
    ++compared;
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    const auto best = reference::brute_force_by_item(generated.model, generated.share);
    ASSERT_TRUE(best.has_value());
    const audit::AuditResult result =
        audit::run_audit(generated.document, generated.record, {.share = generated.share});
    // judge() returns nullopt for an answer that breaks a rule, which equals no value, so this one
    // comparison checks validity too.
    EXPECT_EQ(reference::judge(generated.model, reference::own_sets(result.evaluation.own_units),
                               generated.share),
              result.value);
    EXPECT_EQ(result.value, best->value);
    EXPECT_TRUE(result.optimal);
    EXPECT_EQ(reference::in_decision_order(generated.model, result.evaluation.satisfied),
              best->flags);
  }
  EXPECT_EQ(compared, 1000);
}

// Both enumerations find the same best where both can run.
TEST(AuditReference, BothEnumerationsAgree) {
  int compared = 0;
  for (std::uint32_t seed = 1; compared < 300; ++seed) {
    const GeneratedCase generated = generated_case(seed);
    // A sixteenth of the usual bound leaves at most 12 candidate bits, as each case is enumerated
    // twice.
    if (reference::evaluation_count(generated.model) > kLargestEnumeration / 16) {
      continue;
    }
    ++compared;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto every = reference::brute_force(generated.model, generated.share);
    const auto by_item = reference::brute_force_by_item(generated.model, generated.share);
    ASSERT_TRUE(every && by_item);
    EXPECT_EQ(every->value, by_item->value);
    EXPECT_EQ(every->flags, by_item->flags);
    EXPECT_EQ(every->flag_vectors, by_item->flag_vectors);
    // The numbers of valid evaluations agree because the assignments skip only those that use an
    // item twice. The totals offered may differ: one item with two possible nodes in one tree
    // makes four subsets but three assignments.
    EXPECT_EQ(every->valid, by_item->valid);
  }
}

TEST(AuditReference, AStoppedSearchGivesAValidEvaluationNoBetterThanTheBest) {
  int stopped = 0;
  for (std::uint32_t seed = 1; seed <= 600; ++seed) {
    const GeneratedCase generated = generated_case(seed);
    if (reference::evaluation_count(generated.model) > kLargestEnumeration) {
      continue;
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    const auto best = reference::brute_force(generated.model, generated.share);
    ASSERT_TRUE(best.has_value());
    // Budgets run from 0 to 7, so the search is also asked for an answer with no steps at all.
    const std::uint64_t budget = seed % 8;
    const audit::AuditResult result = audit::run_audit(
        generated.document, generated.record, {.share = generated.share, .step_budget = budget});
    const auto judged = reference::judge(
        generated.model, reference::own_sets(result.evaluation.own_units), generated.share);
    ASSERT_TRUE(judged.has_value()) << "budget " << budget;
    EXPECT_EQ(*judged, result.value);
    EXPECT_EQ(audit::evaluate(result.instance, result.evaluation, generated.share), result.value);
    EXPECT_LE(result.value, best->value);
    // A small budget may still suffice, but then the claim of optimality must hold exactly;
    // otherwise only the upper bound above applies.
    if (result.optimal) {
      EXPECT_EQ(result.value, best->value) << "proved optimal on budget " << budget;
    } else {
      ++stopped;
    }
  }
  // Without enough searches that really stopped, the checks above would mostly repeat those on
  // finished ones.
  EXPECT_GE(stopped, 50);
}

// Own units drawn at random: half the draws give each item to at most one
// node (one per tree when shared) that has it as a candidate, the others take
// any items at all.
std::vector<ItemSet> random_own_units(const GeneratedCase& generated, std::mt19937& random,
                                      bool anything) {
  const Model& model = generated.model;
  std::vector<ItemSet> own(model.nodes.size(), 0);
  // Gives 0 to bound - 1, so the bound must be at least 1: a bound of 0 would wrap around.
  const auto draw = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  if (anything) {
    // Shifting a 64-bit value by 64 is undefined, so the full set is built separately. Three items
    // give 0b111.
    const ItemSet everything = model.items == 64 ? ~ItemSet{0} : (ItemSet{1} << model.items) - 1;
    for (std::size_t v = 0; v < own.size(); ++v) {
      const ItemSet bits = std::uniform_int_distribution<ItemSet>()(random);
      // About one node in four draws from all items and the others from their candidates.
      // broken_rule reports only the first breach, so strays in every node would hide repeated
      // items, counts and caps.
      own[v] = draw(4) == 0 ? bits & everything : bits & model.nodes[v].candidates;
    }
    return own;
  }
  for (std::size_t item = 0; item < model.items; ++item) {
    std::map<std::size_t, std::vector<std::size_t>> by_tree;
    for (std::size_t v = 0; v < own.size(); ++v) {
      // Under the exclusive rule all nodes share key 0, so the item goes to one node at most; when
      // shared, each requirement makes its own choice.
      if ((model.nodes[v].candidates >> item & 1) != 0) {
        by_tree[generated.share ? model.nodes[v].requirement : 0].push_back(v);
      }
    }
    for (const auto& [tree, nodes] : by_tree) {
      // One outcome more than there are nodes: with two nodes, 0 and 1 pick one and 2 leaves the
      // item unused.
      const std::size_t choice = draw(nodes.size() + 1);
      if (choice < nodes.size()) {
        own[nodes[choice]] |= ItemSet{1} << item;
      }
    }
  }
  return own;
}

TEST(AuditReference, EvaluatorAgreesWithTheReferenceOnRandomEvaluations) {
  // One generator runs through all cases, so what a seed draws depends on the draws before it;
  // changing the loops changes every later evaluation.
  std::mt19937 random(24);
  std::map<std::string, int> broken;
  int valid = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    const GeneratedCase generated = generated_case(seed);
    const Model& model = generated.model;
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    for (int draw = 0; draw < 40; ++draw) {
      const std::vector<ItemSet> own = random_own_units(generated, random, draw % 2 == 1);
      reference::Tally tallied;
      reference::tally(model, own, tallied);
      const char* rule = reference::broken_rule(model, own, generated.share, tallied);
      const auto expected = reference::judge(model, own, generated.share);
      audit::Evaluation evaluation = reference::to_evaluation(model, own);
      // The counts handed over are the tally's even when a rule is broken, so a rejection must
      // come from the rule itself and not from inconsistent counts.
      ASSERT_EQ(audit::evaluate(generated.instance, evaluation, generated.share), expected)
          << (rule != nullptr ? rule : "valid") << "; own units "
          << ::testing::PrintToString(evaluation.own_units);
      if (rule != nullptr) {
        ++broken[rule];
        continue;
      }
      ++valid;
      // A document without SELECT nodes has nothing to index, and the modulo below would divide by
      // zero.
      if (model.nodes.empty()) {
        continue;
      }
      // The counts it is given must be those its own units imply.
      const std::size_t v = static_cast<std::size_t>(draw) % model.nodes.size();
      // One field is altered per draw. Draw 4 on three nodes picks node 1 and case 1, flipping
      // satisfied[1] while its count stays as it was.
      switch (draw % 3) {
        case 0:
          ++evaluation.count[v];
          break;
        case 1:
          evaluation.satisfied[v] = !evaluation.satisfied[v];
          break;
        default:
          if (evaluation.limit_used.empty()) {
            // This continues the draw loop, not the switch: with no LIMIT nothing was altered, and
            // the evaluation would rightly be accepted.
            continue;
          }
          ++evaluation.limit_used[v % evaluation.limit_used.size()];
      }
      EXPECT_FALSE(audit::evaluate(generated.instance, evaluation, generated.share).has_value());
    }
  }
  EXPECT_GE(valid, 1000);
  for (const std::string_view rule :
       {"an own unit that is no candidate", "an item in two nodes", "an item twice in one tree",
        "a count over its upper", "over a cap", "over a LIMIT"}) {
    // The names must match the texts broken_rule returns. The two about repeated items come from
    // the exclusive and the shared mode, so both modes have to occur often enough.
    EXPECT_GE(broken[std::string(rule)], 50) << rule;
  }
}

}  // namespace
}  // namespace zavuro::testing
