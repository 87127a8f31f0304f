#pragma once

// A flow network with lower and upper bounds on arcs, solved by Dinic's
// algorithm. Everything is deterministic: arcs are tried in the order they
// were added.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zavuro::audit {

class FlowNetwork {
 public:
  using Vertex = std::uint32_t;
  using ArcId = std::size_t;
  static constexpr std::int64_t kUnbounded = INT64_C(1) << 40;

  // Empties the network for the next computation, keeping its storage.
  void clear();
  Vertex add_vertex();
  // An arc carrying between `lower` and `upper` units.
  ArcId add_arc(Vertex from, Vertex to, std::int64_t lower, std::int64_t upper);

  // Finds a flow from `source` to `sink` meeting every lower bound; false if
  // there is none. Call once, before `augment`.
  bool meet_lower_bounds(Vertex source, Vertex sink);
  // Pushes as much more as possible from any of `sources` to `sink`, keeping
  // every bound, and returns how much was pushed.
  std::int64_t augment(std::span<const Vertex> sources, Vertex sink);

  // Keeps the arc's present flow and takes it out of every later search; its
  // flow is no longer reported.
  void freeze(ArcId arc) { close_pair(2 * arc); }

  // A network without lower bounds may also be changed a unit at a time:
  // `add_unit` raises the arc's upper bound by one and sends one more unit
  // through it, from `source` along the shortest path of the residual network
  // to its tail, or changes nothing and returns false when there is none;
  // `remove_unit` takes one unit off the arc and off a path of flow from
  // `source` to its tail, and lowers the arc's upper bound by one. While every
  // arc into the sink is full, as where each holds a demand, the flow stays a
  // maximum one under the new bounds, so `add_unit` fails only when no flow
  // meets the raised demand.
  bool add_unit(ArcId arc, Vertex source);
  // Sends one more unit through an arc with room, as `add_unit` does, its
  // bound unchanged.
  bool push_unit(ArcId arc, Vertex source);
  // Takes one unit off an arc with flow and off a path of flow through it
  // from `source` to `sink`; returns the arc into `sink` that lost it.
  ArcId cancel_unit(ArcId arc, Vertex source, Vertex sink);
  // An arc those paths pass through only where no path avoids every such
  // arc.
  void set_costly(ArcId arc, bool costly);
  void remove_unit(ArcId arc, Vertex source);
  // Moves the arc's upper bound, never below its flow.
  void set_upper(ArcId arc, std::int64_t upper);
  std::int64_t upper(ArcId arc) const { return flow(arc) + arcs_[2 * arc].residual; }
  // What those changes did, to be undone back to a mark in reverse.
  std::size_t journal_mark() const { return journal_.size(); }
  void undo_to(std::size_t mark);
  void forget_journal() { journal_.clear(); }
  // What the change at a place in the journal did to an added arc's flow.
  std::pair<ArcId, std::int64_t> flow_change(std::size_t entry) const {
    const Change& change = journal_[entry];
    return {change.residual_arc / 2,
            (change.residual_arc & 1) == 0 ? change.on_pair : change.on_arc};
  }

  std::int64_t flow(ArcId arc) const;
  std::size_t arc_count() const { return lower_.size(); }
  // Arcs looked at so far: the unit of work the audit's budget counts.
  std::uint64_t work() const { return work_; }

 private:
  struct Arc {
    Vertex to;
    std::int64_t residual;
  };
  // Arc 2k is the k-th added arc, 2k+1 its reverse.
  ArcId add_residual_pair(Vertex from, Vertex to, std::int64_t capacity);
  void close_pair(ArcId arc);
  std::int64_t max_flow(Vertex source, Vertex sink);
  bool build_levels(Vertex source, Vertex sink);
  std::int64_t push_blocking_flow(Vertex source, Vertex sink);

  std::vector<Arc> arcs_;
  std::vector<std::int64_t> lower_;           // per added arc
  std::vector<std::vector<ArcId>> outgoing_;  // the first vertex_count_ are in use
  std::size_t vertex_count_ = 0;
  std::vector<std::int64_t> excess_;  // lower bounds entering minus leaving, per vertex
  std::vector<std::int32_t> level_;
  std::vector<std::size_t> next_arc_;
  std::vector<std::uint32_t> seen_;  // per vertex: the search that last reached it
  std::uint32_t search_ = 0;
  std::vector<ArcId> toward_;  // per vertex reached: the residual arc out of it that leads on
  std::vector<Vertex> queue_;
  // Finds the shortest path of the residual network from `source` to `tail`
  // and sends a unit along it.
  bool push_to(Vertex tail, Vertex source);
  // Takes one unit off a path of flow from `source` to `from`.
  void take_back_to(Vertex from, Vertex source);
  bool push_to(Vertex tail, Vertex source, bool avoid_costly);
  std::vector<bool> costly_;  // per added arc
  std::int64_t costly_count_ = 0;
  struct Change {
    ArcId residual_arc;    // its pair is residual_arc ^ 1
    std::int64_t on_arc;   // added to its residual
    std::int64_t on_pair;  // added to its pair's
  };
  std::vector<Change> journal_;
  void change(ArcId residual_arc, std::int64_t on_arc, std::int64_t on_pair);
  std::uint64_t work_ = 0;
};

}  // namespace zavuro::audit
