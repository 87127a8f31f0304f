"""Instruction counts of the core's and the module's steps, by callgrind.

Counts do not depend on the machine's load, so the runs go in parallel; each
count is of one whole process, and the baseline it subtracts (reading the
files, or the interpreter's start-up and one repetition less) is counted the
same way.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def have_callgrind():
    return shutil.which("valgrind") is not None


def instructions(command, returncode=0):
    finished = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
        capture_output=True, text=True)
    if finished.returncode != returncode:
        raise RuntimeError("%s exited with %d, not %d:\n%s" % (
            " ".join(command), finished.returncode, returncode, finished.stderr))
    for line in finished.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    raise RuntimeError("callgrind printed no count:\n" + finished.stderr)


def core_per_byte(pool, core_bench, work):
    """{document name: {step: instructions per input byte}} of core_bench's steps.

    work holds pairs of a document and the steps to count on it. Every step
    but json is counted beyond reading the files; json beyond the build, so
    that it is the encoding alone. check must exit with 3 on the documents
    marked invalid.
    """
    futures = {}
    for document, steps in work:
        for step in set(steps) | {"read"} | ({"build"} if "json" in steps else set()):
            returncode = 3 if step == "check" and not document.valid else 0
            futures[document.name, step] = pool.submit(
                instructions, [core_bench, step, document.path, document.externals_path],
                returncode)
    return {
        document.name: {
            step: (futures[document.name, step].result()
                   - futures[document.name, "build" if step == "json" else "read"].result())
            / document.nbytes
            for step in steps}
        for document, steps in work}


def module_per_byte(pool, documents, steps):
    """{document name: {step: instructions per input byte}} of the module's steps.

    count_step.py runs a step once and twice; the difference is one step.
    """
    futures = {}
    for document in documents:
        for step in steps:
            for repetitions in (1, 2):
                futures[document.name, step, repetitions] = pool.submit(
                    instructions, [sys.executable, os.path.join(HERE, "count_step.py"), step,
                                   str(repetitions), document.path])
    return {
        document.name: {
            step: (futures[document.name, step, 2].result()
                   - futures[document.name, step, 1].result()) / document.nbytes
            for step in steps}
        for document in documents}
