#pragma once

#include <cstddef>
#include <vector>

#include "audit/audit.hpp"

namespace zavuro::audit {

// What the outputs say beyond the evaluation itself: why a requirement is not
// met and why an item is not used. Computed from the instance and the
// evaluation alone, in time linear in their size; every list is in ascending
// order.

enum class RequirementStatus { Satisfied, InProgress, Partial, Unmet, Limit };

// A candidate of a requirement's open nodes that is not an own unit in its tree.
struct MissedCandidate {
  ItemId item = 0;
  std::vector<std::size_t> used_by;    // requirements whose trees count it
  std::vector<std::size_t> held_back;  // LIMIT requirements at their cap that match it
};

struct RequirementExplanation {
  RequirementStatus status = RequirementStatus::Unmet;
  // SELECT only:
  std::size_t needed = 0;  // root: lower - count when below its lower
  // For a requirement not satisfied, its groups that could still help meet
  // it: those not satisfied with no satisfied node between them and the
  // root, pre-order. The root and these are its open nodes.
  std::vector<NodeId> open_groups;
  std::vector<MissedCandidate> missed;  // only for a requirement not satisfied
  // LIMIT only: the distinct own units anywhere that match it.
  std::vector<ItemId> limited;
};

enum class UnusedReason {
  MatchesNothing,  // candidate of no SELECT node
  HeldBack,        // a LIMIT that matches it is at its cap
  Full,            // no node it could count for takes one more unit within every upper
  Capped,          // as Full, and some of those nodes have room but a cap matching it is full
  NotNeeded,       // only groups that are satisfied, or in satisfied trees, have room for it
  NotChosen,       // none of these: left out by a search that stopped unproved
};

struct UnusedItem {
  ItemId item = 0;
  UnusedReason reason = UnusedReason::MatchesNothing;
  std::vector<std::size_t> requirements;  // HeldBack: the LIMITs; otherwise: where it matches
};

struct Explanation {
  std::vector<RequirementExplanation> requirements;  // per requirement
  std::vector<UnusedItem> unused;                    // items own unit of no node
  // Per node, per cap in it: how many of the node's own units the cap's items hold.
  std::vector<std::vector<std::size_t>> cap_held;
  std::vector<bool> holds_unit;  // per node: it or a group inside it has an own unit
};

Explanation explain(const AuditResult& result);

// The nodes of a requirement's tree in pre-order.
std::vector<NodeId> tree_nodes(const AuditInstance& instance, NodeId root);

// Selector indices from the root down to `node` (empty for the root).
std::vector<std::size_t> node_path(const AuditInstance& instance, NodeId node);

}  // namespace zavuro::audit
