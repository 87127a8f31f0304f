"""The audit's rules (docs/audit.md) read afresh in Python, for the general
solvers' models and the tests' brute force: the instance an audit works on,
built from a document's JSON (`QOR.json()`) and a record, and the value of an
evaluation. Nothing here calls the core's audit: items are merged and matched
here, and a value is computed from the own units alone.

Items are the record's courses (entries of one course merged, except those of
a repeatable course), then its placements, numbered from 0. Nodes are the
top-level SELECTs and their groups (nested queries whose lower is at least
1), in pre-order; a nested query whose lower is 0 is a cap of its parent, read
for its leaves only, as a LIMIT is.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import Any, Dict, FrozenSet, List, Optional, Sequence, Tuple

COURSE_TEXT = re.compile(r"([A-Z&]{3,4}) *([0-9]{4})(L?)\Z")


@dataclass
class Item:
    placement: Optional[str] = None  # the name, for a placement
    department: str = ""
    number: int = 0
    lab: bool = False
    tags: set = field(default_factory=set)
    dists: set = field(default_factory=set)
    major_tags: Dict[str, set] = field(default_factory=dict)
    major_dists: Dict[str, set] = field(default_factory=dict)
    in_progress: bool = False


@dataclass
class Cap:
    cap: int
    items: FrozenSet[int]


@dataclass
class Node:
    requirement: int
    parent: Optional[int]
    lower: int
    upper: int
    candidates: FrozenSet[int]
    caps: List[Cap]
    children: List[int] = field(default_factory=list)


@dataclass
class Limit:
    cap: int
    items: FrozenSet[int]


@dataclass
class Instance:
    items: List[Item]
    nodes: List[Node]
    roots: List[int]  # the root node of each top-level SELECT, in document order
    priorities: List[int]  # per root
    limits: List[Limit]

    def root_of(self, node: int) -> int:
        return self.roots[self.nodes[node].requirement]

    def tiers(self) -> List[int]:
        """The distinct priorities of the top-level SELECTs, highest first."""
        return sorted(set(self.priorities), reverse=True)


# A value: (satisfied per priority, highest first), progress, group progress,
# extra; Python compares such tuples lexicographically, as the audit does.
Value = Tuple[Tuple[int, ...], int, int, int]


def parse_course(text: str) -> Tuple[str, int, bool]:
    found = COURSE_TEXT.match(text)
    if found is None:
        raise ValueError("not a course text: {!r}".format(text))
    return found.group(1), int(found.group(2)), found.group(3) == "L"


def _unite(item: Item, attributes: Dict[str, Any]) -> None:
    item.tags.update(attributes.get("tags", ()))
    item.dists.update(attributes.get("dists", ()))
    for member, target in (("major_tags", item.major_tags), ("major_dists", item.major_dists)):
        for code, values in attributes.get(member, {}).items():
            target.setdefault(code, set()).update(values)


def read_items(record: Dict[str, Any], catalog: Optional[Dict[str, Any]] = None) -> List[Item]:
    catalog_by_course: Dict[Tuple[str, int, bool], List[Dict[str, Any]]] = {}
    for text, attributes in (catalog or {}).items():
        catalog_by_course.setdefault(parse_course(text), []).append(attributes)
    entries = [(parse_course(entry["course"]), entry) for entry in record.get("courses", [])]
    repeatable = {key for key, entry in entries if entry.get("repeatable") is True}
    repeatable |= {key for key, found in catalog_by_course.items() if any(a.get("repeatable") is True for a in found)}
    items: List[Item] = []
    merged: Dict[Tuple[str, int, bool], Item] = {}
    for key, entry in entries:
        item = None if key in repeatable else merged.get(key)
        if item is None:
            item = Item(department=key[0], number=key[1], lab=key[2], in_progress=True)
            items.append(item)
            merged[key] = item
            for attributes in catalog_by_course.get(key, []):
                _unite(item, attributes)
        _unite(item, entry)
        item.in_progress = item.in_progress and entry.get("in_progress", False) is True
    names: List[str] = []
    for name in record.get("placements", []):
        if name not in names:
            names.append(name)
    return items + [Item(placement=name) for name in names]


def _within(item: Item, ends: Dict[str, Any]) -> bool:
    low = (ends["from"]["department_id"], ends["from"]["course_number"])
    high = (ends["to"]["department_id"], ends["to"]["course_number"])
    low, high = min(low, high), max(low, high)
    return low <= (item.department, item.number) <= high


def leaf_matches(leaf: Dict[str, Any], item: Item) -> bool:
    ((kind, payload),) = leaf.items()
    if kind == "Placement":
        return item.placement == payload
    if item.placement is not None:
        return False
    if kind == "Class":
        return (item.department, item.number, item.lab) == (
            payload["department_id"],
            payload["course_number"],
            payload["lab"],
        )
    if kind == "Tag":
        return payload in item.tags
    if kind == "Dist":
        return payload in item.dists
    if kind == "TagCode":
        return payload["tag"] in item.major_tags.get(payload["code"], ())
    if kind == "DistCode":
        return payload["dist"] in item.major_dists.get(payload["code"], ())
    if kind == "Range":
        return _within(item, payload)
    if kind == "RangeTag":
        return _within(item, payload) and payload["tag"] in item.tags
    if kind == "RangeDist":
        return _within(item, payload) and payload["dist"] in item.dists
    raise ValueError("unknown selector {}".format(kind))


def _bounds(query: Dict[str, Any]) -> Tuple[int, int]:
    quantity = query["quantity"]
    if "Single" in quantity:
        return quantity["Single"], quantity["Single"]
    return quantity["Many"]["from"], quantity["Many"]["to"]


def _matching(leaves: Sequence[Dict[str, Any]], items: List[Item]) -> FrozenSet[int]:
    return frozenset(i for i, item in enumerate(items) if any(leaf_matches(leaf, item) for leaf in leaves))


def _all_leaves(query: Dict[str, Any]) -> List[Dict[str, Any]]:
    leaves, pending = [], [query]
    while pending:
        for selector in pending.pop()["selector"]:
            if "Query" in selector:
                pending.append(selector["Query"])
            else:
                leaves.append(selector)
    return leaves


def build_instance(document: Dict[str, Any], items: List[Item]) -> Instance:
    """The instance of a document (the dict of its JSON) and a record's items."""
    nodes: List[Node] = []
    roots: List[int] = []
    priorities: List[int] = []
    limits: List[Limit] = []
    for requirement in document["requirements"]:
        query = requirement["query"]
        if query["type"] == "Limit":
            limits.append(Limit(_bounds(query)[1], _matching(_all_leaves(query), items)))
            continue
        roots.append(len(nodes))
        priorities.append(requirement["priority"])
        pending: List[Tuple[Dict[str, Any], Optional[int]]] = [(query, None)]
        while pending:
            current, parent = pending.pop()
            own_leaves: List[Dict[str, Any]] = []
            caps: List[Cap] = []
            groups: List[Dict[str, Any]] = []
            for selector in current["selector"]:
                if "Query" not in selector:
                    own_leaves.append(selector)
                elif _bounds(selector["Query"])[0] == 0:
                    cap_leaves = _all_leaves(selector["Query"])
                    own_leaves.extend(cap_leaves)
                    caps.append(Cap(_bounds(selector["Query"])[1], _matching(cap_leaves, items)))
                else:
                    groups.append(selector["Query"])
            lower, upper = _bounds(current)
            node = len(nodes)
            nodes.append(Node(len(roots) - 1, parent, lower, upper, _matching(own_leaves, items), caps))
            if parent is not None:
                nodes[parent].children.append(node)
            pending.extend((group, node) for group in reversed(groups))
    return Instance(items, nodes, roots, priorities, limits)


def evaluate(instance: Instance, own_units: Sequence[Sequence[int]], share: bool) -> Optional[Value]:
    """The value of an evaluation (per node, its own units), or None when it
    breaks a rule."""
    nodes = instance.nodes
    if len(own_units) != len(nodes):
        return None
    owners: Dict[Tuple[int, int], int] = {}  # (tree or 0, item) -> node
    used = set()
    for v, units in enumerate(own_units):
        if len(set(units)) != len(units) or not set(units) <= nodes[v].candidates:
            return None
        for item in units:
            key = (nodes[v].requirement if share else 0, item)
            if key in owners:
                return None
            owners[key] = v
            used.add(item)
    count = [0] * len(nodes)
    satisfied = [False] * len(nodes)
    for v in reversed(range(len(nodes))):  # groups come after their parents
        node = nodes[v]
        count[v] = len(own_units[v]) + sum(satisfied[g] for g in node.children)
        if count[v] > node.upper:
            return None
        if any(len(cap.items.intersection(own_units[v])) > cap.cap for cap in node.caps):
            return None
        satisfied[v] = count[v] >= node.lower
    if any(len(limit.items & used) > limit.cap for limit in instance.limits):
        return None
    by_priority = {priority: 0 for priority in instance.priorities}
    progress = extra = 0
    for root, priority in zip(instance.roots, instance.priorities):
        by_priority[priority] += satisfied[root]
        progress += min(count[root], nodes[root].lower)
        extra += count[root] - min(count[root], nodes[root].lower)
    group_progress = sum(
        min(count[v], node.lower)
        for v, node in enumerate(nodes)
        if node.parent is not None and not satisfied[instance.root_of(v)]
    )
    satisfied_tiers = tuple(by_priority[priority] for priority in instance.tiers())
    return satisfied_tiers, progress, group_progress, extra


def value_of_audit_json(instance: Instance, value: Dict[str, Any]) -> Value:
    """The `value` member of an audit's JSON as a Value of `instance`."""
    by_priority = {entry["priority"]: entry["satisfied"] for entry in value["satisfied_by_priority"]}
    return (
        tuple(by_priority.get(priority, 0) for priority in instance.tiers()),
        value["progress"],
        value["group_progress"],
        value["extra"],
    )


def flatten(value: Value) -> List[int]:
    """A value's figures in order: satisfied per priority, then progress,
    group progress and extra."""
    return list(value[0]) + [value[1], value[2], value[3]]
