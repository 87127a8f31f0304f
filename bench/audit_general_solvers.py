"""The degree audit beside two general solvers on the same instances.

    python bench/audit_general_solvers.py [--qor PATH] [--sizes 10,20,40,80,160]
        [--families overlapping,limits,...] [--seeds 1] [--seconds 10] [--workers 8]
        [--no-examples] [--details] [--save DIR]

Needs the module (vazazade, with its `qor` program) and the packages of
tests/requirements-solvers.txt (OR-Tools, HiGHS). For each instance
(bench/audit_instances.py: the adversarial shapes at each size, realistic
degrees, and each examples/NAME.qor with its record) it runs
`qor audit --format json` (its value, `optimal` and `steps`, and the wall
time of the process, start-up included) and `vazazade.audit.audit` in this
process (the median of three calls), then the integer model of the audit's
rules (bench/audit_integer_model.py) with CP-SAT and with HiGHS, each within
`--seconds` in all, solved tier by tier. Every solver's solution is checked
against the rules (bench/audit_rules.py) and valued there.

Per instance it prints the requirements met (the satisfied top-level SELECTs
out of all) by each, whether each proved its answer (for a general solver
that ran out of time: how many of the value's tiers it proved, the satisfied
counts per priority, progress, group progress and extra), the times, and how
the audit's value compares with the best of the solvers: `=` the same, `<`
below a value a solver found (`<!` when below what a solver proved), `>`
above every solver's (which then did not prove theirs). A summary follows. Nothing
fails on a time: this program prints figures.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, List, Optional, Tuple

sys.path.insert(0, str(Path(__file__).resolve().parent))

import audit_instances  # noqa: E402
import audit_integer_model  # noqa: E402
import audit_rules  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]
SOLVERS = [("cp-sat", "CP-SAT"), ("highs", "HiGHS")]


@dataclass
class Run:
    """One instance: its document, record and options."""

    name: str
    document: str
    record: dict
    share: bool
    extra_arguments: List[str] = field(default_factory=list)  # qor's --catalog and --externs
    catalog: Optional[dict] = None
    externals: Optional[dict] = None

    def parsed(self):
        import vazazade

        if self.externals:
            return vazazade.parse_with_externals(self.document, self.externals)
        return vazazade.parse(self.document)


def qor_audit(qor: str, run: Run, directory: Path) -> Tuple[dict, float]:
    document = directory / "document.qor"
    record = directory / "record.json"
    document.write_text(run.document, encoding="utf-8")
    record.write_text(json.dumps(run.record), encoding="utf-8")
    command = [qor, "audit", str(document), "--record", str(record), "--format", "json"] + run.extra_arguments
    if run.share:
        command.append("--share")
    start = time.perf_counter()
    finished = subprocess.run(command, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if finished.returncode not in (0, 1):
        raise RuntimeError("{}: qor audit exited {}: {}".format(run.name, finished.returncode, finished.stderr))
    return json.loads(finished.stdout), seconds


def module_audit_seconds(run: Run) -> float:
    import vazazade.audit

    parsed = run.parsed()
    times = []
    for _ in range(3):
        start = time.perf_counter()
        vazazade.audit.audit(parsed, run.record, catalog=run.catalog, share=run.share)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def instance_of(run: Run) -> audit_rules.Instance:
    document = json.loads(run.parsed().json())
    return audit_rules.build_instance(document, audit_rules.read_items(run.record, run.catalog))


def audit_value(instance: audit_rules.Instance, value: dict) -> Tuple[audit_rules.Value, bool]:
    """The audit's value, and whether its JSON gives group progress (a JSON
    without it is compared on the other figures; its value shows -1)."""
    if "group_progress" not in value:
        return audit_rules.value_of_audit_json(instance, dict(value, group_progress=-1)), False
    return audit_rules.value_of_audit_json(instance, value), True


def runs(arguments) -> List[Run]:
    found: List[Run] = []
    for family in arguments.families:
        for n in arguments.sizes:
            for seed in range(1, arguments.seeds + 1):
                case = audit_instances.ADVERSARIAL[family](n, seed)
                found.append(Run("{} {} #{}".format(family, n, seed), case.document, case.record, case.share))
    for seed in range(1, arguments.realistic + 1):
        case = audit_instances.realistic(seed)
        found.append(Run("realistic #{}".format(seed), case.document, case.record, False))
    if arguments.examples:
        for document in sorted((ROOT / "examples").glob("*.qor")):
            record = document.with_suffix(".record.json")
            if not record.exists():
                continue
            catalog = document.with_suffix(".catalog.json")
            externs = document.with_suffix(".externs.json")
            extra = []
            if catalog.exists():
                extra += ["--catalog", str(catalog)]
            if externs.exists():
                extra += ["--externs", str(externs)]
            checked = [arguments.qor, "check", "-q", str(document)] + (["--externs", str(externs)] if externs.exists() else [])
            if subprocess.run(checked, capture_output=True).returncode != 0:
                continue  # an example of an error
            found.append(Run(
                "examples/" + document.name,
                document.read_text(encoding="utf-8"),
                json.loads(record.read_text(encoding="utf-8")),
                False,
                extra,
                json.loads(catalog.read_text(encoding="utf-8")) if catalog.exists() else None,
                json.loads(externs.read_text(encoding="utf-8")) if externs.exists() else None,
            ))
    return found


@dataclass
class Outcome:
    run: Run
    instance: audit_rules.Instance
    audit: dict  # qor audit's JSON
    qor_seconds: float
    module_seconds: float
    value: audit_rules.Value  # the audit's
    with_group_progress: bool  # whether the audit's JSON gives it
    results: Dict[str, audit_integer_model.SolveResult]

    def ranked(self, value: audit_rules.Value):
        return value if self.with_group_progress else (value[0], value[1], value[3])

    def verdict(self) -> str:
        found = [r for r in self.results.values() if r.value is not None]
        if not found:
            return "?"
        best = max(found, key=lambda r: r.value)
        if self.ranked(self.value) < self.ranked(best.value):
            mark = "<!" if any(self.below(solver) for solver, _ in SOLVERS) else "<"
            return mark + (" (the audit says optimal!)" if self.audit["optimal"] else "")
        return ">" if self.ranked(self.value) > self.ranked(best.value) else "="

    def below(self, solver: str) -> bool:
        """Whether the audit's value is below what the solver proved: its
        figures, as far as the solver proved the tiers, come first."""
        optima = self.results[solver].tier_optima
        audit = audit_rules.flatten(self.value)[: len(optima)]
        if not self.with_group_progress:
            group_progress = len(self.instance.tiers()) + 1
            audit, optima = audit[:group_progress] + audit[group_progress + 1:], optima[:group_progress] + optima[group_progress + 1:]
        return audit < optima

    def first_difference(self, optimum: audit_rules.Value) -> str:
        names = ["priority {}".format(p) for p in self.instance.tiers()] + ["progress", "group progress", "extra"]
        for name, a, b in zip(names, audit_rules.flatten(self.value), audit_rules.flatten(optimum)):
            if a != b:
                return "{} {} against {}".format(name, a, b)
        return "equal"


def format_value(value: Optional[audit_rules.Value]) -> str:
    if value is None:
        return "-"
    return "met {} p{} g{} e{}".format("/".join(map(str, value[0])), value[1], value[2], value[3])


def met_of(value: Optional[audit_rules.Value], instance: audit_rules.Instance) -> str:
    return "-" if value is None else "{}/{}".format(sum(value[0]), len(instance.roots))


def measure(run: Run, arguments, directory: Path) -> Outcome:
    instance = instance_of(run)
    audit, qor_seconds = qor_audit(arguments.qor, run, directory)
    module_seconds = module_audit_seconds(run)
    value, with_group_progress = audit_value(instance, audit["value"])
    results = {
        solver: audit_integer_model.solve(instance, run.share, solver, arguments.seconds, arguments.workers)
        for solver, _ in SOLVERS
    }
    return Outcome(run, instance, audit, qor_seconds, module_seconds, value, with_group_progress, results)


LINE = "{:<30} {:>4} {:>6} | {:>8} {:>3} {:>9} {:>7} {:>9} | {:>8} {:>3} {:>6} | {:>8} {:>3} {:>6} | {}"


def print_outcome(outcome: Outcome, details: bool) -> None:
    columns = [outcome.run.name, len(outcome.instance.roots), len(outcome.instance.items),
               met_of(outcome.value, outcome.instance), "yes" if outcome.audit["optimal"] else "no",
               outcome.audit["steps"], "{:.3f}".format(outcome.qor_seconds),
               "{:.2f}".format(outcome.module_seconds * 1000)]
    for solver, _ in SOLVERS:
        result = outcome.results[solver]
        tiers = len(outcome.instance.tiers()) + 3
        columns += [met_of(result.value, outcome.instance),
                    "yes" if result.proved else "{}/{}".format(len(result.tier_optima), tiers),
                    "{:.2f}".format(result.seconds)]
    verdict = outcome.verdict()
    print(LINE.format(*columns, verdict), flush=True)
    if details or verdict != "=":
        print("    audit {}; CP-SAT {}; HiGHS {}".format(
            format_value(outcome.value), format_value(outcome.results["cp-sat"].value),
            format_value(outcome.results["highs"].value)))


def save(run: Run, directory: Path) -> None:
    """NAME.qor and NAME.record.json (NAME.share.record.json when shared),
    for `qor audit NAME.qor --record ...`."""
    directory.mkdir(parents=True, exist_ok=True)
    name = run.name.replace(".qor", "").replace("/", "-").replace(" #", "-").replace(" ", "-")
    (directory / (name + ".qor")).write_text(run.document + "\n", encoding="utf-8")
    suffix = ".share.record.json" if run.share else ".record.json"
    (directory / (name + suffix)).write_text(json.dumps(run.record, indent=1) + "\n", encoding="utf-8")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qor", default=shutil.which("qor"), help="the qor program (default: the one on PATH)")
    parser.add_argument("--sizes", default="10,20,40,80,160", help="requirements per adversarial instance")
    parser.add_argument("--families", default=",".join(audit_instances.ADVERSARIAL))
    parser.add_argument("--seeds", type=int, default=1, help="instances per family and size")
    parser.add_argument("--realistic", type=int, default=3, help="how many realistic degrees")
    parser.add_argument("--no-examples", dest="examples", action="store_false", help="leave out examples/")
    parser.add_argument("--seconds", type=float, default=10.0, help="time limit of each general solver")
    parser.add_argument("--workers", type=int, default=8, help="CP-SAT's workers (HiGHS runs on one thread)")
    parser.add_argument("--details", action="store_true", help="print each value in full")
    parser.add_argument("--save", type=Path, metavar="DIR",
                        help="write the document and record of each instance where the audit is below a solver")
    arguments = parser.parse_args()
    arguments.sizes = [int(size) for size in arguments.sizes.split(",") if size]
    arguments.families = [family for family in arguments.families.split(",") if family]
    if arguments.qor is None:
        parser.error("no qor on PATH: install the module or give --qor")

    import highspy
    from ortools import __version__ as ortools_version

    print("qor: {}; OR-Tools {} (CP-SAT, {} workers); HiGHS {}; {} s each; {} CPUs".format(
        arguments.qor, ortools_version, arguments.workers, highspy.Highs().version(), arguments.seconds,
        os.cpu_count()))
    header = LINE.format("instance", "reqs", "items", "audit", "opt", "steps", "qor s", "module ms",
                         "CP-SAT", "prv", "s", "HiGHS", "prv", "s", "cmp")
    print(header)
    print("-" * len(header))
    outcomes = []
    with tempfile.TemporaryDirectory() as directory:
        for run in runs(arguments):
            outcomes.append(measure(run, arguments, Path(directory)))
            print_outcome(outcomes[-1], arguments.details)
            if arguments.save is not None and outcomes[-1].verdict().startswith("<"):
                save(run, arguments.save)
    summarize(outcomes)
    return 0


def summarize(outcomes: List[Outcome]) -> None:
    print()
    proved = [o for o in outcomes if o.audit["optimal"]]
    print("{} instances; the audit proved its answer on {} and stopped on its budget on {}.".format(
        len(outcomes), len(proved), len(outcomes) - len(proved)))
    if not all(o.with_group_progress for o in outcomes):
        print("(The audit's JSON gives no group progress: values are compared without it.)")
    for solver, name in SOLVERS:
        solved = [o for o in outcomes if o.results[solver].proved]
        print("{} proved an optimum on {}, the satisfied requirements' figures on {}.".format(
            name, len(solved), sum(len(o.results[solver].tier_optima) >= len(o.instance.tiers()) for o in outcomes)))
        ratios = [o.results[solver].seconds / o.module_seconds for o in proved if o.results[solver].proved]
        if ratios:
            print("  Where both proved theirs, {}'s time over the audit's: median {:.0f}x, from {:.1f}x to {:.0f}x."
                  .format(name, statistics.median(ratios), min(ratios), max(ratios)))
        below = [o for o in outcomes if o.below(solver)]
        print("  The audit is below what {} proved on {}: below its optimum on {}, below the first tiers it"
              " proved on {}{}".format(name, len(below), sum(o.results[solver].proved for o in below),
                                       sum(not o.results[solver].proved for o in below), ":" if below else "."))
        for o in below:
            result = o.results[solver]
            print("    {}: met {} against {}, first {}; {} s{}; the audit {} steps{}".format(
                o.run.name, met_of(o.value, o.instance), met_of(result.value, o.instance),
                o.first_difference(result.value), "{:.2f}".format(result.seconds),
                "" if result.proved else " (proved the first {} of {} tiers)".format(
                    len(result.tier_optima), len(o.instance.tiers()) + 3), o.audit["steps"],
                ", said optimal" if o.audit["optimal"] else ""))
    above = [o for o in outcomes if o.verdict() == ">"]
    if above:
        print("The audit is above every general solver's answer on {}: {}.".format(
            len(above), ", ".join(o.run.name for o in above)))


if __name__ == "__main__":
    sys.exit(main())
