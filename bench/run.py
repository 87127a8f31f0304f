"""Prints how fast the module parses realistic and adversarial QOR documents,
and last the targets, each beside its figure and whether it is met.

Timings are medians of interleaved rounds, so that a burst of load on the
machine affects every contender alike; the ratios compare contenders measured
in the same rounds. Instruction counts per input byte (callgrind, which does
not depend on the load) of the module and, with --core-bench, of the core are
printed too, with the core's heap bytes per input byte while parsing and
formatting. Nothing here fails on a time: a missed target is printed as such.

    python run.py [--core-bench PATH] [--large] [--quick] [--jobs N]

--quick measures only what the targets need and prints only their table.
"""

import argparse
import dataclasses
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import vazazade

from count_step import module_steps
from counts import core_per_byte, have_callgrind, module_per_byte
from qor_documents import generate
from targets import Targets

KB = 1000
MB = 1000 * KB
MODULE_STEPS = ["parse", "json()", "json_pretty()", "str()", "json.loads"]
TARGET_STEPS = ["parse", "json()", "json.loads"]


@dataclasses.dataclass
class Document:
    name: str
    text: str
    externals: dict
    valid: bool
    path: str
    nbytes: int

    @property
    def externals_path(self):
        return self.path + ".externals"


def write_document(directory, name, text, externals, valid=True):
    """The document and its extern values as files, for core_bench and count_step.py."""
    path = os.path.join(directory, name.replace(" ", "-") + ".qor")
    data = text.encode("utf-8")
    with open(path, "wb") as document:
        document.write(data)
    with open(path + ".externals", "wb") as values:
        values.write("".join("%s %s\n" % item for item in externals.items()).encode("utf-8"))
    return Document(name, text, externals, valid, path, len(data))


def megabytes(nbytes):
    return "%.3g MB" % (nbytes / MB)


def median_times(contenders, rounds):
    """The median seconds of each contender, run one after another in each round."""
    times = {name: [] for name in contenders}
    for _ in range(rounds):
        for name, run in contenders.items():
            start = time.perf_counter()
            run()
            times[name].append(time.perf_counter() - start)
    return {name: statistics.median(values) for name, values in times.items()}


def rounds_for(size):
    return max(5, min(200, int(5 * MB / size)))


def print_table(title, header, rows):
    print("\n" + title)
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
    for row in [header] + rows:
        print("  ".join(str(cell).ljust(width) if column == 0 else str(cell).rjust(width)
                        for column, (cell, width) in enumerate(zip(row, widths))).rstrip())


def raises_value_error(function, *arguments):
    def run():
        try:
            function(*arguments)
        except ValueError:
            return
        raise AssertionError("expected a ValueError")

    return run


def time_realistic(documents, steps, lark_limit):
    """{size: {step: median seconds}} of the module's steps and the baselines."""
    lark_parser = None
    if lark_limit:
        try:
            import qor_lark

            lark_parser = qor_lark.make_parser()
        except ImportError:
            pass
    medians = {}
    for size, document in documents.items():
        every_step = module_steps(document.text, document.externals)
        contenders = {step: every_step[step] for step in steps}
        if lark_parser is not None and size <= lark_limit:
            contenders["lark"] = lambda: lark_parser.parse(document.text)
        medians[size] = median_times(contenders, rounds_for(size))
    return medians


def print_realistic(documents, medians):
    rows = []
    for size, document in documents.items():
        step = medians[size]
        lark = step.get("lark")
        rows.append([
            megabytes(document.nbytes),
            "%.2f" % (step["parse"] * 1e3),
            "%.0f" % (document.nbytes / MB / step["parse"]),
            "%.2f" % (step["json()"] * 1e3),
            "%.2f" % (step["json_pretty()"] * 1e3),
            "%.2f" % (step["str()"] * 1e3),
            "%.2f" % (step["json.loads"] * 1e3),
            "%.1f" % (step["json.loads"] / step["parse"]),
            "%.1f" % (step["json.loads"] / step["json()"]),
            "%.1f" % (step["json.loads"] / (step["parse"] + step["json()"])),
            "-" if lark is None else "%.0f" % (lark * 1e3),
            "-" if lark is None else "%.0f" % (lark / step["parse"]),
        ])
    print_table(
        "Realistic documents (medians; ms, MB/s; loads/parse: json.loads of the compact JSON "
        "over parse; loads/json: over json(); loads/both: over parse and json())",
        ["size", "parse ms", "MB/s", "json()", "pretty", "str()", "loads ms", "loads/parse",
         "loads/json", "loads/both", "lark ms", "lark/parse"],
        rows,
    )
    per_byte = {size: medians[size]["parse"] / document.nbytes
                for size, document in documents.items()}
    fastest = min(per_byte.values())
    print("time per byte of parse, relative to the fastest size: "
          + ", ".join("%s %.2f" % (megabytes(documents[size].nbytes), value / fastest)
                      for size, value in per_byte.items()))


def without_comments(text):
    return "\n".join(line.split("//")[0] if not line.lstrip().startswith("//") else ""
                     for line in text.splitlines())


def deepest_query():
    """A requirement nested as deep as the module allows."""
    depth = 1
    while True:
        deeper = "SELECT 1 FROM [" * (depth + 1) + "CLASS(MATH 1234)" + "]" * (depth + 1)
        try:
            vazazade.parse(deeper + ' : "x";')
        except ValueError:
            return "SELECT 1 FROM [" * depth + "CLASS(MATH 1234)" + "]" * depth + ' : "deep";\n'
        depth += 1


def adversarial_documents(directory, realistic):
    """Shapes of about the realistic document's size that stress one path each."""
    text, externals = realistic.text, realistic.externals
    course_list = ", ".join("CLASS(%s %04d)" % (("MATH", "CSCI", "C&I")[n % 3], 1000 + n % 9000)
                            for n in range(realistic.nbytes // 17))
    deep = deepest_query()
    shapes = [
        ("one long line", without_comments(text).replace("\n", " "), externals, True),
        ("one huge list", "SELECT 1 FROM [" + course_list + '] : "all";', {}, True),
        ("deepest nesting", deep * (realistic.nbytes // len(deep)), {}, True),
        ("syntax error at end", text + "SELECT 1 FROM CLASS(MATH 123) : \"x\";", externals,
         False),
        ("unknown department at end", text + "SELECT 1 FROM CLASS(QQQ 1234) : \"x\";", externals,
         False),
    ]
    return [write_document(directory, *shape) for shape in shapes]


def time_adversarial(shapes, realistic):
    """{name: median seconds} of parse_with_externals on each shape and the realistic document."""
    contenders = {realistic.name: lambda: vazazade.parse_with_externals(realistic.text,
                                                                        realistic.externals)}
    for shape in shapes:
        if shape.valid:
            contenders[shape.name] = (lambda shape=shape: vazazade.parse_with_externals(
                shape.text, shape.externals))
        else:
            contenders[shape.name] = raises_value_error(vazazade.parse_with_externals,
                                                        shape.text, shape.externals)
    return median_times(contenders, rounds_for(realistic.nbytes))


def print_adversarial(shapes, realistic, medians, core):
    realistic_per_byte = medians[realistic.name] / realistic.nbytes
    rows = []
    for shape in shapes:
        seconds = medians[shape.name]
        row = [shape.name, megabytes(shape.nbytes), "%.2f" % (seconds * 1e3),
               "%.1f" % (seconds / shape.nbytes * 1e9),
               "%.2f" % (seconds / shape.nbytes / realistic_per_byte)]
        if core:
            row += ["%.1f" % core[shape.name]["check"],
                    "%.2f" % (core[shape.name]["check"] / core[realistic.name]["build"])]
        rows.append(row)
    print_table("Adversarial shapes (parse_with_externals; ns/byte, and relative to the realistic "
                "document of %s timed in the same rounds; core instructions per byte of "
                "parse_file and its report, and relative to the realistic document's)"
                % megabytes(realistic.nbytes),
                ["shape", "size", "ms", "ns/byte", "relative"]
                + (["core Ir", "relative Ir"] if core else []), rows)


def long_line_table(sizes):
    """A syntax error at the end of one long line: its report holds the line twice."""
    rows = []
    for size in sizes:
        items = 'TAG("x"), ' * (size // 10)
        valid = "SELECT 1 FROM [" + items + 'TAG("x")] : "d";'
        failing = "SELECT 1 FROM [" + items + 'TAG("x") : "d";'
        report = []

        def fail():
            try:
                vazazade.parse(failing)
            except ValueError as error:
                report[:] = [len(str(error))]

        times = median_times({"valid": lambda: vazazade.parse(valid), "failing": fail,
                              "copy": lambda: failing.encode("utf-8")}, 1)
        rows.append([megabytes(len(failing)), "%.0f" % (times["valid"] * 1e3),
                     "%.0f" % (times["failing"] * 1e3), megabytes(report[0]),
                     "%.0f" % ((times["failing"] - times["valid"]) * 1e3),
                     "%.0f" % (times["copy"] * 1e3)])
    print_table("Error report on one long line (ms; the failing parse includes the report, "
                "\"copy\" is encoding the text once)",
                ["size", "valid parse", "failing parse", "report", "difference", "copy"], rows)


def core_memory(core_bench, document):
    """Heap bytes per input byte: the build's peak and what it keeps, and formatting's peak."""
    files = [document.path, document.externals_path]

    def numbers(step):
        return [int(field) for field in subprocess.run(
            [core_bench, step] + files, check=True, capture_output=True,
            text=True).stdout.split()]

    _, peak, kept = numbers("memory")
    _, format_peak = numbers("format-memory")
    return {"peak": peak / document.nbytes, "kept": kept / document.nbytes,
            "format": format_peak / document.nbytes}


def format_seconds(core_bench, document):
    """Formatting as qor fmt runs it on a file: the best of three wall times."""
    return min(float(subprocess.run([core_bench, "format", document.path], check=True,
                                    capture_output=True, text=True).stdout)
               for _ in range(3))


def print_core(documents, core, memory, format_times):
    rows = []
    for document in documents:
        counts = core.get(document.name) if core else None
        heap = memory[document.name]
        rows.append([megabytes(document.nbytes)]
                    + (["%.1f" % counts[step] for step in ("grammar", "build", "json", "format")]
                       if counts else ["-"] * 4)
                    + ["%.1f" % heap["peak"], "%.1f" % heap["kept"], "%.1f" % heap["format"],
                       "%.0f" % (format_times[document.name] * 1e3)])
    print_table("Core, per input byte (instructions counted by callgrind; heap bytes at the peak "
                "of the build, kept by the document, and at the peak of formatting), and the "
                "milliseconds formatting takes",
                ["size", "grammar Ir", "parse_file Ir", "json Ir", "format Ir", "peak heap",
                 "kept heap", "format heap", "format ms"],
                rows)


def print_module(documents, module):
    rows = []
    for document in documents:
        counts = module[document.name]
        rows.append([megabytes(document.nbytes)]
                    + ["%.1f" % counts[step] for step in MODULE_STEPS]
                    + ["%.1f" % (counts["json.loads"] / counts["parse"]),
                       "%.1f" % (counts["json.loads"] / counts["json()"]),
                       "%.1f" % (counts["json.loads"] / (counts["parse"] + counts["json()"]))])
    print_table("Module, instructions per input byte (callgrind, one run of each step; the "
                "ratios are of instructions, not of time)",
                ["size"] + MODULE_STEPS + ["loads/parse", "loads/json", "loads/both"], rows)


def ratio(numerator, denominator):
    return None if numerator is None or denominator is None else numerator / denominator


def spread(values):
    """The largest over the smallest, or None when any is missing."""
    return None if None in values else max(values) / min(values)


def targets_table(target_sizes, realistic, medians, core, memory, module, shapes,
                  shape_medians):
    def core_figure(document, step):
        return core[document.name][step] if core else None

    def module_figure(document, step):
        return module[document.name][step] if module and document.name in module else None

    targets = Targets()
    for size in target_sizes:
        document = realistic[size]
        at = megabytes(document.nbytes) + ": "
        times = medians[size]
        loads = module_figure(document, "json.loads")
        parse = module_figure(document, "parse")
        json_step = module_figure(document, "json()")
        heap = memory.get(document.name, {})
        targets.at_most(at + "grammar, instructions per byte", core_figure(document, "grammar"),
                        15)
        targets.at_most(at + "parse_file, instructions per byte", core_figure(document, "build"),
                        35)
        targets.at_least(at + "json.loads over parse, by median time",
                         times["json.loads"] / times["parse"], 5, aim=10)
        targets.at_least(at + "json.loads over parse, by instructions", ratio(loads, parse), 5,
                         aim=10)
        targets.at_least(at + "json.loads over parse().json(), by median time",
                         times["json.loads"] / (times["parse"] + times["json()"]), 3)
        targets.at_least(at + "json.loads over parse().json(), by instructions",
                         ratio(loads, None if parse is None else parse + json_step), 3)
        targets.at_most(at + "peak heap of a parse, bytes per byte", heap.get("peak"), 3)
        targets.at_most(at + "heap kept by the document, bytes per byte", heap.get("kept"), 2)
        targets.at_most(at + "peak heap of format_document, bytes per byte", heap.get("format"),
                        5)
        targets.at_most(at + "format_document, instructions per byte",
                        core_figure(document, "format"), 100)
    documents = list(realistic.values())
    span = "%s to %s" % (megabytes(documents[0].nbytes), megabytes(documents[-1].nbytes))
    targets.at_most("per byte, largest over smallest, %s: grammar instructions" % span,
                    spread([core_figure(document, "grammar") for document in documents]), 1.2)
    targets.at_most("per byte, largest over smallest, %s: parse_file instructions" % span,
                    spread([core_figure(document, "build") for document in documents]), 1.2)
    targets.at_most("per byte, largest over smallest, %s: parse median time" % span,
                    spread([medians[size]["parse"] / document.nbytes
                            for size, document in realistic.items()]), 1.2)
    middle = realistic[MB]
    for shape in shapes:
        targets.at_most("%s over the realistic document, time per byte" % shape.name,
                        (shape_medians[shape.name] / shape.nbytes)
                        / (shape_medians[middle.name] / middle.nbytes), 1.5)
        targets.at_most("%s over the realistic document, core instructions per byte"
                        % shape.name,
                        ratio(core_figure(shape, "check"), core_figure(middle, "build")), 1.5)
    targets.print(print_table)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--core-bench", help="path of the core_bench program")
    parser.add_argument("--large", action="store_true", help="also a 100 MB document")
    parser.add_argument("--quick", action="store_true",
                        help="measure only what the targets need and print only their table")
    parser.add_argument("--jobs", type=int, default=6,
                        help="callgrind runs at the same time (default 6)")
    options = parser.parse_args()
    full = not options.quick
    sizes = [10 * KB, 100 * KB, 1 * MB, 10 * MB] + ([100 * MB] if options.large else [])
    target_sizes = [MB] + ([100 * MB] if options.large else [])
    counting = have_callgrind()
    print("vazazade on Python %s; %d CPUs%s" % (
        sys.version.split()[0], os.cpu_count(), "" if counting else "; no valgrind, no counts"))
    with tempfile.TemporaryDirectory() as directory, ThreadPoolExecutor(options.jobs) as pool:
        realistic = {size: write_document(directory, "realistic %d" % size, *generate(size))
                     for size in sizes}
        shapes = adversarial_documents(directory, realistic[MB])

        # Everything timed runs before the counts, which run in parallel.
        medians = time_realistic(realistic, MODULE_STEPS if full else TARGET_STEPS,
                                 lark_limit=MB if full else 0)
        shape_medians = time_adversarial(shapes, realistic[MB])
        if full:
            print_realistic(realistic, medians)
            long_line_table([1 * MB, 200 * MB])
        memory, format_times, core, module = {}, {}, None, None
        if options.core_bench:
            memory = {document.name: core_memory(options.core_bench, document)
                      for size, document in realistic.items() if full or size in target_sizes}
            if full:
                format_times = {document.name: format_seconds(options.core_bench, document)
                                for document in realistic.values()}
        if counting and options.core_bench:
            core_steps = ["grammar", "build"] + (["json"] if full else [])
            core = core_per_byte(
                pool, options.core_bench,
                [(document, core_steps + (["format"] if full or size in target_sizes else []))
                 for size, document in realistic.items()]
                + [(shape, ["check"]) for shape in shapes])
        if counting:
            module_sizes = [10 * KB, MB] if full else [MB]
            module = module_per_byte(pool, [realistic[size] for size in module_sizes],
                                     MODULE_STEPS if full else TARGET_STEPS)
        if full:
            print_adversarial(shapes, realistic[MB], shape_medians, core)
            if module:
                print_module([realistic[size] for size in module_sizes], module)
            if options.core_bench:
                print_core(list(realistic.values()), core, memory, format_times)
        targets_table(target_sizes, realistic, medians, core, memory, module, shapes,
                      shape_medians)


if __name__ == "__main__":
    main()
