/*
 * Computes flows on a graph of residual arc pairs: pair k sits at places 2k and 2k + 1, and the
 * reverse's residual is the flow above the lower bound. Whole flows go through max_flow, which
 * alternates build_levels and push_blocking_flow; meet_lower_bounds uses it to satisfy the bounds,
 * and augment then adds to that flow. Unit changes move along one path at a time and pass through
 * change, whose journal lets undo_to reverse them. Arcs must be added before either whole-flow
 * call creates helper pairs, because arc ids and lower_ are matched by position.
 */
#include "audit/flow_network.hpp"

#include <algorithm>

#include "base/internal_fault.hpp"

namespace zavuro::audit {

void FlowNetwork::clear() {
  arcs_.clear();
  lower_.clear();
  excess_.clear();
  vertex_count_ = 0;
  costly_.clear();
  costly_count_ = 0;
  work_ = 0;
}

FlowNetwork::Vertex FlowNetwork::add_vertex() {
  if (vertex_count_ == outgoing_.size()) {
    outgoing_.emplace_back();
  } else {
    outgoing_[vertex_count_].clear();
  }
  excess_.push_back(0);
  return static_cast<Vertex>(vertex_count_++);
}

// Both halves are appended together at an even place, so either one finds its partner by flipping
// the lowest bit.
FlowNetwork::ArcId FlowNetwork::add_residual_pair(Vertex from, Vertex to, std::int64_t capacity) {
  const ArcId arc = arcs_.size();
  arcs_.push_back({to, capacity});
  arcs_.push_back({from, 0});
  outgoing_[from].push_back(arc);
  outgoing_[to].push_back(arc + 1);
  return arc;
}

FlowNetwork::ArcId FlowNetwork::add_arc(Vertex from, Vertex to, std::int64_t lower,
                                        std::int64_t upper) {
  if (lower < 0 || upper < lower) {
    throw InternalFault("flow network: an arc's bounds are out of order");
  }
  // Only the room above the lower bound enters the residual graph. Bounds 2 to 5 give capacity 3,
  // an excess of +2 at the head and -2 at the tail, which meet_lower_bounds later has to balance.
  const ArcId arc = add_residual_pair(from, to, upper - lower);
  lower_.push_back(lower);
  excess_[to] += lower;
  excess_[from] -= lower;
  return arc / 2;
}

// With both residuals at 0 no search can pass the pair in either direction.
void FlowNetwork::close_pair(ArcId arc) {
  arcs_[arc].residual = 0;
  arcs_[arc + 1].residual = 0;
}

bool FlowNetwork::meet_lower_bounds(Vertex source, Vertex sink) {
  // The classic reduction: a circulation closed by sink -> source, with each
  // lower bound moved to a supply at its head and a demand at its tail.
  const Vertex super_source = add_vertex();
  const Vertex super_sink = add_vertex();
  // Its reverse ends up holding the source-to-sink flow as residual. Closing the pair afterwards
  // keeps augment from cancelling that flow and counting it as new.
  const ArcId closing = add_residual_pair(sink, source, kUnbounded);
  std::vector<ArcId> supply_arcs;
  std::int64_t needed = 0;
  // The two helper vertices are left out. A vertex with 2 units forced in and 5 forced out has
  // excess -3 and gets an arc of capacity 3 to the super sink.
  for (Vertex v = 0; v < super_source; ++v) {
    if (excess_[v] > 0) {
      supply_arcs.push_back(add_residual_pair(super_source, v, excess_[v]));
      needed += excess_[v];
    } else if (excess_[v] < 0) {
      supply_arcs.push_back(add_residual_pair(v, super_sink, -excess_[v]));
    }
  }
  // The lower bounds can be met exactly when every supply arc is filled, so a smaller total means
  // that no such flow exists.
  const bool met = max_flow(super_source, super_sink) == needed;
  // What went round through sink -> source stays as flow from source to
  // sink; the helper arcs take no further part.
  close_pair(closing);
  for (const ArcId arc : supply_arcs) {
    close_pair(arc);
  }
  return met;
}

std::int64_t FlowNetwork::augment(std::span<const Vertex> sources, Vertex sink) {
  Vertex source = sources.front();
  std::vector<ArcId> feeding;
  // Several sources are joined behind one temporary vertex so that a single search starts from all
  // of them. The list must not be empty.
  if (sources.size() > 1) {
    source = add_vertex();
    for (const Vertex from : sources) {
      feeding.push_back(add_residual_pair(source, from, kUnbounded));
    }
  }
  const std::int64_t pushed = max_flow(source, sink);
  for (const ArcId arc : feeding) {
    close_pair(arc);
  }
  return pushed;
}

bool FlowNetwork::add_unit(ArcId arc, Vertex source) {
  const ArcId forward = 2 * arc;
  // push_to changes nothing when it finds no path, so the arc is raised only once a unit has
  // reached its tail.
  if (!push_to(arcs_[forward + 1].to, source)) {
    return false;
  }
  // The arc's bound and flow both rise: its reverse alone changes.
  change(forward, 0, 1);
  return true;
}

bool FlowNetwork::push_unit(ArcId arc, Vertex source) {
  const ArcId forward = 2 * arc;
  // The room is tested first, since push_to would already have moved a unit by the time the arc
  // proved full.
  if (arcs_[forward].residual <= 0 || !push_to(arcs_[forward + 1].to, source)) {
    return false;
  }
  change(forward, -1, 1);
  return true;
}

bool FlowNetwork::push_to(Vertex tail, Vertex source) {
  return (costly_count_ > 0 && push_to(tail, source, true)) || push_to(tail, source, false);
}

void FlowNetwork::set_costly(ArcId arc, bool costly) {
  if (costly_.size() < lower_.size()) {
    costly_.resize(lower_.size(), false);
  }
  if (costly_[arc] != costly) {
    costly_[arc] = costly;
    costly_count_ += costly ? 1 : -1;
  }
}

bool FlowNetwork::push_to(Vertex tail, Vertex source, bool avoid_costly) {
  if (seen_.size() < vertex_count_) {
    seen_.resize(vertex_count_, 0);
    toward_.resize(vertex_count_, 0);
  }
  // A vertex is seen only if its stamp equals this search's number, which spares clearing seen_
  // each time. After a wrap old stamps could match again, so they are wiped.
  if (++search_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    search_ = 1;
  }
  // Backwards from the tail: arc e out of w is the reverse of e ^ 1, which
  // leads from arcs_[e].to into w.
  queue_.assign(1, tail);
  seen_[tail] = search_;
  bool found = tail == source;
  for (std::size_t head = 0; head < queue_.size() && !found; ++head) {
    const Vertex w = queue_[head];
    for (const ArcId e : outgoing_[w]) {
      ++work_;
      const Vertex from = arcs_[e].to;
      const ArcId into = e ^ 1;
      // Only the forward direction of a costly arc is avoided; taking flow back off one stays
      // allowed.
      if (arcs_[into].residual > 0 && seen_[from] != search_ &&
          !(avoid_costly && (into & 1) == 0 && costly_[into / 2])) {
        seen_[from] = search_;
        toward_[from] = into;
        if (from == source) {
          found = true;
          break;
        }
        queue_.push_back(from);
      }
    }
  }
  if (!found) {
    return false;
  }
  // toward_ leads from the source to the tail. When the two coincide, the loop does nothing and
  // the call succeeds.
  for (Vertex at = source; at != tail;) {
    const ArcId e = toward_[at];
    change(e, -1, 1);
    at = arcs_[e].to;
    ++work_;
  }
  return true;
}

FlowNetwork::ArcId FlowNetwork::cancel_unit(ArcId arc, Vertex source, Vertex sink) {
  const ArcId forward = 2 * arc;
  if (arcs_[forward + 1].residual <= 0) {
    throw InternalFault("flow network: a unit cancelled on an arc without flow");
  }
  // Flow falls and room rises by the same unit, so the upper bound stays. remove_unit leaves the
  // room alone and thereby lowers the bound.
  change(forward, 1, -1);
  // On along arcs with flow: in w's list, a forward arc (even) whose reverse
  // has residual carries flow out of w.
  ArcId last = arc;
  // Each step removes a unit of flow, so the walk must end. The given arc itself is returned when
  // its head is already the sink.
  for (Vertex at = arcs_[forward].to; at != sink;) {
    bool stepped = false;
    for (const ArcId e : outgoing_[at]) {
      ++work_;
      if ((e & 1) == 0 && arcs_[e ^ 1].residual > 0) {
        change(e, 1, -1);
        last = e / 2;
        at = arcs_[e].to;
        stepped = true;
        break;
      }
    }
    if (!stepped) {
      throw InternalFault("flow network: flow out of a vertex that none leaves");
    }
  }
  take_back_to(arcs_[forward + 1].to, source);
  return last;
}

void FlowNetwork::remove_unit(ArcId arc, Vertex source) {
  const ArcId forward = 2 * arc;
  if (arcs_[forward + 1].residual <= 0) {
    throw InternalFault("flow network: a unit taken off an arc without flow");
  }
  change(forward, 0, -1);
  take_back_to(arcs_[forward + 1].to, source);
}

void FlowNetwork::take_back_to(Vertex from, Vertex source) {
  // Back along arcs with flow: in w's list, a reverse arc (odd) with
  // residual is an arc into w carrying flow.
  for (Vertex at = from; at != source;) {
    bool stepped = false;
    for (const ArcId e : outgoing_[at]) {
      ++work_;
      if ((e & 1) != 0 && arcs_[e].residual > 0) {
        change(e, -1, 1);
        at = arcs_[e].to;
        stepped = true;
        break;
      }
    }
    if (!stepped) {
      throw InternalFault("flow network: flow into a vertex that none enters");
    }
  }
}

void FlowNetwork::change(ArcId residual_arc, std::int64_t on_arc, std::int64_t on_pair) {
  arcs_[residual_arc].residual += on_arc;
  arcs_[residual_arc ^ 1].residual += on_pair;
  journal_.push_back({residual_arc, on_arc, on_pair});
}

void FlowNetwork::set_upper(ArcId arc, std::int64_t upper) {
  const std::int64_t residual = upper - flow(arc);
  if (residual < 0) {
    throw InternalFault("flow network: an upper bound below the flow");
  }
  // Only the forward residual moves: with flow 3, lowering the bound from 5 to 4 takes the
  // residual from 2 to 1.
  change(2 * arc, residual - arcs_[2 * arc].residual, 0);
}

void FlowNetwork::undo_to(std::size_t mark) {
  while (journal_.size() > mark) {
    const Change& last = journal_.back();
    arcs_[last.residual_arc].residual -= last.on_arc;
    arcs_[last.residual_arc ^ 1].residual -= last.on_pair;
    journal_.pop_back();
    ++work_;
  }
}

std::int64_t FlowNetwork::flow(ArcId arc) const {
  return lower_[arc] + arcs_[2 * arc + 1].residual;
}

// Sets breadth-first distances from the source over arcs with residual. -1 marks a vertex not
// reached, and a sink left at -1 ends max_flow.
bool FlowNetwork::build_levels(Vertex source, Vertex sink) {
  level_.assign(vertex_count_, -1);
  std::vector<Vertex> queue{source};
  level_[source] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const Vertex v = queue[head];
    for (const ArcId arc : outgoing_[v]) {
      ++work_;
      const Vertex to = arcs_[arc].to;
      if (arcs_[arc].residual > 0 && level_[to] < 0) {
        level_[to] = level_[v] + 1;
        queue.push_back(to);
      }
    }
  }
  return level_[sink] >= 0;
}

std::int64_t FlowNetwork::push_blocking_flow(Vertex source, Vertex sink) {
  // Depth-first along the levels without recursion: paths may be as long as
  // the nesting of queries is deep.
  next_arc_.assign(vertex_count_, 0);
  std::int64_t total = 0;
  std::vector<ArcId> path;
  Vertex at = source;
  while (true) {
    if (at == sink) {
      std::int64_t amount = kUnbounded;
      for (const ArcId arc : path) {
        amount = std::min(amount, arcs_[arc].residual);
      }
      for (const ArcId arc : path) {
        arcs_[arc].residual -= amount;
        arcs_[arc ^ 1].residual += amount;
      }
      total += amount;
      path.clear();
      at = source;
      continue;
    }
    bool advanced = false;
    std::vector<ArcId>& out = outgoing_[at];
    // next_arc_ never moves back within a phase, so an arc passed over is not looked at again,
    // even after the walk restarts at the source.
    while (next_arc_[at] < out.size()) {
      const ArcId arc = out[next_arc_[at]];
      ++work_;
      const Vertex to = arcs_[arc].to;
      if (arcs_[arc].residual > 0 && level_[to] == level_[at] + 1) {
        path.push_back(arc);
        at = to;
        advanced = true;
        break;
      }
      ++next_arc_[at];
    }
    if (advanced) {
      continue;
    }
    if (path.empty()) {
      return total;
    }
    // A dead end: no later path passes through it in this phase.
    level_[at] = -1;
    const ArcId back = path.back();
    path.pop_back();
    at = arcs_[back ^ 1].to;
    ++next_arc_[at];
  }
}

std::int64_t FlowNetwork::max_flow(Vertex source, Vertex sink) {
  std::int64_t total = 0;
  while (build_levels(source, sink)) {
    total += push_blocking_flow(source, sink);
  }
  return total;
}

}  // namespace zavuro::audit
