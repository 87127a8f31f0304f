"""The integer models of the audit (bench/audit_integer_model.py, for CP-SAT
and HiGHS) and the audit itself, against the brute-force reference on small
instances: all three must reach its greatest value, the audit with `optimal`
true.

Runs with VAZAZADE_TEST_SOLVERS set and tests/requirements-solvers.txt
installed (tools/test_wheel.sh and tools/test_quick.sh, on one CPython);
without the variable it is skipped."""

import json
import os
import random
import sys
import tempfile
from pathlib import Path

import pytest

if not os.environ.get("VAZAZADE_TEST_SOLVERS"):
    pytest.skip(
        "set VAZAZADE_TEST_SOLVERS=1 with tests/requirements-solvers.txt installed",
        allow_module_level=True,
    )

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))

import audit_brute_force  # noqa: E402
import audit_integer_model  # noqa: E402
import audit_rules  # noqa: E402
import vazazade  # noqa: E402
import vazazade.audit  # noqa: E402

SOLVERS = ["cp-sat", "highs"]


def instance_of(text, record):
    document = json.loads(vazazade.parse(text).json())
    return audit_rules.build_instance(document, audit_rules.read_items(record))


def courses(*texts, **attributes):
    return {"courses": [dict({"course": text}, **attributes) for text in texts]}


# Each idiom with the value its definition gives, worked by hand:
# ({priority: satisfied}, progress, group progress, extra).
IDIOMS = [
    pytest.param(
        'SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],'
        ' PLACEMENT("Language")] : "Language";',
        {"courses": [{"course": "FREN 2010"}, {"course": "SPAN 2010"}, {"course": "SPAN 2020"}]},
        False,
        ({1: 1}, 1, 0, 0),
        id="one of two sequences, one done and one half done",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],'
        ' PLACEMENT("Language")] : "Language";',
        {"courses": [{"course": "FREN 2010"}, {"course": "SPAN 2010"}]},
        False,
        ({1: 0}, 0, 2, 0),
        id="a mixed pair meets neither sequence; each shows 1 of 2",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], PLACEMENT("Language")] : "Language";',
        {"courses": [{"course": "SPAN 2010"}, {"course": "SPAN 2020"}], "placements": ["Language"]},
        False,
        ({1: 1}, 1, 0, 0),
        id="both ways done: the parent has room for one",
    ),
    pytest.param(
        'SELECT 2 FROM [SELECT 2 FROM TAG("A"), SELECT 2 FROM TAG("B"), SELECT 2 FROM TAG("C")] : "Areas";',
        {"courses": [{"course": "MATH 1000", "tags": ["A"]}, {"course": "MATH 1010", "tags": ["A"]},
                     {"course": "MATH 1020", "tags": ["C"]}, {"course": "MATH 1030", "tags": ["C"]},
                     {"course": "MATH 1040", "tags": ["B"]}]},
        False,
        ({1: 1}, 2, 0, 0),
        id="two of three groups",
    ),
    pytest.param(
        'SELECT 1 FROM [MATH 1000, SELECT 1 FROM MATH 1010] : "Room for one";',
        courses("MATH 1000", "MATH 1010"),
        False,
        ({1: 1}, 1, 0, 0),
        id="a group beyond its parent's room is left unsatisfied",
    ),
    pytest.param(
        'SELECT 2 FROM [TAG("NS"), SELECT 1 FROM TAG("Lab")] : "Science";',
        courses("CHEM 1000", "CHEM 1010", tags=["NS"]),
        False,
        ({1: 1}, 2, 0, 0),
        id="an optional group: any two NS courses",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 2 FROM [SELECT 1 FROM MATH 1000, SELECT 1 FROM MATH 1010], MATH 2000] : "G";',
        courses("MATH 1000"),
        False,
        ({1: 0}, 0, 1 + 1, 0),
        id="a group of groups, one inner group met",
    ),
    pytest.param(
        'SELECT 4 FROM [TAG("E"), SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999)] : "Electives";',
        courses("MATH 1000", "MATH 1010", "MATH 1020", "BIOL 1000", tags=["E"]),
        False,
        ({1: 0}, 2, 0, 0),
        id="a cap whose courses also match the parent's own leaf",
    ),
    pytest.param(
        'SELECT 2 FROM [TAG("E"), SELECT 0-1 FROM TAG("M")] : "Electives";',
        {"courses": [{"course": "MATH 1000", "tags": ["E"]}, {"course": "MATH 1010", "tags": ["M"]},
                     {"course": "MATH 1020", "tags": ["M"]}]},
        False,
        ({1: 1}, 2, 0, 0),
        id="a cap adds candidates",
    ),
    pytest.param(
        'SELECT 2 FROM [RANGE(CSCI 3000, CSCI 3999), SELECT 0-0 FROM CLASS(CSCI 3990)] : "Other than";',
        courses("CSCI 3100", "CSCI 3990"),
        False,
        ({1: 0}, 1, 0, 0),
        id="SELECT 0-0 keeps a course out",
    ),
    pytest.param(
        'SELECT 3 FROM [TAG("E"), SELECT 0-1 FROM [SELECT 2 FROM TAG("M")]] : "Cap of a group";',
        {"courses": [{"course": "MATH 1000", "tags": ["E"]}, {"course": "MATH 1010", "tags": ["M"]},
                     {"course": "MATH 1020", "tags": ["M"]}]},
        False,
        ({1: 0}, 2, 0, 0),
        id="a cap holding a group is read for its leaves",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 1000 : "Low"; SELECT 1 FROM MATH 1000 : "Core" : 3;'
        ' SELECT 1 FROM MATH 1000 : "Last" : 0;',
        courses("MATH 1000"),
        False,
        ({3: 1, 1: 0, 0: 0}, 1, 0, 0),
        id="the highest priority first, 0 last",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 3 FROM TAG("A"), SELECT 3 FROM TAG("B")] : "Closest";'
        ' SELECT 1 FROM TAG("A") : "Takes an A";',
        {"courses": [{"course": "MATH 1000", "tags": ["A"]}, {"course": "MATH 1010", "tags": ["A", "B"]},
                     {"course": "MATH 1020", "tags": ["B"]}]},
        False,
        ({1: 1}, 1, 1 + 1, 0),
        id="group progress counts the groups of an unmet requirement",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 1 FROM TAG("A"), SELECT 2 FROM TAG("B")] : "Met";',
        {"courses": [{"course": "MATH 1000", "tags": ["A"]}, {"course": "MATH 1010", "tags": ["B"]}]},
        False,
        ({1: 1}, 1, 0, 0),
        id="group progress leaves out the groups of a met requirement",
    ),
    pytest.param(
        'SELECT 3 FROM CLASS(MUS 1000) : "Ensemble";',
        {"courses": [{"course": "MUS 1000", "repeatable": True}, {"course": "MUS 1000"},
                     {"course": "MUS 1000"}]},
        False,
        ({1: 1}, 3, 0, 0),
        id="a repeatable course counts each time",
    ),
    pytest.param(
        'SELECT 2 FROM CLASS(MUS 1000) : "Ensemble";',
        courses("MUS 1000", "MUS 1000"),
        False,
        ({1: 0}, 1, 0, 0),
        id="entries of another course are one item",
    ),
    pytest.param(
        'SELECT 1 FROM TAG("A") : "A"; SELECT 1 FROM TAG("A") : "Also A";'
        ' LIMIT 1 FROM TAG("A") : "One A";',
        courses("MATH 1000", "MATH 1010", tags=["A"]),
        True,
        ({1: 2}, 2, 0, 0),
        id="shared: one item serves two requirements and is one for a LIMIT",
    ),
]


@pytest.mark.parametrize("text, record, share, wanted", IDIOMS)
def test_each_idiom_has_its_worked_value(text, record, share, wanted):
    instance = instance_of(text, record)
    wanted = (tuple(wanted[0][priority] for priority in instance.tiers()),) + wanted[1:]
    assert audit_brute_force.best_value(instance, share) == wanted
    for solver in SOLVERS:
        result = audit_integer_model.solve(instance, share, solver)
        assert (result.value, result.proved) == (wanted, True), solver
        assert result.tier_optima == audit_rules.flatten(wanted), solver


# Small random instances: every construct (groups at two depths, caps with
# groups inside, LIMITs, priorities 0 to 2, placements, courses entered twice,
# repeatable ones), few enough evaluations for the brute force.
DEPARTMENTS = ["MATH", "PHIL"]
NUMBERS = [1000, 1010, 1020, 1030]


def random_leaf(rng):
    department = rng.choice(DEPARTMENTS)
    low, high = sorted(rng.sample(NUMBERS, 2))
    return rng.choice(
        [
            'TAG("T{}")'.format(rng.randrange(3)),
            'DIST("D{}")'.format(rng.randrange(2)),
            "CLASS({} {})".format(department, rng.choice(NUMBERS)),
            "RANGE({0} {1}, {0} {2})".format(department, low, high),
            'RANGE_TAG({0} {1}, {0} {2}, "T{3}")'.format(department, low, high, rng.randrange(3)),
            'PLACEMENT("P{}")'.format(rng.randrange(2)),
        ]
    )


def random_selectors(rng, depth):
    selectors = []
    for _ in range(rng.randint(1, 3)):
        kind = rng.random()
        if kind < 0.25 and depth < 2:
            lower = rng.randint(1, 2)
            quantity = str(lower) if rng.random() < 0.6 else "{}-{}".format(lower, lower + 1)
            selectors.append("SELECT {} FROM [{}]".format(quantity, random_selectors(rng, depth + 1)))
        elif kind < 0.4 and depth < 2:
            selectors.append("SELECT 0-{} FROM [{}]".format(rng.randint(0, 2), random_selectors(rng, depth + 1)))
        else:
            selectors.append(random_leaf(rng))
    return ", ".join(selectors)


def random_case(rng):
    statements = []
    for r in range(rng.randint(1, 3)):
        lower = rng.randint(1, 3)
        quantity = str(lower) if rng.random() < 0.7 else "{}-{}".format(lower, lower + rng.randint(1, 2))
        statements.append(
            'SELECT {} FROM [{}] : "R{}" : {};'.format(quantity, random_selectors(rng, 0), r, rng.randint(0, 2))
        )
    for r in range(rng.choice([0, 0, 1, 2])):
        statements.append('LIMIT {} FROM [{}, {}] : "L{}";'.format(rng.randint(1, 2), random_leaf(rng), random_leaf(rng), r))
    entries = []
    for _ in range(rng.randint(2, 6)):
        entry = {
            "course": "{} {}".format(rng.choice(DEPARTMENTS), rng.choice(NUMBERS)),
            "tags": rng.sample(["T0", "T1", "T2"], rng.randint(0, 2)),
            "dists": rng.sample(["D0", "D1"], rng.randint(0, 1)),
        }
        if rng.random() < 0.2:
            entry["in_progress"] = True
        if rng.random() < 0.15:
            entry["repeatable"] = True
        entries.append(entry)
    record = {"courses": entries, "placements": [rng.choice(["P0", "P1"]) for _ in range(rng.randint(0, 2))]}
    return "\n".join(statements), record, rng.random() < 0.3


def random_cases(count, seed=24, most_evaluations=20000):
    rng = random.Random(seed)
    cases = []
    while len(cases) < count:
        text, record, share = random_case(rng)
        instance = instance_of(text, record)
        if audit_brute_force.evaluation_count(instance, share) <= most_evaluations:
            cases.append((text, record, share, instance, audit_brute_force.best_value(instance, share)))
    return cases


CASES = random_cases(200)


def describe(text, record, share):
    return "{}\nrecord: {}\nshare: {}".format(text, json.dumps(record), share)


def test_the_random_cases_hold_every_construct():
    # The generator is what gives the comparisons below their reach: check
    # that its cases hold each construct the audit reads, met and unmet.
    instances = [instance for _, _, _, instance, _ in CASES]
    assert any(node.parent is not None and node.children for i in instances for node in i.nodes)
    assert any(cap.cap == 0 for i in instances for node in i.nodes for cap in node.caps)
    assert any(i.limits for i in instances)
    assert any(len(set(i.priorities)) > 1 for i in instances)
    assert any(share for _, _, share, _, _ in CASES)
    assert any(len(i.items) < len(record["courses"]) + len(set(record["placements"]))
               for _, record, _, i, _ in CASES)
    assert any(best[2] > 0 for _, _, _, _, best in CASES)
    assert any(sum(best[0]) == 0 for _, _, _, _, best in CASES)
    assert any(sum(best[0]) == len(i.roots) > 1 for _, _, _, i, best in CASES)


@pytest.mark.parametrize("solver", SOLVERS)
def test_the_model_reaches_the_brute_force_optimum(solver):
    for text, record, share, instance, best in CASES:
        result = audit_integer_model.solve(instance, share, solver)
        assert (result.value, result.proved) == (best, True), describe(text, record, share)
        assert result.tier_optima == audit_rules.flatten(best), describe(text, record, share)


def test_the_audit_reaches_the_brute_force_optimum():
    for text, record, share, instance, best in CASES:
        result = json.loads(vazazade.audit.audit(text, record, share=share).json())
        found = audit_rules.value_of_audit_json(instance, result["value"])
        assert (found, result["optimal"]) == (best, True), describe(text, record, share)


def test_the_bench_agrees_where_the_audit_proves():
    # The bench's own path (qor audit, its JSON, the models) on its shapes at
    # 10 requirements, the realistic degree and the examples (catalog and
    # extern values included): where the audit proves its answer, a solver's
    # proved optimum is the same value.
    import argparse
    import shutil

    import audit_general_solvers

    arguments = argparse.Namespace(
        qor=shutil.which("qor"), families=list(audit_general_solvers.audit_instances.ADVERSARIAL), sizes=[10],
        seeds=1, realistic=1, examples=True, seconds=10.0, workers=8,
    )
    runs = audit_general_solvers.runs(arguments)
    assert any(run.name.startswith("examples/") and run.catalog for run in runs)
    proved = 0
    with tempfile.TemporaryDirectory() as directory:
        for run in runs:
            outcome = audit_general_solvers.measure(run, arguments, Path(directory))
            assert outcome.with_group_progress, "the audit's JSON gives no group progress"
            for solver in SOLVERS:
                result = outcome.results[solver]
                if outcome.audit["optimal"] and result.proved:
                    assert result.value == outcome.value, (run.name, solver)
                    proved += 1
    # Two solvers per run: most of the runs must have been compared.
    assert proved >= len(runs)
