"""Times `qor audit` on inputs built to make an audit's work large: search
to the budget against a large record, a LIMIT over tens of thousands of
candidates in shared mode, crossing LIMITs over large sets, many
one-course requirements against a million placements. Prints wall time,
peak memory and the audit's steps for each. Not a test: nothing here fails
on a time.

    python bench/audit_bounded_work.py [--qor PATH] [--only NAME]
"""

import argparse
import json
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def departments():
    text = (ROOT / "src/zorv_departments/catalog_text.hpp").read_text()
    return sorted(set(re.findall(r"([A-Z&]{2,5})\\r\\n", text)) |
                  set(re.findall(r"\"([A-Z&]{2,5})\"", text)))


def course(department, number, tags=(), in_progress=False):
    entry = {"course": f"{department} {number:04d}"}
    if tags:
        entry["tags"] = list(tags)
    if in_progress:
        entry["in_progress"] = True
    return entry


def crossing_limits(rng, requirements=40, limits=12):
    lines = []
    for r in range(requirements):
        a, b = rng.randrange(12), rng.randrange(12)
        lines.append(f'SELECT {rng.randint(2, 6)} FROM [TAG("T{a}"), TAG("T{b}")] : "R{r}";')
    for i in range(limits):
        a, b = rng.randrange(12), rng.randrange(12)
        lines.append(f'LIMIT {rng.randint(2, 8)} FROM [TAG("T{a}"), TAG("T{b}")] : "L{i}";')
    return "\n".join(lines) + "\n"


def tagged_courses(rng, count, department="MATH"):
    return [course(department, 1000 + k, [f"T{rng.randrange(12)}"]) for k in range(count)]


def filler(count, codes):
    """Courses no requirement matches, spread over departments."""
    out = []
    for k in range(count):
        out.append(course(codes[k % len(codes)], k // len(codes) % 10000))
    return out


def shapes(codes):
    rng = random.Random(7)
    document = crossing_limits(rng)
    relevant = tagged_courses(rng, 400)
    other = [c for c in codes if c != "MATH"]
    # Many small parts, each a set packing that no search finishes: the budget
    # is spent on thousands of small flows.
    packing = []
    for part in range(150):
        for r in range(8):
            tags = ", ".join(f'TAG("P{part}_{rng.randrange(6)}")' for _ in range(4))
            packing.append(f'SELECT 3 FROM [{tags}] : "S{part}_{r}";')
    packing = "\n".join(packing) + "\n"
    small = [course("MATH", 1000 + k, [f"P{k // 12}_{rng.randrange(6)}"]) for k in range(1800)]
    for size, count in (("1 MB", 24_000), ("11 MB", 260_000)):
        yield (f"many small parts to the budget, {size} record", packing,
               {"courses": small + filler(count, other)}, [])
    yield ("search to the budget, 1 MB record", document,
           {"courses": relevant + filler(24_000, other)}, [])
    yield ("search to the budget, 11 MB record", document,
           {"courses": relevant + filler(260_000, other)}, [])
    # One LIMIT over 60,000 candidates, shared.
    many = [course(codes[k % len(codes)], k // len(codes) % 10000) for k in range(60_000)]
    wide = f"RANGE({codes[0]} 0000, {codes[-1]} 9999)"
    document = "".join(f'SELECT {2 + r % 3} FROM [{wide}] : "R{r}";\n' for r in range(20))
    document += f'LIMIT 30 FROM [{wide}] : "L";\n'
    yield ("shared, one LIMIT over 60,000 candidates", document, {"courses": many}, ["--share"])
    # Crossing LIMITs over large sets, shared.
    rng = random.Random(11)
    courses = [course(codes[k % 40], k // 40 % 10000, [f"T{rng.randrange(6)}"])
               for k in range(20_000)]
    document = "".join(f'SELECT {3 + r % 4} FROM [TAG("T{r % 6}"), TAG("T{(r + 1) % 6}")] : "R{r}";\n'
                       for r in range(30))
    document += "".join(f'LIMIT {5 + i} FROM [TAG("T{i}"), TAG("T{(i + 2) % 6}")] : "L{i}";\n'
                        for i in range(6))
    yield ("shared, crossing LIMITs over 20,000 courses", document, {"courses": courses},
           ["--share"])
    yield ("exclusive, crossing LIMITs over 20,000 courses", document, {"courses": courses}, [])
    # 10,000 one-course requirements against 1,000,000 placements.
    document = "".join(f'SELECT 1 FROM [PLACEMENT("P{r * 100}")] : "R{r}";\n'
                       for r in range(10_000))
    yield ("10,000 requirements, 1,000,000 placements", document,
           {"courses": [], "placements": [f"P{k}" for k in range(1_000_000)]}, [])


def run(qor, name, document, record, flags, folder):
    doc_path = folder / "doc.qor"
    record_path = folder / "record.json"
    doc_path.write_text(document)
    record_path.write_text(json.dumps(record))
    size = record_path.stat().st_size
    # A small process runs qor and reports its peak memory: a child forked
    # from this one would count the inputs held here.
    measure = ("import resource, subprocess, sys, time\n"
               "start = time.perf_counter()\n"
               "done = subprocess.run(sys.argv[2:], stdout=open(sys.argv[1], 'w'))\n"
               "seconds = time.perf_counter() - start\n"
               "peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
               "print(done.returncode, seconds, peak)\n")
    out_path = folder / "out.json"
    report = subprocess.run([sys.executable, "-c", measure, str(out_path), str(qor), "audit",
                             str(doc_path),
                             "--record", str(record_path), "--format", "json", *flags],
                            capture_output=True, text=True, cwd=folder)
    code, seconds, peak = report.stdout.split()
    code, seconds, peak = int(code), float(seconds), int(peak)
    if code not in (0, 1):
        print(f"{name}: exit {code}: {report.stderr.strip()[:200]}")
        return
    done = subprocess.CompletedProcess([], code, out_path.read_text(), "")
    result = json.loads(done.stdout)
    print(f"{name:48} {size / 1e6:7.1f} MB {seconds:8.2f} s "
          f"{peak / 1024:8.0f} MB peak {result.get('steps', '?'):>10} steps "
          f"optimal {result.get('optimal')}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qor", default=str(ROOT / "build/tests/cli/qor"))
    parser.add_argument("--only", default=None)
    args = parser.parse_args()
    codes = departments()
    with tempfile.TemporaryDirectory() as folder:
        for name, document, record, flags in shapes(codes):
            if args.only and args.only not in name:
                continue
            run(args.qor, name, document, record, flags, pathlib.Path(folder))


if __name__ == "__main__":
    sys.exit(main())
