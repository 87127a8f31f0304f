#pragma once

// The bounds kept by choosing, kept on a unit assignment's network that was
// built without a choice. The use of every atom and bound follows the
// network's changes (counted from its journal, and given back when they are
// undone). A full bound takes no further item: its atoms keep the items
// they use and its unused gates close, which is enough, as one unit moves at
// most one more item into a bound. The bounds may also be opened for a
// while, and a bound gone over its cap brought back by moving units off its
// items.

#include <cstdint>
#include <utility>
#include <vector>

#include "audit/flow_network.hpp"
#include "audit/item_bounds.hpp"
#include "audit/part_flow.hpp"
#include "audit/part_shape.hpp"

namespace zavuro::audit {

class ChosenBoundKeeping {
 public:
  // `active`: the network was built without a choice and some bound is kept
  // by choosing; otherwise the choice keeps them and nothing here acts.
  ChosenBoundKeeping(const PartShape& shape, const PartBounds& bounds, bool share, bool active,
                     const ItemSide& side, FlowNetwork& network, FlowNetwork::Vertex source,
                     FlowNetwork::Vertex sink);

  bool active() const { return active_; }
  // Sets the capacities the use now calls for: after every change of the
  // flow while holding.
  void hold_full();
  // Every full bound open until `resume_holding`, which holds them again.
  void open();
  void resume_holding();
  // Whether the units keep every bound; then, moving units off the items of
  // bounds over their caps, each onto another item its node may take with
  // the full bounds held: false when some unit finds none (the flow is then
  // left changed: undo it).
  bool within();
  bool bring_within();
  // Per atom: how many of its items the units use.
  ItemChoice used();

  // The network's undo and forgetting of its journal, with the use kept in
  // step.
  void undo_to(std::size_t mark);
  void commit();

  std::uint64_t work() const { return work_; }

 private:
  void sync();
  void count_use(FlowNetwork::ArcId arc, std::int64_t flow);
  void hold(std::size_t atom);  // its capacity as its bounds' use says
  bool move_off(std::size_t atom);
  // An item's vertices: one, or one per tree holding it when shared.
  std::pair<std::size_t, std::size_t> copies(LocalIndex item) const;

  const PartShape& shape_;
  const PartBounds& bounds_;
  bool share_;
  bool active_;
  FlowNetwork& network_;
  FlowNetwork::Vertex source_;
  FlowNetwork::Vertex sink_;
  std::vector<FlowNetwork::ArcId> atom_arcs_;
  std::vector<FlowNetwork::ArcId> item_arcs_;
  std::vector<std::vector<std::size_t>> bound_atoms_;  // per chosen bound: its atoms
  std::vector<std::int32_t>
      arc_atom_;                     // per added arc: the atom it is the capacity or a gate item of
  std::vector<std::uint32_t> used_;  // per atom: items used
  std::vector<std::size_t> held_;    // per chosen bound: items used
  std::vector<std::uint32_t> item_units_;   // per item: units on its vertices, for gates
  std::size_t synced_ = 0;                  // the network's changes counted so far
  bool holding_ = true;                     // full bounds are held
  bool hold_all_ = true;                    // every atom's capacity is to be set again
  std::vector<std::size_t> touched_;        // bounds whose use changed since they were held
  std::vector<std::size_t> touched_atoms_;  // atoms whose use changed since they were held
  std::vector<bool> full_;                  // per chosen bound: full when last held
  std::vector<std::size_t> opened_;         // atoms of full bounds opened since they were held
  std::vector<std::uint32_t> atom_round_;   // per atom: the last round of holding that set it
  std::uint32_t hold_round_ = 0;
  std::uint64_t work_ = 0;
};

}  // namespace zavuro::audit
