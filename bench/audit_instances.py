"""Seeded audit instances for bench/audit_general_solvers.py: the adversarial
shapes of audit_bench.cpp grown to any number of requirements, two shapes of
groups and caps, and realistic degrees. Each is a document text, a record
(a dict) and whether items are shared.

Shapes (n requirements):
  overlapping   SELECT 2-6 over a department range and a tag that overlap
                their neighbours; a third with a SELECT 0-1 cap over a
                department, a third with a SELECT 1 group over a tag;
                priorities 1 to 3; 10 n courses, each with two of twelve tags
  limits        the same with 0.3 n crossing LIMITs over pairs of tags
  shared        limits, items shared between requirements
  packing       SELECT 3 of six tags, over 2 n courses of one tag each
  alternatives  "one of these sequences or a placement": SELECT 1 FROM
                [SELECT 2 FROM ..., SELECT 2 FROM ..., ...] over a pool of
                courses that neighbours share, and "two of three areas"
  caps          n courses of which at most one from X, none from Y
                (SELECT 0-1, SELECT 0-0), and at least one from Z
                (SELECT 3 FROM [SELECT 0-2 FROM ..., SELECT 1 FROM ...])
  realistic     a degree of 40 requirements against 60 courses
"""

from __future__ import annotations

import random
from dataclasses import dataclass
from typing import Any, Dict, List

DEPARTMENTS = ["MATH", "CSCI", "PHYS", "CHEM", "BIO", "ECON", "HIST", "PHIL"]


@dataclass
class Case:
    family: str
    requirements: int
    document: str
    record: Dict[str, Any]
    share: bool = False


def _course(department: str, number: int, tags=(), dists=(), in_progress=False) -> Dict[str, Any]:
    return {"course": "{} {}".format(department, number), "tags": list(tags), "dists": list(dists),
            "in_progress": in_progress}


def _many_courses(rng: random.Random, count: int) -> List[Dict[str, Any]]:
    return [
        _course(rng.choice(DEPARTMENTS), rng.randint(1000, 4999),
                ["T{}".format(rng.randrange(12)), "T{}".format(rng.randrange(12))],
                in_progress=rng.random() < 0.1)
        for _ in range(count)
    ]


def _overlapping_requirements(rng: random.Random, n: int) -> List[str]:
    statements = []
    for i in range(n):
        d, e = rng.choice(DEPARTMENTS), rng.choice(DEPARTMENTS)
        start = rng.randint(1000, 4000)
        selectors = [
            "RANGE({0} {1}, {0} {2})".format(d, start, min(9999, start + rng.randint(300, 1500))),
            'TAG("T{}")'.format(rng.randrange(12)),
        ]
        if i % 3 == 0:
            selectors.append("SELECT 0-1 FROM RANGE({0} 1000, {0} 4999)".format(e))
        elif i % 3 == 1:
            selectors.append('SELECT 1 FROM TAG("T{}")'.format(rng.randrange(12)))
        statements.append('SELECT {} FROM [{}] : "R{}" : {};'.format(
            rng.randint(2, 6), ", ".join(selectors), i, rng.randint(1, 3)))
    return statements


def overlapping(n: int, seed: int) -> Case:
    rng = random.Random(1000 * seed + n)
    statements = _overlapping_requirements(rng, n)
    return Case("overlapping", n, "\n".join(statements), {"courses": _many_courses(rng, 10 * n)})


def limits(n: int, seed: int, share: bool = False) -> Case:
    rng = random.Random(2000 * seed + n)
    statements = _overlapping_requirements(rng, n)
    for i in range(max(1, (3 * n) // 10)):
        statements.append('LIMIT {} FROM [TAG("T{}"), TAG("T{}")] : "L{}";'.format(
            rng.randint(2, 8), rng.randrange(12), rng.randrange(12), i))
    return Case("shared" if share else "limits", n, "\n".join(statements),
                {"courses": _many_courses(rng, 10 * n)}, share)


def packing(n: int, seed: int) -> Case:
    rng = random.Random(3000 * seed + n)
    tags = max(7, (2 * n) // 3)
    statements = [
        'SELECT 3 FROM [{}] : "P{}";'.format(
            ", ".join('TAG("T{}")'.format(rng.randrange(tags)) for _ in range(6)), i)
        for i in range(n)
    ]
    courses = [_course("MATH", 1000 + i, ["T{}".format(rng.randrange(tags))]) for i in range(2 * n)]
    return Case("packing", n, "\n".join(statements), {"courses": courses})


def alternatives(n: int, seed: int) -> Case:
    rng = random.Random(4000 * seed + n)
    pool = [(DEPARTMENTS[k % 8], 1000 + 10 * k) for k in range(4 * n)]
    statements = []
    for i in range(n):
        window = pool[max(0, 4 * i - 6): 4 * i + 10]
        if i % 4 == 3:
            areas = ['SELECT 2 FROM TAG("A{}")'.format(rng.randrange(n // 2 + 3)) for _ in range(3)]
            statements.append('SELECT 2 FROM [{}] : "Areas {}" : {};'.format(", ".join(areas), i, rng.randint(1, 3)))
            continue
        sequences = []
        for _ in range(rng.randint(2, 4)):
            first, second = rng.sample(window, 2)
            sequences.append("SELECT 2 FROM [{} {}, {} {}]".format(*first, *second))
        if rng.random() < 0.5:
            sequences.append('PLACEMENT("Placement {}")'.format(rng.randrange(n // 4 + 1)))
        statements.append('SELECT 1 FROM [{}] : "Sequence {}" : {};'.format(", ".join(sequences), i, rng.randint(1, 3)))
    taken = [course for course in pool if rng.random() < 0.6]
    courses = [_course(d, number, ["A{}".format(rng.randrange(n // 2 + 3))], in_progress=rng.random() < 0.1)
               for d, number in taken]
    placements = ["Placement {}".format(rng.randrange(n // 4 + 1)) for _ in range(max(1, n // 10))]
    return Case("alternatives", n, "\n".join(statements), {"courses": courses, "placements": placements})


def caps(n: int, seed: int) -> Case:
    rng = random.Random(5000 * seed + n)
    statements = []
    for i in range(n):
        d, e = rng.choice(DEPARTMENTS), rng.choice(DEPARTMENTS)
        x, y, z = (rng.randrange(12) for _ in range(3))
        if i % 2 == 0:
            selectors = [
                'TAG("T{}")'.format(x),
                "RANGE({0} 1000, {0} 2999)".format(d),
                "SELECT 0-1 FROM RANGE({0} 1000, {0} 4999)".format(e),
                'SELECT 0-0 FROM TAG("T{}")'.format(y),
            ]
            need = rng.randint(3, 5)
        else:
            selectors = ['SELECT 0-2 FROM TAG("T{}")'.format(x), 'SELECT 1 FROM TAG("T{}")'.format(z)]
            need = 3
        statements.append('SELECT {} FROM [{}] : "C{}" : {};'.format(need, ", ".join(selectors), i, rng.randint(1, 3)))
    for i in range(max(1, n // 5)):
        statements.append('LIMIT {} FROM [TAG("T{}"), TAG("T{}")] : "L{}";'.format(
            rng.randint(3, 10), rng.randrange(12), rng.randrange(12), i))
    return Case("caps", n, "\n".join(statements), {"courses": _many_courses(rng, 6 * n)})


def realistic(seed: int) -> Case:
    """A computer science degree: audit_bench.cpp's, read as registrars write
    it (core at priority 3, a language of two sequences or a placement), with
    a seeded record of about 60 courses."""
    rng = random.Random(6000 + seed)
    statements = []
    courses = []
    core = [1400, 1410, 1500, 2400, 2500, 2600, 2700, 3200, 3300, 3400, 3500, 3700, 4100, 4300, 4600]
    for number in core:
        statements.append('SELECT 1 FROM CLASS(CSCI {0}) : "CSCI {0}" : 3;'.format(number))
        if rng.random() < 0.95:
            courses.append(_course("CSCI", number, in_progress=rng.random() < 0.1))
    for department in ["PHYS", "CHEM", "BIO"]:
        statements.append(
            'SELECT 2 FROM [CLASS({0} 1210), CLASS({0} 1220), CLASS({0} 1230)] : "{0} sequence";'.format(department))
        courses += [_course(department, number, ["Lab Science"]) for number in (1210, 1220) if rng.random() < 0.8]
    for number in [1210, 1220, 2210, 2270, 3410]:
        statements.append('SELECT 1 FROM CLASS(MATH {0}) : "MATH {0}" : 2;'.format(number))
        courses.append(_course("MATH", number))
    statements.append('SELECT 1 FROM [CLASS(STAT 2300), CLASS(MATH 3410), CLASS(MATH 3500)] : "Statistics" : 2;')
    courses.append(_course("STAT", 2300))
    courses += [_course("CSCI", number, in_progress=number == 4700) for number in (3100, 3600, 4200, 4400, 4500, 4700)]
    courses.append(_course("MATH", 4100, ["Quantitative"]))
    for i in range(4):
        statements.append(
            'SELECT 2 FROM [RANGE(CSCI 3000, CSCI 4999), SELECT 0-1 FROM RANGE_TAG(MATH 3000, MATH 4999,'
            ' "Quantitative"), SELECT 0-0 FROM CLASS(CSCI 4990)] : "Electives {}";'.format(i + 1))
    areas = ["Humanities", "Arts", "Social Science", "Writing", "Global", "Ethics", "Diversity", "Wellness"]
    departments = ["HIST", "ARTH", "ECON", "ENGL", "ANTH", "PHIL", "SOC", "KIN"]
    for a, area in enumerate(areas):
        courses += [_course(departments[a], 1000 + 100 * a + 10 * k, dists=[area, areas[(a + 1) % 8]],
                            in_progress=a == 3 and k == 2) for k in range(3)]
        statements.append('SELECT 2 FROM DIST("{0}") : "{0}";'.format(area))
    statements.append(
        'SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],'
        ' PLACEMENT("Language Placement")] : "Language" : 2;')
    courses += [_course(d, number) for d, number in (("SPAN", 2010), ("FREN", 2010), ("SPAN", 2020))
                if rng.random() < 0.7]
    while len(courses) < 60:
        courses.append(_course("CSCI", 4800 + len(courses), dists=["Independent Study"]))
    statements.append('SELECT 1 FROM [PLACEMENT("Writing Placement"), CLASS(WRIT 1010)] : "Writing placement";')
    statements.append('SELECT 1-3 FROM RANGE(CSCI 4800, CSCI 4899) : "Research";')
    statements.append('LIMIT 2 FROM DIST("Independent Study") : "Independent study";')
    statements.append('LIMIT 6 FROM RANGE(CSCI 1000, CSCI 2999) : "Lower division";')
    return Case("realistic", len(statements), "\n".join(statements),
                {"courses": courses, "placements": ["Writing Placement"]})


ADVERSARIAL = {
    "overlapping": overlapping,
    "limits": limits,
    "shared": lambda n, seed: limits(n, seed, share=True),
    "packing": packing,
    "alternatives": alternatives,
    "caps": caps,
}
