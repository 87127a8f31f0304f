"""The audit as an integer program, solved by OR-Tools CP-SAT or HiGHS.

One linear model serves both solvers (variables, in rows between bounds):

- x[n, i] in {0, 1} for each node n and candidate i: i is an own unit of n;
- s[n] in {0, 1}: n is satisfied;
- count(n) = sum_i x[n, i] + sum over the groups g of n of s[g], with
  count(n) <= upper(n), count(n) >= lower(n) s[n] and
  count(n) <= lower(n) - 1 + (upper(n) - lower(n) + 1) s[n], so that s[n] is
  exactly [count(n) >= lower(n)] (a group with enough units is satisfied
  and takes room in its parent: it cannot be left out);
- caps: sum of x[n, i] over the cap's items <= cap;
- exclusive: sum_n x[n, i] <= 1 per item; shared: the same per tree, and
  u[i] >= x[n, i] marks an item used anywhere;
- LIMITs: sum of the used marks over the LIMIT's items <= cap;
- p[r] <= count(r), p[r] <= lower(r) per top-level SELECT r (progress), and
  q[g] <= count(g), q[g] <= lower(g), q[g] <= lower(g) (1 - s[root(g)]) per
  group g (group progress).

The value is lexicographic, and so is the solve: tier by tier, each tier's
optimum fixed (a row "tier >= optimum") before the next is maximized, from
the previous tier's solution as a hint. The tiers are the satisfied top-level
SELECTs per priority, highest first, then sum p (progress), sum q (group
progress) and sum count(r) - sum p (extra). p and q are only bounded above;
each is maximal once its tier is fixed, so the later tiers read them
exactly. No weights are needed, and the figures stay small integers that
HiGHS's tolerances cannot blur.
"""

from __future__ import annotations

import math
import time
from dataclasses import dataclass
from typing import Dict, List, Optional, Sequence, Tuple

import audit_rules

Terms = List[Tuple[int, int]]  # (variable, coefficient)


@dataclass
class Row:
    terms: Terms
    lower: float
    upper: float


class LinearModel:
    def __init__(self) -> None:
        self.lower: List[int] = []
        self.upper: List[int] = []
        self.rows: List[Row] = []

    def variable(self, lower: int, upper: int) -> int:
        self.lower.append(lower)
        self.upper.append(upper)
        return len(self.lower) - 1

    def row(self, terms: Terms, lower: float = -math.inf, upper: float = math.inf) -> None:
        self.rows.append(Row(terms, lower, upper))


@dataclass
class AuditModel:
    linear: LinearModel
    tiers: List[Tuple[str, Terms]]  # name and objective, most important first
    units: Dict[Tuple[int, int], int]  # (node, item) -> x


def build_model(instance: audit_rules.Instance, share: bool) -> AuditModel:
    model = LinearModel()
    nodes = instance.nodes
    units: Dict[Tuple[int, int], int] = {}
    for v, node in enumerate(nodes):
        for item in sorted(node.candidates):
            units[v, item] = model.variable(0, 1)
    satisfied = [model.variable(0, 1) for _ in nodes]
    count_terms: List[Terms] = []
    for v, node in enumerate(nodes):
        own = [(units[v, item], 1) for item in sorted(node.candidates)]
        terms = own + [(satisfied[g], 1) for g in node.children]
        count_terms.append(terms)
        model.row(terms, upper=node.upper)
        model.row(terms + [(satisfied[v], -node.lower)], lower=0)
        model.row(terms + [(satisfied[v], -(node.upper - node.lower + 1))], upper=node.lower - 1)
        for cap in node.caps:
            model.row([(units[v, item], 1) for item in sorted(cap.items & node.candidates)], upper=cap.cap)
    # Per item and owner (the tree when shared, else one for all): its x.
    by_owner: Dict[Tuple[int, int], Terms] = {}
    for (v, item), x in units.items():
        by_owner.setdefault((nodes[v].requirement if share else 0, item), []).append((x, 1))
    for terms in by_owner.values():
        if len(terms) > 1:
            model.row(terms, upper=1)
    by_item: Dict[int, Terms] = {}
    for (v, item), x in units.items():
        by_item.setdefault(item, []).append((x, 1))
    # Per item a LIMIT holds: the terms that are 1 when it is used anywhere.
    used: Dict[int, Terms] = {}
    for limit in instance.limits:
        for item in limit.items:
            if item in used:
                continue
            xs = by_item.get(item, [])
            if share and len(xs) > 1:
                mark = model.variable(0, 1)
                for x, _ in xs:
                    model.row([(mark, 1), (x, -1)], lower=0)
                used[item] = [(mark, 1)]
            else:
                used[item] = xs
        model.row([term for item in sorted(limit.items) for term in used[item]], upper=limit.cap)
    progress: Terms = []
    for root in instance.roots:
        p = model.variable(0, nodes[root].lower)
        model.row(count_terms[root] + [(p, -1)], lower=0)
        progress.append((p, 1))
    group_progress: Terms = []
    for v, node in enumerate(nodes):
        if node.parent is None:
            continue
        q = model.variable(0, node.lower)
        model.row(count_terms[v] + [(q, -1)], lower=0)
        model.row([(q, 1), (satisfied[instance.root_of(v)], node.lower)], upper=node.lower)
        group_progress.append((q, 1))
    tiers: List[Tuple[str, Terms]] = []
    for priority in instance.tiers():
        roots = [root for root, p in zip(instance.roots, instance.priorities) if p == priority]
        tiers.append(("priority {}".format(priority), [(satisfied[root], 1) for root in roots]))
    extra = [term for root in instance.roots for term in count_terms[root]] + [(p, -1) for p, _ in progress]
    tiers += [("progress", progress), ("group progress", group_progress), ("extra", extra)]
    return AuditModel(model, tiers, units)


@dataclass
class SolveResult:
    value: Optional[audit_rules.Value]  # of the last solution found, evaluated by audit_rules
    tier_optima: List[int]  # the optima of the tiers proved, in order
    proved: bool  # every tier proved optimal
    seconds: float


class CpSatBackend:
    name = "CP-SAT"

    def __init__(self, linear: LinearModel, workers: int) -> None:
        from ortools.sat.python import cp_model

        self._cp_model = cp_model
        self._model = cp_model.CpModel()
        self._vars = [self._model.new_int_var(lo, hi, "") for lo, hi in zip(linear.lower, linear.upper)]
        for row in linear.rows:
            self.add_row(row)
        self._workers = workers

    def _expression(self, terms: Terms):
        return self._cp_model.LinearExpr.weighted_sum([self._vars[v] for v, _ in terms], [c for _, c in terms])

    def add_row(self, row: Row) -> None:
        expression = self._expression(row.terms)
        if row.lower > -math.inf:
            self._model.add(expression >= int(row.lower))
        if row.upper < math.inf:
            self._model.add(expression <= int(row.upper))

    def solve(self, objective: Terms, seconds: float, hint: Optional[List[int]]):
        """(proved optimal, objective value or None, solution or None)."""
        cp_model = self._cp_model
        self._model.maximize(self._expression(objective))
        self._model.clear_hints()
        if hint is not None:
            for var, value in zip(self._vars, hint):
                self._model.add_hint(var, value)
        solver = cp_model.CpSolver()
        solver.parameters.max_time_in_seconds = max(seconds, 0.001)
        solver.parameters.num_workers = self._workers
        status = solver.solve(self._model)
        if status not in (cp_model.OPTIMAL, cp_model.FEASIBLE):
            return False, None, None
        solution = [int(solver.value(var)) for var in self._vars]
        return status == cp_model.OPTIMAL, int(round(solver.objective_value)), solution


class HighsBackend:
    name = "HiGHS"

    def __init__(self, linear: LinearModel) -> None:
        import highspy
        import numpy

        self._highspy = highspy
        self._numpy = numpy
        self._highs = highspy.Highs()
        self._highs.setOptionValue("output_flag", False)
        self._highs.setOptionValue("mip_rel_gap", 0.0)
        n = len(linear.lower)
        self._count = n
        self._highs.addVars(n, numpy.array(linear.lower, dtype=float), numpy.array(linear.upper, dtype=float))
        self._highs.changeColsIntegrality(
            n, numpy.arange(n, dtype=numpy.int32), numpy.array([highspy.HighsVarType.kInteger] * n)
        )
        self._add_rows(linear.rows)
        self._highs.changeObjectiveSense(highspy.ObjSense.kMaximize)

    def _add_rows(self, rows: Sequence[Row]) -> None:
        numpy = self._numpy
        infinity = self._highs.getInfinity()
        starts, indices, values = [], [], []
        for row in rows:
            starts.append(len(indices))
            indices.extend(v for v, _ in row.terms)
            values.extend(c for _, c in row.terms)
        self._highs.addRows(
            len(rows),
            numpy.array([max(row.lower, -infinity) for row in rows], dtype=float),
            numpy.array([min(row.upper, infinity) for row in rows], dtype=float),
            len(indices),
            numpy.array(starts, dtype=numpy.int32),
            numpy.array(indices, dtype=numpy.int32),
            numpy.array(values, dtype=float),
        )

    def add_row(self, row: Row) -> None:
        self._add_rows([row])

    def solve(self, objective: Terms, seconds: float, hint: Optional[List[int]]):
        numpy = self._numpy
        highspy = self._highspy
        costs = numpy.zeros(self._count)
        for v, c in objective:
            costs[v] += c
        self._highs.changeColsCost(self._count, numpy.arange(self._count, dtype=numpy.int32), costs)
        self._highs.setOptionValue("time_limit", max(seconds, 0.001))
        if hint is not None:
            solution = highspy.HighsSolution()
            solution.col_value = [float(value) for value in hint]
            solution.value_valid = True
            self._highs.setSolution(solution)
        self._highs.run()
        status = self._highs.getModelStatus()
        info = self._highs.getInfo()
        if info.primal_solution_status != highspy.SolutionStatus.kSolutionStatusFeasible:
            return False, None, None
        solution = [int(round(value)) for value in self._highs.getSolution().col_value]
        objective_value = sum(c * solution[v] for v, c in objective)
        return status == highspy.HighsModelStatus.kOptimal, objective_value, solution


def solve(
    instance: audit_rules.Instance, share: bool, solver: str, seconds: float = 10.0, workers: int = 8
) -> SolveResult:
    """The best evaluation `solver` ("cp-sat" or "highs") finds within
    `seconds` in all, tier by tier; CP-SAT runs `workers` subsolvers (with
    fewer than 8 its portfolio lacks the ones that prove packing shapes: 4
    workers leave packing of 10 requirements unproved after 10 s, 8 prove it
    in 0.02 s)."""
    start = time.perf_counter()
    model = build_model(instance, share)
    backend = CpSatBackend(model.linear, workers) if solver == "cp-sat" else HighsBackend(model.linear)
    optima: List[int] = []
    solution: Optional[List[int]] = None
    proved = True
    for _, objective in model.tiers:
        left = seconds - (time.perf_counter() - start)
        tier_proved, optimum, found = backend.solve(objective, left, solution)
        if found is not None:
            solution = found
        if not tier_proved or optimum is None:
            proved = False
            break
        optima.append(optimum)
        backend.add_row(Row(objective, optimum, math.inf))
    value = None
    if solution is not None:
        own_units = [[] for _ in instance.nodes]
        for (v, item), x in model.units.items():
            if solution[x] == 1:
                own_units[v].append(item)
        value = audit_rules.evaluate(instance, own_units, share)
        if value is None:
            raise RuntimeError("{}'s solution breaks the audit's rules: the model is wrong".format(backend.name))
    return SolveResult(value, optima, proved, time.perf_counter() - start)

