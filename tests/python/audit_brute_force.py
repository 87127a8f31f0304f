"""The reference for small audits: every evaluation, enumerated.

An evaluation gives each item at most one owner, a node among those it is a
candidate of (in shared mode at most one per requirement tree), and nothing
else: so the owners of the items, taken in every combination, are every
evaluation there is. The best is the greatest value `audit_rules.evaluate`
gives among those that keep every rule.
"""

import itertools
from typing import List, Optional, Tuple

import audit_rules


def _owner_choices(instance: audit_rules.Instance, item: int, share: bool) -> List[Tuple[int, ...]]:
    """Each way one item can be held: a tuple of the nodes it is an own unit of."""
    holders = [v for v, node in enumerate(instance.nodes) if item in node.candidates]
    if not share:
        return [()] + [(v,) for v in holders]
    per_tree = []
    for tree in range(len(instance.roots)):
        in_tree = [v for v in holders if instance.nodes[v].requirement == tree]
        per_tree.append([()] + [(v,) for v in in_tree])
    return [sum(choice, ()) for choice in itertools.product(*per_tree)]


def evaluation_count(instance: audit_rules.Instance, share: bool) -> int:
    total = 1
    for item in range(len(instance.items)):
        total *= len(_owner_choices(instance, item, share))
    return total


def best_value(instance: audit_rules.Instance, share: bool) -> Optional[audit_rules.Value]:
    choices = [_owner_choices(instance, item, share) for item in range(len(instance.items))]
    best: Optional[audit_rules.Value] = None
    for owners in itertools.product(*choices):
        own_units: List[List[int]] = [[] for _ in instance.nodes]
        for item, held_by in enumerate(owners):
            for v in held_by:
                own_units[v].append(item)
        value = audit_rules.evaluate(instance, own_units, share)
        if value is not None and (best is None or value > best):
            best = value
    return best

