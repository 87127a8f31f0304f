// The audit's satisfied sets, built a unit at a time: a flow network changed
// one unit at a time against a maximum flow computed afresh, the unit
// assignment against the greedy order it documents and the reference's
// rules, and the set search and the solver that start from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.hpp"
#include "audit/audit_parts.hpp"
#include "audit/flow_network.hpp"
#include "audit/item_bounds.hpp"
#include "audit/part_flow.hpp"
#include "audit/part_shape.hpp"
#include "audit/satisfied_set_search.hpp"
#include "audit/unit_assignment.hpp"
#include "audit_generated_cases.hpp"
#include "audit_reference.hpp"
#include "audit_test_support.hpp"

namespace zavuro::testing {
namespace {

using audit::FlowNetwork;
using audit::LocalIndex;
using audit::NodeId;
using reference::ItemSet;
using reference::Model;

// ------------------------------------------------------------ the network

struct TestArc {
  std::size_t from;
  std::size_t to;
  std::int64_t capacity;
};

// The greatest flow, found afresh by shortest augmenting paths over a matrix
// of capacities: small networks only.
std::int64_t max_flow(std::size_t vertices, const std::vector<TestArc>& arcs, std::size_t source,
                      std::size_t sink) {
  std::vector<std::vector<std::int64_t>> residual(vertices, std::vector<std::int64_t>(vertices));
  for (const TestArc& arc : arcs) {
    residual[arc.from][arc.to] += arc.capacity;
  }
  std::int64_t total = 0;
  while (true) {
    std::vector<std::size_t> before(vertices, vertices);
    std::vector<std::size_t> queue{source};
    before[source] = source;
    for (std::size_t head = 0; head < queue.size() && before[sink] == vertices; ++head) {
      for (std::size_t to = 0; to < vertices; ++to) {
        if (residual[queue[head]][to] > 0 && before[to] == vertices) {
          before[to] = queue[head];
          queue.push_back(to);
        }
      }
    }
    if (before[sink] == vertices) {
      return total;
    }
    for (std::size_t at = sink; at != source; at = before[at]) {
      --residual[before[at]][at];
      ++residual[at][before[at]];
    }
    ++total;
  }
}

// Source 0 and sink 1; two middle layers; "demand" vertices, each with an
// arc into the sink that starts with no room.
struct LayeredNetwork {
  std::size_t vertices = 2;
  std::vector<TestArc> arcs;
  std::vector<std::size_t> demands;  // positions in `arcs`
};

LayeredNetwork random_layered_network(std::mt19937& random) {
  const auto draw = [&](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
  };
  LayeredNetwork network;
  std::vector<std::vector<std::size_t>> layers = {{0}};
  for (const int size : {draw(2, 3), draw(2, 4), draw(3, 5)}) {
    std::vector<std::size_t>& layer = layers.emplace_back();
    for (int k = 0; k < size; ++k) {
      layer.push_back(network.vertices++);
    }
  }
  for (std::size_t l = 1; l < layers.size(); ++l) {
    for (const std::size_t to : layers[l]) {
      // At least one arc into every vertex, some of them parallel.
      const std::size_t first =
          layers[l - 1]
                [static_cast<std::size_t>(draw(0, static_cast<int>(layers[l - 1].size()) - 1))];
      network.arcs.push_back({first, to, draw(1, l == 1 ? 3 : 2)});
      for (const std::size_t from : layers[l - 1]) {
        if (draw(0, 2) == 0) {
          network.arcs.push_back({from, to, draw(1, 2)});
        }
      }
    }
  }
  for (const std::size_t demand : layers.back()) {
    network.demands.push_back(network.arcs.size());
    network.arcs.push_back({demand, 1, 0});
  }
  return network;
}

// Every arc within its bounds, every arc into the sink full, and what enters
// each other vertex leaves it.
void expect_valid_flow(const LayeredNetwork& network, const FlowNetwork& flow,
                       const std::vector<FlowNetwork::ArcId>& ids) {
  std::vector<std::int64_t> balance(network.vertices, 0);
  for (std::size_t a = 0; a < network.arcs.size(); ++a) {
    const TestArc& arc = network.arcs[a];
    const std::int64_t carried = flow.flow(ids[a]);
    EXPECT_GE(carried, 0) << "arc " << a;
    EXPECT_LE(carried, arc.capacity) << "arc " << a;
    balance[arc.from] -= carried;
    balance[arc.to] += carried;
  }
  for (const std::size_t a : network.demands) {
    EXPECT_EQ(flow.flow(ids[a]), network.arcs[a].capacity) << "demand arc " << a;
  }
  for (std::size_t v = 2; v < network.vertices; ++v) {
    EXPECT_EQ(balance[v], 0) << "vertex " << v;
  }
}

TEST(AuditFlowNetwork, UnitChangesKeepAMaximumFlow) {
  std::mt19937 random(2027);
  int added = 0;
  int refused = 0;
  int rerouted = 0;
  for (int trial = 0; trial < 600 && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    LayeredNetwork network = random_layered_network(random);
    FlowNetwork flow;
    for (std::size_t v = 0; v < network.vertices; ++v) {
      flow.add_vertex();
    }
    std::vector<FlowNetwork::ArcId> ids;
    for (const TestArc& arc : network.arcs) {
      ids.push_back(flow.add_arc(static_cast<FlowNetwork::Vertex>(arc.from),
                                 static_cast<FlowNetwork::Vertex>(arc.to), 0, arc.capacity));
    }
    for (int change = 0; change < 40; ++change) {
      const std::size_t pick =
          std::uniform_int_distribution<std::size_t>(0, network.demands.size() - 1)(random);
      const std::size_t demand = network.demands[pick];
      std::int64_t& room = network.arcs[demand].capacity;
      SCOPED_TRACE("change " + std::to_string(change) + " on demand arc " + std::to_string(demand));
      if (room > 0 && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
        flow.remove_unit(ids[demand], 0);
        --room;
      } else {
        const std::int64_t held = max_flow(network.vertices, network.arcs, 0, 1);
        ++room;
        const bool larger = max_flow(network.vertices, network.arcs, 0, 1) > held;
        --room;
        std::vector<std::int64_t> before;
        for (const FlowNetwork::ArcId id : ids) {
          before.push_back(flow.flow(id));
        }
        const bool grew = flow.add_unit(ids[demand], 0);
        ASSERT_EQ(grew, larger);
        if (grew) {
          ++room;
          ++added;
          bool undid = false;
          for (std::size_t a = 0; a < ids.size(); ++a) {
            undid = undid || flow.flow(ids[a]) < before[a];
          }
          rerouted += undid ? 1 : 0;
        } else {
          ++refused;
          for (std::size_t a = 0; a < ids.size(); ++a) {
            EXPECT_EQ(flow.flow(ids[a]), before[a]) << "a refused unit changed arc " << a;
          }
        }
      }
      expect_valid_flow(network, flow, ids);
    }
  }
  // Enough of each outcome for the property to have been tried.
  EXPECT_GE(added, 4000);
  EXPECT_GE(refused, 4000);
  EXPECT_GE(rerouted, 250);
}

TEST(AuditFlowNetwork, AUnitReroutesOneAlreadySent) {
  // s -> x and s -> y, one unit each; x reaches both demands, y only the
  // first. The first demand's unit goes through x (its arc comes first), so
  // the second demand's only path takes it back: s -> y -> d1, d1 -> x
  // undone, x -> d2.
  FlowNetwork flow;
  for (int v = 0; v < 6; ++v) {
    flow.add_vertex();
  }
  const FlowNetwork::Vertex s = 0, t = 1, x = 2, y = 3, d1 = 4, d2 = 5;
  flow.add_arc(s, x, 0, 1);
  flow.add_arc(s, y, 0, 1);
  const auto x_d1 = flow.add_arc(x, d1, 0, 1);
  const auto y_d1 = flow.add_arc(y, d1, 0, 1);
  const auto x_d2 = flow.add_arc(x, d2, 0, 1);
  const auto first = flow.add_arc(d1, t, 0, 0);
  const auto second = flow.add_arc(d2, t, 0, 0);
  ASSERT_TRUE(flow.add_unit(first, s));
  EXPECT_EQ(flow.flow(x_d1), 1);
  EXPECT_EQ(flow.flow(y_d1), 0);
  ASSERT_TRUE(flow.add_unit(second, s));
  EXPECT_EQ(flow.flow(x_d1), 0);
  EXPECT_EQ(flow.flow(y_d1), 1);
  EXPECT_EQ(flow.flow(x_d2), 1);
  EXPECT_EQ(flow.flow(first), 1);
  EXPECT_EQ(flow.flow(second), 1);
  // Both units of the source are out: a third has no path.
  EXPECT_FALSE(flow.add_unit(first, s));
  EXPECT_FALSE(flow.add_unit(second, s));
  // Taking the first demand's unit back leaves room for nothing more at the
  // second (x -> d2 is full), but for the first again.
  flow.remove_unit(first, s);
  EXPECT_EQ(flow.flow(first), 0);
  EXPECT_EQ(flow.flow(x_d2), 1);
  EXPECT_FALSE(flow.add_unit(second, s));
  EXPECT_TRUE(flow.add_unit(first, s));
}

// ------------------------------------------------------ a part, prepared

// What a unit assignment is built from: a part's shape and bounds and an item
// choice that keeps every bound (the first the enumeration gives).
struct PreparedPart {
  audit::AuditPart part;
  audit::PartShape shape;
  audit::PartBounds bounds;
  audit::ItemChoice choice;
  audit::UsableItems usable;
};

// In a deque, so that the assignments' references stay put.
std::deque<PreparedPart> prepare_parts(const audit::AuditInstance& instance, bool share) {
  std::deque<PreparedPart> prepared;
  for (audit::AuditPart& part :
       audit::split_into_parts(instance, share, audit::binding_limits(instance))) {
    PreparedPart& one = prepared.emplace_back();
    one.part = std::move(part);
    one.shape = audit::shape_part(instance, one.part);
    one.bounds = audit::arrange_bounds(instance, one.part, one.shape, share);
    std::vector<std::size_t> order(one.bounds.atoms.size());
    for (std::size_t a = 0; a < order.size(); ++a) {
      order[a] = a;
    }
    audit::for_each_item_choice(
        one.bounds, order,
        [&](const audit::ItemChoice& choice) {
          one.choice = choice;
          return false;
        },
        [](std::uint64_t) { return true; });
    std::uint64_t work = 0;
    one.usable = audit::usable_items(one.shape, one.bounds, one.choice, work);
  }
  return prepared;
}

audit::UnitAssignment assignment_for(const audit::AuditInstance& instance, const PreparedPart& part,
                                     bool share) {
  return audit::UnitAssignment(instance, part.shape, part.bounds, part.choice, part.usable, share);
}

std::vector<LocalIndex> roots_of(const audit::PartShape& shape) {
  std::vector<LocalIndex> roots;
  for (const LocalIndex v : shape.decision_order) {
    if (shape.parent[v] == audit::kNoLocal) {
      roots.push_back(v);
    }
  }
  return roots;
}

// Per node of the instance: how many own units the set holds.
using Profile = std::vector<std::uint32_t>;

Profile profile_of(const audit::UnitAssignment& assignment, const PreparedPart& part,
                   std::size_t node_count) {
  Profile profile(node_count, 0);
  for (const LocalIndex root : roots_of(part.shape)) {
    for (const auto& [v, own] : assignment.held(root)) {
      profile[part.shape.nodes[v]] = own;
    }
  }
  return profile;
}

// Every node of the set holds exactly what it still needs: its lower, from
// own units and groups of the set.
void expect_exact_set(const audit::UnitAssignment& assignment, const PreparedPart& part,
                      const audit::AuditInstance& instance, const Profile& profile) {
  const audit::PartShape& shape = part.shape;
  std::vector<std::size_t> count(shape.nodes.size(), 0);
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    const NodeId node = shape.nodes[v];
    if (!assignment.in_set(v)) {
      EXPECT_EQ(profile[node], 0u) << "node " << node << " holds units outside the set";
      continue;
    }
    count[v] += profile[node];
    if (shape.parent[v] != audit::kNoLocal) {
      ++count[shape.parent[v]];
    }
  }
  for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
    if (assignment.in_set(v)) {
      EXPECT_EQ(count[v], instance.nodes[shape.nodes[v]].lower) << "node " << shape.nodes[v];
    }
  }
}

// Every way of giving own units that keeps every rule, by how many each node
// gets: the reference's enumeration of assignments, item by item.
std::set<Profile> valid_profiles(const Model& model, bool share) {
  const reference::ItemSlots slots = reference::item_slots(model, share);
  std::vector<std::size_t> choice(slots.item.size(), 0);
  std::vector<ItemSet> own(model.nodes.size());
  std::set<Profile> profiles;
  reference::Tally tallied;
  while (true) {
    std::fill(own.begin(), own.end(), 0);
    for (std::size_t s = 0; s < choice.size(); ++s) {
      if (choice[s] > 0) {
        own[slots.nodes[s][choice[s] - 1]] |= ItemSet{1} << slots.item[s];
      }
    }
    reference::tally(model, own, tallied);
    if (reference::broken_rule(model, own, share, tallied) == nullptr) {
      Profile profile;
      for (const ItemSet units : own) {
        profile.push_back(static_cast<std::uint32_t>(reference::size_of(units)));
      }
      profiles.insert(std::move(profile));
    }
    std::size_t s = 0;
    while (s < choice.size() && choice[s] == slots.nodes[s].size()) {
      choice[s++] = 0;
    }
    if (s == choice.size()) {
      return profiles;
    }
    ++choice[s];
  }
}

// The order `satisfy` documents, on the reference: own units first, as many
// as some valid evaluation allows with what is held, then each group in turn
// the same way, until the node has its lower; nothing kept when it falls
// short.
struct GreedyReference {
  const Model& model;
  const std::set<Profile>& valid;
  Profile held = Profile(model.nodes.size(), 0);

  bool satisfy(std::size_t node) {
    std::size_t have = 0;
    const std::size_t lower = model.nodes[node].lower;
    while (have < lower) {
      ++held[node];
      if (valid.count(held) == 0) {
        --held[node];
        break;
      }
      ++have;
    }
    for (const std::size_t group : model.nodes[node].groups) {
      if (have >= lower) {
        break;
      }
      have += satisfy(group) ? 1 : 0;
    }
    if (have < lower) {
      release(node);
      return false;
    }
    return true;
  }

  void release(std::size_t node) {
    held[node] = 0;
    for (const std::size_t group : model.nodes[node].groups) {
      release(group);
    }
  }
};

constexpr std::size_t kLargestProfileEnumeration = std::size_t{1} << 13;

TEST(AuditUnitAssignment, FollowsItsGreedyOrderAndHoldsOnlyValidSets) {
  std::mt19937 random(7);
  int compared = 0;
  int exact_parts = 0;
  int chosen_parts = 0;
  std::map<std::string, int> seen;
  for (std::uint32_t seed = 1; compared < 800 && !HasFailure(); ++seed) {
    const GeneratedCase generated = generated_case(seed);
    const Model& model = generated.model;
    if (reference::assignment_count(model, generated.share) > kLargestProfileEnumeration) {
      continue;
    }
    ++compared;
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    const std::set<Profile> valid = valid_profiles(model, generated.share);
    const audit::AuditInstance& instance = generated.instance;
    const std::size_t n = instance.nodes.size();
    const std::deque<PreparedPart> parts = prepare_parts(instance, generated.share);
    for (const PreparedPart& part : parts) {
      const audit::PartShape& shape = part.shape;
      // Without bounds kept by choosing, the network holds every rule
      // exactly, and the greedy order is all that can make `satisfy` fail.
      const bool exact = part.bounds.atoms.empty();
      (exact ? exact_parts : chosen_parts) += 1;
      audit::UnitAssignment assignment = assignment_for(instance, part, generated.share);
      GreedyReference greedy{model, valid};
      const auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const Profile profile = profile_of(assignment, part, n);
        EXPECT_EQ(valid.count(profile), 1u) << "a set no valid evaluation holds";
        expect_exact_set(assignment, part, instance, profile);
        if (exact) {
          EXPECT_EQ(profile, greedy.held);
        }
        return profile;
      };
      const auto satisfy = [&](LocalIndex v) {
        const Profile before = profile_of(assignment, part, n);
        const bool done = assignment.satisfy(v);
        if (exact) {
          EXPECT_EQ(done, greedy.satisfy(shape.nodes[v])) << "satisfy node " << shape.nodes[v];
        }
        if (!done) {
          EXPECT_EQ(profile_of(assignment, part, n), before) << "a failed satisfy changed the set";
          EXPECT_FALSE(assignment.in_set(v));
        }
        ++seen[done ? "satisfied" : "refused"];
        return done;
      };

      // Each node alone, as the solver asks whether it can be satisfied at
      // all.
      for (const LocalIndex v : shape.decision_order) {
        satisfy(v);
        check("satisfied alone");
        assignment.release(v);
        greedy.release(shape.nodes[v]);
        EXPECT_EQ(check("released"), Profile(n, 0));
      }

      // Then trees in and out at random, as the set search moves them.
      const std::vector<LocalIndex> roots = roots_of(shape);
      for (int move = 0; move < 40; ++move) {
        const LocalIndex root =
            roots[std::uniform_int_distribution<std::size_t>(0, roots.size() - 1)(random)];
        if (!assignment.in_set(root)) {
          satisfy(root);
          check("satisfy");
          continue;
        }
        const int kind = std::uniform_int_distribution<int>(0, 2)(random);
        if (kind == 0) {
          assignment.release(root);
          greedy.release(shape.nodes[root]);
          check("release");
          ++seen["released"];
          continue;
        }
        // Out, perhaps another in and out again, and back where it was.
        const Profile before = profile_of(assignment, part, n);
        const Profile greedy_before = greedy.held;
        const audit::UnitAssignment::Held held = assignment.held(root);
        assignment.release(root);
        greedy.release(shape.nodes[root]);
        if (kind == 2) {
          for (const LocalIndex other : roots) {
            if (other != root && !assignment.in_set(other)) {
              if (satisfy(other)) {
                check("satisfy another");
                assignment.release(other);
                greedy.release(shape.nodes[other]);
              }
              break;
            }
          }
        }
        EXPECT_TRUE(assignment.restore(held));
        greedy.held = greedy_before;
        EXPECT_EQ(check("restore"), before);
        ++seen["restored"];
      }
    }
  }
  EXPECT_EQ(compared, 800);
  EXPECT_GE(exact_parts, 800);
  EXPECT_GE(chosen_parts, 40);
  for (const char* outcome : {"satisfied", "refused", "released", "restored"}) {
    EXPECT_GE(seen[outcome], 1000) << outcome;
  }
}

// One row: nodes satisfied in turn, each with what `satisfy` answers in the
// order it documents, and then what each node of the set holds of its own
// units (nodes not listed are out of the set).
struct SatisfyCase {
  std::string name;
  std::string document;
  audit::StudentRecord record;
  std::vector<std::pair<NodeId, bool>> satisfy;
  std::map<NodeId, std::uint32_t> held;
  bool share = false;
};

const std::string kLanguage =
    "SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],"
    " PLACEMENT(\"Language\")] : \"Second-year language\";";
const std::string kScience =
    "SELECT 1 FROM [SELECT 2 FROM [SELECT 1 FROM [PHYS 2210, PHYS 2220],"
    " SELECT 1 FROM [CHEM 1210, CHEM 1220]], BIO 1010] : \"Science\";";
const std::string kEnvironment =
    "SELECT 4 FROM [TAG(\"E\"), SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999)] : \"Electives\";";
const std::string kOneFromY =
    "SELECT 3 FROM [SELECT 0-2 FROM TAG(\"X\"), SELECT 1 FROM TAG(\"Y\")] : \"Three, one Y\";";
const std::string kResearch =
    "SELECT 2 FROM RANGE(CSCI 4000, CSCI 4999) : \"Electives\";"
    " LIMIT 1 FROM [CSCI 4950, CSCI 4990] : \"Research\";";
const std::string kThreeWant =
    "SELECT 1 FROM PHIL 1010 : \"A\"; SELECT 1 FROM PHIL 1010 : \"B\";"
    " SELECT 2 FROM [PHIL 1010, SELECT 1 FROM PHIL 1010] : \"C\";";

std::vector<SatisfyCase> satisfy_cases() {
  const std::vector<std::string> e = {"E"};
  const std::vector<std::string> x = {"X"};
  const audit::StudentRecord languages =
      make_record({{"SPAN 2010"}, {"SPAN 2020"}, {"FREN 2010"}, {"FREN 2020"}}, {"Language"});
  return {
      {"own units",
       "SELECT 2 FROM TAG(\"X\") : \"two\";",
       make_record({{"ART 1010", x}, {"ART 1020", x}, {"ART 1030", x}}),
       {{0, true}},
       {{0, 2}}},
      {"too few own units",
       "SELECT 2 FROM TAG(\"X\") : \"two\";",
       make_record({{"ART 1010", x}, {"ART 1020"}}),
       {{0, false}},
       {}},
      // Nodes: 0 the requirement, 1 Spanish, 2 French.
      {"the first sequence",
       kLanguage,
       make_record({{"SPAN 2010"}, {"SPAN 2020"}}),
       {{0, true}},
       {{0, 0}, {1, 2}}},
      {"the second sequence, after the first falls short",
       kLanguage,
       make_record({{"SPAN 2010"}, {"FREN 2010"}, {"FREN 2020"}}),
       {{0, true}},
       {{0, 0}, {2, 2}}},
      {"a mixed pair completes neither sequence",
       kLanguage,
       make_record({{"SPAN 2010"}, {"FREN 2020"}}),
       {{0, false}},
       {}},
      {"the placement, an own unit",
       kLanguage,
       make_record({}, {"Language"}),
       {{0, true}},
       {{0, 1}}},
      // The solver's answer is the Spanish sequence; the greedy order takes
      // own units first.
      {"own units before any sequence", kLanguage, languages, {{0, true}}, {{0, 1}}},
      {"a sequence alone", kLanguage, languages, {{1, true}}, {{1, 2}}},
      // Nodes: 0 the requirement, 1 both sciences, 2 physics, 3 chemistry.
      {"a group of groups",
       kScience,
       make_record({{"PHYS 2220"}, {"CHEM 1210"}}),
       {{0, true}},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"half a group of groups",
       kScience,
       make_record({{"PHYS 2210"}, {"PHYS 2220"}}),
       {{0, false}},
       {}},
      // Nodes: 0 the requirement, 1 its first group, 2 and 3 that group's
      // groups, 4 its second group. The first group is met through PHIL 1010,
      // which the second group then lacks; PHIL 1020 would have met the first
      // too. The order is greedy, and the solver's flow decides such nodes.
      {"the greedy order misses a group of groups",
       "SELECT 2 FROM [SELECT 1 FROM [SELECT 1 FROM PHIL 1010, SELECT 1 FROM PHIL 1020],"
       " SELECT 1 FROM PHIL 1010] : \"r\";",
       make_record({{"PHIL 1010"}, {"PHIL 1020"}}),
       {{0, false}},
       {}},
      {"a cap over the own leaves",
       kEnvironment,
       make_record({{"MATH 1010", e},
                    {"MATH 2010", e},
                    {"MATH 3010", e},
                    {"ENVS 3010", e},
                    {"ENVS 3020", e}}),
       {{0, false}},
       {}},
      {"a cap over the own leaves, met",
       kEnvironment,
       make_record({{"MATH 1010", e},
                    {"MATH 2010", e},
                    {"ENVS 3010", e},
                    {"ENVS 3020", e},
                    {"ENVS 3030", e}}),
       {{0, true}},
       {{0, 4}}},
      // Nodes: 0 the requirement, 1 the group of one Y. The cap leaves room
      // for two own units, and the Y course, first in the record, goes to the
      // group.
      {"a cap, then the group",
       kOneFromY,
       make_record({{"HIST 1010", {"X", "Y"}}, {"ART 1010", x}, {"ART 1020", x}}),
       {{0, true}},
       {{0, 2}, {1, 1}}},
      {"a LIMIT capacity holds a course back",
       kResearch,
       make_record({{"CSCI 4950"}, {"CSCI 4990"}}),
       {{0, false}},
       {}},
      {"a LIMIT capacity, met with another course",
       kResearch,
       make_record({{"CSCI 4950"}, {"CSCI 4990"}, {"CSCI 4100"}}),
       {{0, true}},
       {{0, 2}}},
      {"a LIMIT capacity between trees",
       "SELECT 1 FROM CSCI 4950 : \"a\"; SELECT 1 FROM CSCI 4990 : \"b\";"
       " LIMIT 1 FROM [CSCI 4950, CSCI 4990] : \"Research\";",
       make_record({{"CSCI 4950"}, {"CSCI 4990"}}),
       {{0, true}, {1, false}},
       {{0, 1}}},
      // The second tree takes PHIL 1010 back from the first, which moves to
      // PHIL 1020.
      {"a unit moved between trees",
       "SELECT 1 FROM [PHIL 1010, PHIL 1020] : \"A\"; SELECT 2 FROM [PHIL 1010, PHIL 1030] : "
       "\"B\";",
       make_record({{"PHIL 1010"}, {"PHIL 1020"}, {"PHIL 1030"}}),
       {{0, true}, {1, true}},
       {{0, 1}, {1, 2}}},
      // Nodes: 0 A, 1 B, 2 C, 3 C's group.
      {"exclusive: one requirement per course",
       kThreeWant,
       make_record({{"PHIL 1010"}}),
       {{0, true}, {1, false}, {2, false}},
       {{0, 1}}},
      {"shared: once in each tree",
       kThreeWant,
       make_record({{"PHIL 1010"}}),
       {{0, true}, {1, true}, {2, false}},
       {{0, 1}, {1, 1}},
       true},
      // Shared, the LIMIT is kept by choosing; the first choice leaves CSCI
      // 4950 usable, not CSCI 4990.
      {"shared: a LIMIT kept by the choice",
       "SELECT 1 FROM [CSCI 4950, CSCI 4990] : \"a\"; SELECT 1 FROM CSCI 4990 : \"b\";"
       " LIMIT 1 FROM [CSCI 4950, CSCI 4990] : \"Research\";",
       make_record({{"CSCI 4950"}, {"CSCI 4990"}}),
       {{0, true}, {1, false}},
       {{0, 1}},
       true},
  };
}

TEST(AuditUnitAssignment, SatisfiesInTheOrderItDocuments) {
  for (const SatisfyCase& row : satisfy_cases()) {
    SCOPED_TRACE(row.name + "\n" + row.document);
    const QORQueryFile document = parse_document(row.document);
    const audit::AuditInstance instance = audit::build_instance(document, row.record);
    const std::deque<PreparedPart> parts = prepare_parts(instance, row.share);
    std::deque<audit::UnitAssignment> assignments;
    std::vector<std::pair<std::size_t, LocalIndex>> where(instance.nodes.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
      assignments.emplace_back(instance, parts[p].shape, parts[p].bounds, parts[p].choice,
                               parts[p].usable, row.share);
      for (LocalIndex v = 0; v < parts[p].shape.nodes.size(); ++v) {
        where[parts[p].shape.nodes[v]] = {p, v};
      }
    }
    for (const auto& [node, expected] : row.satisfy) {
      const auto [p, v] = where[node];
      EXPECT_EQ(assignments[p].satisfy(v), expected) << "satisfy node " << node;
    }
    Profile profile(instance.nodes.size(), 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const Profile part_profile = profile_of(assignments[p], parts[p], instance.nodes.size());
      expect_exact_set(assignments[p], parts[p], instance, part_profile);
      for (std::size_t v = 0; v < profile.size(); ++v) {
        profile[v] += part_profile[v];
      }
    }
    for (NodeId node = 0; node < instance.nodes.size(); ++node) {
      const auto [p, v] = where[node];
      const auto held = row.held.find(node);
      EXPECT_EQ(assignments[p].in_set(v), held != row.held.end()) << "node " << node;
      EXPECT_EQ(profile[node], held != row.held.end() ? held->second : 0) << "node " << node;
    }
    // What the row expects holds under the reference's rules.
    const Model model = reference::read_model(document, row.record);
    EXPECT_EQ(valid_profiles(model, row.share).count(profile), 1u);
  }
}

// ------------------------------------------------------ the set search

// Per node, the priority tier of its requirement (0 the highest), as the
// solver numbers them, and how many tiers there are.
std::pair<std::vector<std::size_t>, std::size_t> tiers_of_nodes(
    const audit::AuditInstance& instance) {
  std::set<std::uint16_t, std::greater<>> priorities;
  for (std::size_t r = 0; r < instance.requirement_root.size(); ++r) {
    if (instance.requirement_root[r] != audit::kNoNode) {
      priorities.insert(instance.requirement_priority[r]);
    }
  }
  std::vector<std::size_t> tier;
  for (const audit::SelectNode& node : instance.nodes) {
    const std::uint16_t priority = instance.requirement_priority[node.requirement];
    tier.push_back(
        static_cast<std::size_t>(std::distance(priorities.begin(), priorities.find(priority))));
  }
  return {tier, priorities.size()};
}

// What the set search finds on every part of an instance, made an
// evaluation as the solver makes it: the full flow with the set decided
// satisfied and every other node unsatisfied.
struct SearchedSets {
  std::vector<bool> satisfied;      // per node: in a set found
  std::vector<std::size_t> tiers;   // per tier: roots in a set found
  std::vector<std::size_t> greedy;  // per tier: roots the decision order alone satisfies
  std::vector<ItemSet> own;         // per node: the full flows' own units
  bool every_flow_found = true;
};

SearchedSets search_every_part(const audit::AuditInstance& instance, bool share,
                               std::uint64_t work_limit = UINT64_MAX) {
  const auto [tier_of, tier_count] = tiers_of_nodes(instance);
  SearchedSets found{
      std::vector<bool>(instance.nodes.size(), false), std::vector<std::size_t>(tier_count, 0),
      std::vector<std::size_t>(tier_count, 0), std::vector<ItemSet>(instance.nodes.size(), 0)};
  for (const PreparedPart& part : prepare_parts(instance, share)) {
    const audit::PartShape& shape = part.shape;
    std::vector<std::size_t> tier_of_node;
    for (const NodeId node : shape.nodes) {
      tier_of_node.push_back(tier_of[node]);
    }
    {
      audit::UnitAssignment greedy = assignment_for(instance, part, share);
      for (const LocalIndex root : roots_of(shape)) {
        found.greedy[tier_of_node[root]] += greedy.satisfy(root) ? 1 : 0;
      }
    }
    audit::UnitAssignment assignment = assignment_for(instance, part, share);
    const std::vector<bool> satisfied =
        audit::search_satisfied_set(assignment, shape, tier_of_node, tier_count, work_limit)
            .satisfied;
    std::vector<audit::Decision> decisions;
    for (LocalIndex v = 0; v < shape.nodes.size(); ++v) {
      decisions.push_back(satisfied[v] ? audit::Decision::Satisfied : audit::Decision::Unsatisfied);
      found.satisfied[shape.nodes[v]] = satisfied[v];
      if (satisfied[v] && shape.parent[v] == audit::kNoLocal) {
        ++found.tiers[tier_of_node[v]];
      }
    }
    FlowNetwork network;
    std::uint64_t work = 0;
    const auto flow = audit::solve_part_flow(instance, shape, part.bounds, decisions, part.choice,
                                             part.usable, share, network, work);
    if (!flow) {
      found.every_flow_found = false;
      continue;
    }
    for (const auto& [node, item] : flow->units) {
      found.own[shape.nodes[node]] |= ItemSet{1} << shape.items[item];
    }
  }
  return found;
}

std::vector<std::size_t> tier_counts(const audit::AuditValue& value) {
  std::vector<std::size_t> counts;
  for (const auto& [priority, satisfied] : value.satisfied_by_priority) {
    counts.push_back(satisfied);
  }
  return counts;
}

TEST(AuditSatisfiedSetSearch, FindsSetsThatHoldAndNeverPassTheOptimum) {
  int compared = 0;
  for (std::uint32_t seed = 1; compared < 1000 && !HasFailure(); ++seed) {
    const GeneratedCase generated = generated_case(seed, seed % 2 == 0);
    const Model& model = generated.model;
    if (reference::assignment_count(model, generated.share) > kLargestProfileEnumeration * 8) {
      continue;
    }
    ++compared;
    SCOPED_TRACE("seed " + std::to_string(seed) + (generated.share ? " shared\n" : " exclusive\n") +
                 generated.text + record_text(generated.record));
    const auto best = reference::brute_force_by_item(model, generated.share);
    ASSERT_TRUE(best.has_value());
    // Stopped early too, as the solver's share of the budget stops it.
    for (const std::uint64_t work_limit : {std::uint64_t{0}, std::uint64_t{64}, UINT64_MAX}) {
      SCOPED_TRACE("work limit " + std::to_string(work_limit));
      const SearchedSets found = search_every_part(generated.instance, generated.share, work_limit);
      ASSERT_TRUE(found.every_flow_found) << "a set found has no flow";
      const auto judged = reference::judge(model, found.own, generated.share);
      ASSERT_TRUE(judged.has_value()) << "the flow of a set found breaks a rule";
      reference::Tally tallied;
      reference::tally(model, found.own, tallied);
      for (std::size_t v = 0; v < model.nodes.size(); ++v) {
        if (found.satisfied[v]) {
          EXPECT_TRUE(tallied.satisfied[v]) << "node " << v << " of the set is not satisfied";
        }
      }
      EXPECT_LE(found.tiers, tier_counts(best->value));
      if (work_limit == UINT64_MAX) {
        EXPECT_GE(found.tiers, found.greedy) << "worse than the decision order alone";
      }
    }
  }
  EXPECT_EQ(compared, 1000);
}

// One row: requirements the decision order alone leaves unmet, where moving
// one tree out lets more in; `met` per requirement (false for a LIMIT).
struct SetSearchCase {
  std::string name;
  std::string document;
  audit::StudentRecord record;
  std::vector<bool> greedy;
  std::vector<bool> met;
};

std::vector<SetSearchCase> set_search_cases() {
  return {
      // The first takes the first sequence, holding MATH 1020, the second's
      // only sequence needs: the first moves to its other sequence.
      {"two sequences sharing a course",
       "SELECT 1 FROM [SELECT 2 FROM [MATH 1010, MATH 1020], SELECT 2 FROM [MATH 1030, MATH 1040]]"
       " : \"a\"; SELECT 1 FROM [SELECT 2 FROM [MATH 1020, MATH 1050]] : \"b\";",
       make_record({{"MATH 1010"}, {"MATH 1020"}, {"MATH 1030"}, {"MATH 1040"}, {"MATH 1050"}}),
       {true, false},
       {true, true}},
      {"one out, two in",
       "SELECT 2 FROM [PHIL 1010, PHIL 1020] : \"both\"; SELECT 1 FROM PHIL 1010 : \"one\";"
       " SELECT 1 FROM PHIL 1020 : \"other\";",
       make_record({{"PHIL 1010"}, {"PHIL 1020"}}),
       {true, false, false},
       {false, true, true}},
      // The same, but the first at a higher priority: one there outweighs
      // two below.
      {"one at a higher priority is kept",
       "SELECT 2 FROM [PHIL 1010, PHIL 1020] : \"both\" : 2; SELECT 1 FROM PHIL 1010 : \"one\";"
       " SELECT 1 FROM PHIL 1020 : \"other\";",
       make_record({{"PHIL 1010"}, {"PHIL 1020"}}),
       {true, false, false},
       {true, false, false}},
      // The first alternative of the first uses the LIMIT's room, which the
      // second needs; the first has another alternative.
      {"an alternative that takes a LIMIT's room",
       "SELECT 1 FROM [SELECT 1 FROM CSCI 4950, SELECT 2 FROM [CSCI 4100, CSCI 4200]] : \"a\";"
       " SELECT 1 FROM CSCI 4990 : \"b\"; LIMIT 1 FROM [CSCI 4950, CSCI 4990] : \"Research\";",
       make_record({{"CSCI 4950"}, {"CSCI 4990"}, {"CSCI 4100"}, {"CSCI 4200"}}),
       {true, false, false},
       {true, true, false}},
  };
}

TEST(AuditSatisfiedSetSearch, OneMoveMendsTheDecisionOrder) {
  for (const SetSearchCase& row : set_search_cases()) {
    SCOPED_TRACE(row.name + "\n" + row.document);
    const QORQueryFile document = parse_document(row.document);
    const audit::AuditInstance instance = audit::build_instance(document, row.record);
    const SearchedSets found = search_every_part(instance, false);
    ASSERT_TRUE(found.every_flow_found);
    std::vector<bool> met;
    for (const NodeId root : instance.requirement_root) {
      met.push_back(root != audit::kNoNode && found.satisfied[root]);
    }
    EXPECT_EQ(met, row.met);
    EXPECT_TRUE(reference::judge(reference::read_model(document, row.record), found.own, false));
    // The rows' answers are the best there are, and the decision order alone
    // gives what the row says.
    const auto best = reference::brute_force(reference::read_model(document, row.record), false);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(found.tiers, tier_counts(best->value));
    std::vector<bool> greedy;
    {
      const std::deque<PreparedPart> parts = prepare_parts(instance, false);
      ASSERT_EQ(parts.size(), 1u);
      audit::UnitAssignment assignment = assignment_for(instance, parts[0], false);
      for (const NodeId root : instance.requirement_root) {
        greedy.push_back(root != audit::kNoNode && assignment.satisfy(root));
      }
    }
    EXPECT_EQ(greedy, row.greedy);
  }
}

// ------------------------------------------------------ the solver

// "One of these two-course sequences, or a placement", each requirement over
// a window of a pool of courses its neighbours share (the benchmark's
// `alternatives`, smaller), drawn from the generator's own output so that
// every standard library draws the same.
struct Alternatives {
  std::string text;
  audit::StudentRecord record;
};

Alternatives alternatives(std::uint32_t seed, int requirements) {
  std::mt19937 random(seed);
  const auto below = [&](int bound) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(bound));
  };
  static constexpr const char* kDepartments[] = {"MATH", "CSCI", "PHYS", "CHEM"};
  std::vector<std::string> pool;
  for (int k = 0; k < 3 * requirements; ++k) {
    std::string& course = pool.emplace_back(kDepartments[k % 4]);
    course += " ";
    course += std::to_string(1000 + 10 * k);
  }
  const int courses = static_cast<int>(pool.size());
  Alternatives drawn;
  for (int i = 0; i < requirements; ++i) {
    const int first = std::max(0, 3 * i - 4);
    const int end = std::min(courses, 3 * i + 8);
    drawn.text += "SELECT 1 FROM [";
    const int sequences = 2 + below(2);
    for (int k = 0; k < sequences; ++k) {
      const int a = first + below(end - first);
      int b = a;
      while (b == a) {
        b = first + below(end - first);
      }
      drawn.text += k > 0 ? ", SELECT 2 FROM [" : "SELECT 2 FROM [";
      drawn.text += pool[static_cast<std::size_t>(a)];
      drawn.text += ", ";
      drawn.text += pool[static_cast<std::size_t>(b)];
      drawn.text += "]";
    }
    if (below(2) == 0) {
      drawn.text += ", PLACEMENT(\"P";
      drawn.text += std::to_string(below(requirements / 4 + 1));
      drawn.text += "\")";
    }
    drawn.text += "] : \"r";
    drawn.text += std::to_string(i);
    drawn.text += "\";\n";
  }
  std::vector<CourseEntry> taken;
  for (const std::string& course : pool) {
    if (below(100) < 60) {
      taken.push_back({course});
    }
  }
  std::vector<std::string> placements;
  for (int k = 0; k < std::max(1, requirements / 10); ++k) {
    placements.push_back("P" + std::to_string(below(requirements / 4 + 1)));
  }
  drawn.record = make_record(taken, placements);
  return drawn;
}

// On each of these, far short of the budget its proof takes, the branch and
// bound alone stops with fewer requirements met than can be: the set search
// finds the optimum.
TEST(AuditSolverWithSetSearch, ReachesTheOptimumOnASmallBudget) {
  struct Row {
    int requirements;
    std::uint32_t seed;
    std::uint64_t budget;
  };
  for (const Row& row : std::vector<Row>{{6, 7, 640},
                                         {6, 11, 640},
                                         {6, 16, 640},
                                         {6, 18, 640},
                                         {6, 19, 640},
                                         {8, 2, 640},
                                         {8, 15, 320}}) {
    const Alternatives drawn = alternatives(row.seed, row.requirements);
    SCOPED_TRACE("seed " + std::to_string(row.seed) + ", budget " + std::to_string(row.budget) +
                 "\n" + drawn.text + record_text(drawn.record));
    const QORQueryFile document = parse_document(drawn.text);
    const audit::AuditResult result =
        audit::run_audit(document, drawn.record, {.step_budget = row.budget});
    EXPECT_FALSE(result.optimal);
    EXPECT_EQ(audit::evaluate(result.instance, result.evaluation, false), result.value);
    const Model model = reference::read_model(document, drawn.record);
    ASSERT_LE(reference::assignment_count(model, false), std::size_t{1} << 17);
    EXPECT_EQ(reference::judge(model, reference::own_sets(result.evaluation.own_units), false),
              result.value);
    const auto best = reference::brute_force_by_item(model, false);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(tier_counts(result.value), tier_counts(best->value));
  }
}

}  // namespace
}  // namespace zavuro::testing
