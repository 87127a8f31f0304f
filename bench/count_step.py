"""Runs one step of the module, or json.loads, a given number of times.

run.py runs this under callgrind once with 1 and once with 2 repetitions; the
difference of the two counts is what one step costs, without the interpreter's
start-up and the reading of the document.

    python count_step.py STEP REPETITIONS DOCUMENT
"""

import json
import sys

import vazazade


def module_steps(text, externals):
    """The steps a user of the module takes, and json.loads of the document's JSON."""
    result = vazazade.parse_with_externals(text, externals)
    compact = result.json()
    return {
        "parse": lambda: vazazade.parse_with_externals(text, externals),
        "json()": result.json,
        "json_pretty()": result.json_pretty,
        "str()": lambda: str(result),
        "json.loads": lambda: json.loads(compact),
    }


def main():
    step, repetitions, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, encoding="utf-8") as document:
        text = document.read()
    externals = {}
    with open(path + ".externals", encoding="utf-8") as values:
        for line in values.read().splitlines():
            name, value = line.split(" ", 1)
            externals[name] = value
    run = module_steps(text, externals)[step]
    for _ in range(repetitions):
        run()


if __name__ == "__main__":
    main()
