"""Prints how fast the module parses realistic and adversarial QOR documents.

Timings are medians of interleaved rounds, so that a burst of load on the
machine affects every contender alike; the ratios compare contenders measured
in the same rounds. With --core-bench, instruction counts per input byte
(callgrind, which does not depend on the load) and heap bytes per input byte
of the core are printed too, with those of formatting (`qor fmt`) and its
time. Nothing here fails on a time.

    python run.py [--core-bench PATH] [--large]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import vazazade

from count_step import module_steps
from qor_documents import generate

KB = 1000
MB = 1000 * KB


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
        print("  ".join(str(cell).rjust(width) for cell, width in zip(row, widths)))


def raises_value_error(function, *arguments):
    def run():
        try:
            function(*arguments)
        except ValueError:
            return
        raise AssertionError("expected a ValueError")

    return run


def realistic_table(sizes, lark_limit):
    """Module steps and the baselines on realistic documents of each size."""
    try:
        import qor_lark

        lark_parser = qor_lark.make_parser()
    except ImportError:
        lark_parser = None
    rows = []
    per_byte = {}
    for size in sizes:
        text, externals = generate(size)
        nbytes = len(text.encode("utf-8"))
        contenders = module_steps(text, externals)
        if lark_parser is not None and size <= lark_limit:
            contenders["lark"] = lambda: lark_parser.parse(text)
        medians = median_times(contenders, rounds_for(size))
        per_byte[size] = medians["parse"] / nbytes
        lark = medians.get("lark")
        rows.append([
            "%.3g MB" % (nbytes / MB),
            "%.2f" % (medians["parse"] * 1e3),
            "%.0f" % (nbytes / MB / medians["parse"]),
            "%.2f" % (medians["json()"] * 1e3),
            "%.2f" % (medians["json_pretty()"] * 1e3),
            "%.2f" % (medians["str()"] * 1e3),
            "%.2f" % (medians["json.loads"] * 1e3),
            "%.1f" % (medians["json.loads"] / medians["parse"]),
            "%.1f" % (medians["json.loads"] / medians["json()"]),
            "-" if lark is None else "%.0f" % (lark * 1e3),
            "-" if lark is None else "%.0f" % (lark / medians["parse"]),
        ])
    print_table(
        "Realistic documents (medians; ms, MB/s; loads/parse: json.loads of the compact JSON "
        "over parse; loads/json: over json())",
        ["size", "parse ms", "MB/s", "json()", "pretty", "str()", "loads ms", "loads/parse",
         "loads/json", "lark ms", "lark/parse"],
        rows,
    )
    fastest = min(per_byte.values())
    print("time per byte of parse, relative to the fastest size: "
          + ", ".join("%.3g MB %.2f" % (size / MB, value / fastest)
                      for size, value in per_byte.items()))
    return per_byte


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


def adversarial_table(size, realistic_per_byte):
    text, externals = generate(size)
    course_list = ", ".join("CLASS(%s %04d)" % (("MATH", "CSCI", "C&I")[n % 3], 1000 + n % 9000)
                            for n in range(size // 17))
    deep = deepest_query()
    shapes = {
        "one long line": (without_comments(text).replace("\n", " "), externals, True),
        "one huge list": ("SELECT 1 FROM [" + course_list + '] : "all";', {}, True),
        "deepest nesting": (deep * (size // len(deep)), {}, True),
        "syntax error at end": (text + "SELECT 1 FROM CLASS(MATH 123) : \"x\";", externals, False),
        "unknown department at end": (text + "SELECT 1 FROM CLASS(QQQ 1234) : \"x\";", externals,
                                      False),
    }
    rows = []
    for name, (shape_text, shape_externals, valid) in shapes.items():
        nbytes = len(shape_text.encode("utf-8"))
        if valid:
            run = lambda: vazazade.parse_with_externals(shape_text, shape_externals)  # noqa: E731
        else:
            run = raises_value_error(vazazade.parse_with_externals, shape_text, shape_externals)
        seconds = median_times({name: run}, rounds_for(nbytes))[name]
        rows.append([name, "%.3g MB" % (nbytes / MB), "%.2f" % (seconds * 1e3),
                     "%.1f" % (seconds / nbytes * 1e9),
                     "%.2f" % (seconds / nbytes / realistic_per_byte)])
    print_table("Adversarial shapes (parse_with_externals; ns/byte, and relative to a realistic "
                "document of the same size)",
                ["shape", "size", "ms", "ns/byte", "relative"], rows)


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
        rows.append(["%.3g MB" % (len(failing) / MB), "%.0f" % (times["valid"] * 1e3),
                     "%.0f" % (times["failing"] * 1e3), "%.3g MB" % (report[0] / MB),
                     "%.0f" % ((times["failing"] - times["valid"]) * 1e3),
                     "%.0f" % (times["copy"] * 1e3)])
    print_table("Error report on one long line (ms; the failing parse includes the report, "
                "\"copy\" is encoding the text once)",
                ["size", "valid parse", "failing parse", "report", "difference", "copy"], rows)


def core_table(core_bench, sizes):
    """Instructions and heap bytes per input byte of the core (a Release build)."""
    have_valgrind = shutil.which("valgrind") is not None
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        for size in sizes:
            path = os.path.join(directory, "document.qor")
            text, externals = generate(size)
            with open(path, "wb") as document:
                document.write(text.encode("utf-8"))
            with open(path + ".externals", "wb") as values:
                values.write("".join("%s %s\n" % item for item in externals.items()).encode())
            files = [path, path + ".externals"]
            nbytes, peak, kept = map(int, subprocess.run(
                [core_bench, "memory"] + files, check=True, capture_output=True,
                text=True).stdout.split())
            # Formatting as qor fmt runs it on each file: the best of three wall times.
            format_seconds = min(
                float(subprocess.run([core_bench, "format"] + files, check=True,
                                     capture_output=True, text=True).stdout)
                for _ in range(3))
            _, format_peak = map(int, subprocess.run(
                [core_bench, "format_memory"] + files, check=True, capture_output=True,
                text=True).stdout.split())
            row = ["%.3g MB" % (nbytes / MB)]
            if have_valgrind and size <= 2 * MB:
                counts = {}
                for step in ("read", "grammar", "build", "json", "format"):
                    counts[step] = instructions([core_bench, step] + files, directory)
                row += ["%.1f" % ((counts["grammar"] - counts["read"]) / nbytes),
                        "%.1f" % ((counts["build"] - counts["read"]) / nbytes),
                        "%.1f" % ((counts["json"] - counts["build"]) / nbytes),
                        "%.1f" % ((counts["format"] - counts["read"]) / nbytes)]
            else:
                row += ["-", "-", "-", "-"]
            row += ["%.1f" % (peak / nbytes), "%.1f" % (kept / nbytes),
                    "%.1f" % (format_peak / nbytes), "%.0f" % (format_seconds * 1000)]
            rows.append(row)
    print_table("Core, per input byte (instructions counted by callgrind; heap bytes while "
                "building and kept by the document, and at the peak of formatting), and the "
                "milliseconds formatting takes",
                ["size", "grammar Ir", "parse_file Ir", "json Ir", "format Ir", "peak heap",
                 "kept heap", "format heap", "format ms"],
                rows)


def module_instructions_table(sizes):
    """Instructions per step of the module, and their ratios, counted by callgrind."""
    steps = ["parse", "json()", "json_pretty()", "str()", "json.loads"]
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        for size in sizes:
            path = os.path.join(directory, "document.qor")
            text, externals = generate(size)
            nbytes = len(text.encode("utf-8"))
            with open(path, "w", encoding="utf-8", newline="") as document:
                document.write(text)
            with open(path + ".externals", "w", encoding="utf-8", newline="") as values:
                values.write("".join("%s %s\n" % item for item in externals.items()))
            counts = {}
            for step in steps:
                once, twice = (
                    instructions([sys.executable, os.path.join(here, "count_step.py"), step,
                                  str(repetitions), path], directory)
                    for repetitions in (1, 2))
                counts[step] = twice - once
            rows.append(["%.3g MB" % (nbytes / MB)]
                        + ["%.1f" % (counts[step] / nbytes) for step in steps]
                        + ["%.1f" % (counts["json.loads"] / counts["parse"]),
                           "%.1f" % (counts["json.loads"] / counts["json()"])])
    print_table("Module, instructions per input byte (callgrind, one run of each step; the "
                "ratios are of instructions, not of time)",
                ["size"] + steps + ["loads/parse", "loads/json"], rows)


def instructions(command, directory):
    out = os.path.join(directory, "callgrind.out")
    finished = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
        check=True, capture_output=True, text=True)
    for line in finished.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    raise RuntimeError("callgrind printed no count:\n" + finished.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--core-bench", help="path of the core_bench program")
    parser.add_argument("--large", action="store_true", help="also a 100 MB document")
    options = parser.parse_args()
    sizes = [10 * KB, 100 * KB, 1 * MB, 10 * MB] + ([100 * MB] if options.large else [])
    print("vazazade on Python %s; %d CPUs" % (sys.version.split()[0], os.cpu_count()))
    per_byte = realistic_table(sizes, lark_limit=1 * MB)
    adversarial_table(1 * MB, per_byte[1 * MB])
    long_line_table([1 * MB, 200 * MB])
    if shutil.which("valgrind"):
        module_instructions_table([10 * KB, 1 * MB])
    if options.core_bench:
        core_table(options.core_bench, [1 * MB, 10 * MB])


if __name__ == "__main__":
    main()
