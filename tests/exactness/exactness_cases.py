"""A fixed set of inputs, made from a seed, and the outputs the module gives for each.

The cases are documents (generated, mutated and random), documents with extern
values, and single extern values. Each case's outputs are rendered as one text
(JSON, pretty JSON and debug text of a result, or the error text) and kept as a
short hash in `recorded_outputs.txt`, one line per case, so that any change of
any output byte shows up as a changed line.

    python exactness_cases.py record            rewrite the whole record
    python exactness_cases.py record 12 345     rewrite only these cases
    python exactness_cases.py show 12           print a case's input and outputs

Where a case holds several invalid extern values, the first in the dict's order
is reported, and of two keys of equal text (distinct objects) the later one's
value replaces the earlier one's in its place; every document stays far below
the expansion bound.
"""

import hashlib
import random
import sys
from pathlib import Path

import vazazade

SEED = 20261216
RECORD = Path(__file__).with_name("recorded_outputs.txt")

DEPARTMENTS = ["MATH", "CSCI", "C&I", "ECON", "PHYS", "SOC", "A&S", "ENGL", "HIST", "JAPN"]
BAD_DEPARTMENTS = ["QQQQ", "MA", "M", "MATHS", "math", "Math", "&&&&", "ZZZ"]
FUNCTIONS = ["CLASS", "PLACEMENT", "TAG", "TAG_DEPT", "RANGE", "DIST", "DIST_DEPT", "RANGE_DIST",
             "RANGE_TAG"]
BAD_FUNCTIONS = ["Class", "CLASSES", "TAGG", "Rnge", "foo", "RANGE_TAGS"]
TEXTS = ['"W"', '""', '"a""b"', '"Writing Intensive"', '"\u00e9t\u00e9 \u2603"', '"tab\there"',
         '"QR"', '"x y z"', '"\U0001f600"']
SPACES = [" ", " ", " ", "  ", "\n", "\r\n", "\t", " // note\n", "\n// c\n  ", "// end\r\n"]
FRAGMENTS = [
    "SELECT", "LIMIT", "FROM", "1", "0", "2-3", "0-1", "70000", "65535", "CLASS(", "TAG(",
    "TAG_DEPT(", "RANGE(", "RANGE_DIST(", "RANGE_TAG(", "PLACEMENT(", "DIST(", "DIST_DEPT(",
    "Foo(", "MATH 1200", "ECON 1100L", "QQQQ 1000", "ma 1", ")", "(", "[", "]", ",", ":", '"x"',
    '"a""b"', '"', ";", "$a", "$b", "$v0", "=", "extern", " ", "\n", "\r\n", "\t", "//c\n", "/*",
    "-", "\u00e9", "\u2603", "\x00",
]


class Generator:
    """Makes QOR texts from one random source; the same seed gives the same texts."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def pick(self, items):
        return items[self.rng.randrange(len(items))]

    def chance(self, percent):
        return self.rng.randrange(100) < percent

    def space(self):
        return self.pick(SPACES) if self.chance(25) else " "

    def number(self):
        if self.chance(3):
            return self.pick(["0", "007", "65535", "65536", "70000"])
        return str(self.pick([1, 2, 3, 5, 12, 99, 255]))

    def variable(self, variables, kind):
        """A variable of this kind if there is one; now and then one of any kind."""
        names = [name for name, held in variables if held == kind or self.chance(3)]
        return self.pick(names) if names and self.chance(20) else None

    def quantity(self, variables, single=False):
        name = self.variable(variables, "single" if single else "quantity")
        if name:
            return name
        if not single and self.chance(40):
            low, high = sorted([self.number(), self.number()], key=int)
            if self.chance(3):
                low, high = high, low
            return low + "-" + high
        return self.number()

    def class_argument(self):
        department = self.pick(BAD_DEPARTMENTS) if self.chance(2) else self.pick(DEPARTMENTS)
        digits = "%04d" % self.rng.randrange(10000)
        if self.chance(1):
            digits = digits[: self.rng.randrange(4)]
        return department + self.pick(["", " ", " ", "  "]) + digits + ("L" if self.chance(15) else "")

    def text(self, variables):
        return self.variable(variables, "text") or self.pick(TEXTS)

    def function_call(self, variables):
        name = self.pick(BAD_FUNCTIONS) if self.chance(2) else self.pick(FUNCTIONS)
        if self.chance(10):
            name = name.lower()
        classes = {"CLASS": 1, "RANGE": 2, "RANGE_DIST": 2, "RANGE_TAG": 2}.get(name.upper(), 0)
        texts = {"CLASS": 0, "RANGE": 0, "TAG_DEPT": 2, "DIST_DEPT": 2}.get(name.upper(), 1)
        arguments = [self.variable(variables, "class") or self.class_argument()
                     for _ in range(classes)]
        arguments += [self.text(variables) for _ in range(texts)]
        if self.chance(2):
            arguments.append(self.pick([self.class_argument(), self.text(variables)]))
        if self.chance(2) and len(arguments) > 1:
            arguments.pop(0)
        return name + "(" + ("," + self.space()).join(arguments) + ")"

    def selector_single(self, variables, depth):
        roll = self.rng.randrange(100)
        if roll < 12 and depth < 4:
            return self.statement(variables, depth + 1)
        if roll < 27:
            name = self.variable(variables, "selector") or self.variable(variables, "class")
            if name:
                return name
        if roll < 85:
            return self.function_call(variables)
        return self.class_argument()

    def selector_list(self, variables, depth):
        items = [self.selector_single(variables, depth) for _ in range(1 + self.rng.randrange(4))]
        return "[" + ("," + self.space()).join(items) + "]"

    def selector(self, variables, depth):
        if self.chance(45):
            return self.selector_list(variables, depth)
        return self.selector_single(variables, depth)

    def statement(self, variables, depth):
        keyword = "LIMIT" if self.chance(3 if depth else 15) else "SELECT"
        s = self.space
        return (keyword + s() + self.quantity(variables) + s() + "FROM" + s()
                + self.selector(variables, depth))

    def value(self, variables):
        """A value and its kind."""
        roll = self.rng.randrange(100)
        if roll < 30:
            return self.selector_list(variables, 1), "selector"
        if roll < 50:
            return self.function_call(variables), "selector"
        if roll < 58:
            return self.quantity([]), "quantity"
        if roll < 65:
            return self.number(), "single"
        if roll < 85:
            return self.pick(TEXTS), "text"
        return self.class_argument(), "class"

    def document(self, externs=()):
        """A document; `externs` are (name, kind) pairs it declares as extern."""
        s = self.space
        parts = []
        if self.chance(30):
            parts.append("// requirements" + self.pick(["\n", "\r\n"]))
        variables = list(externs)
        for name, _ in externs:
            parts.append("extern" + self.pick([" ", "", "\n"]) + name + s() + ";" + s())
        for item in range(1 + self.rng.randrange(8)):
            # Each value may name at most a few earlier variables, so no
            # document comes near the expansion bound.
            if self.chance(35) and item < 6:
                name = "$v%d" % item
                value, kind = self.value(variables[-3:])
                parts.append(name + s() + "=" + s() + value + s() + ";" + s())
                variables.append((name, kind))
            else:
                parts.append(self.statement(variables[-3:], 0) + s() + ":" + s()
                             + self.text(variables[-3:]))
                if self.chance(40):
                    parts.append(s() + ":" + s() + self.quantity(variables[-2:], single=True))
                parts.append(s() + ";" + s())
        return "".join(parts)

    def mutate(self, text):
        """The text with a few small edits: deletions, insertions, swaps, a cut."""
        for _ in range(1 + self.rng.randrange(3)):
            if not text:
                return self.pick(FRAGMENTS)
            at = self.rng.randrange(len(text) + 1)
            roll = self.rng.randrange(5)
            if roll == 0:
                text = text[:at] + text[at + 1 + self.rng.randrange(3):]
            elif roll == 1:
                text = text[:at] + self.pick(FRAGMENTS) + text[at:]
            elif roll == 2 and at + 1 < len(text):
                text = text[:at] + text[at + 1] + text[at] + text[at + 2:]
            elif roll == 3:
                text = text[:at]
            else:
                text = text[:at] + chr(self.rng.randrange(32, 127)) + text[at:]
        return text

    def random_text(self):
        if self.chance(50):
            return "".join(self.pick(FRAGMENTS) for _ in range(self.rng.randrange(30)))
        # Any code points but the surrogates, which the module cannot encode.
        points = [self.rng.randrange(0x110000) if self.chance(20) else self.rng.randrange(128)
                  for _ in range(self.rng.randrange(40))]
        return "".join(chr(p) for p in points if not 0xD800 <= p <= 0xDFFF)

    def extern_value(self):
        if self.chance(70):
            return self.value([])[0]
        if self.chance(50):
            return self.mutate(self.value([])[0])
        return self.random_text()


def make_cases():
    """Every case: (function name, arguments), in a fixed order."""
    gen = Generator(SEED)
    cases = []
    for _ in range(900):
        cases.append(("parse", (gen.document(),)))
    for _ in range(900):
        cases.append(("parse", (gen.mutate(gen.document()),)))
    for _ in range(400):
        cases.append(("parse", (gen.random_text(),)))
    for _ in range(500):
        values = [gen.value([]) for _ in range(gen.rng.randrange(4))]
        names = ["$e%d" % n for n in range(len(values))]
        document = gen.document([(name, kind) for name, (_, kind) in zip(names, values)])
        externals = {name: value for name, (value, _) in zip(names, values)}
        if gen.chance(30):
            document = gen.mutate(document)
        if names and gen.chance(30):
            externals[gen.pick(names)] = gen.extern_value()  # at most one that may be invalid
        if gen.chance(10):
            externals["$unused"] = gen.value([])[0]
        if names and gen.chance(5):
            del externals[names[0]]
        cases.append(("parse_with_externals", (document, externals)))
    for _ in range(500):
        cases.append(("parse_extern_value", (gen.extern_value(),)))
    for _ in range(60):
        values = [gen.value([]) for _ in range(1 + gen.rng.randrange(3))]
        names = ["$e%d" % n for n in range(len(values))]
        document = gen.document([(name, kind) for name, (_, kind) in zip(names, values)])
        entries = [(name, value) for name, (value, _) in zip(names, values)]
        if gen.chance(50):
            entries[gen.rng.randrange(len(entries))] = (gen.pick(names), gen.extern_value())
        entries.append((IdentityKey(gen.pick(names)), gen.extern_value()))
        cases.append(("parse_with_externals", (document, dict(entries))))
    return cases


class IdentityKey(str):
    """A key of the same text as another that is still a key of its own in a
    dict: its value replaces the other's in place."""

    __hash__ = object.__hash__
    __eq__ = object.__eq__


def outputs(function, arguments):
    """All that the call shows a caller, as one text."""
    try:
        result = getattr(vazazade, function)(*arguments)
    except ValueError as error:
        return "error\n" + error.args[0]
    if isinstance(result, str):
        return "value\n" + result
    return "json\n" + result.json() + "\npretty\n" + result.json_pretty() + "\ndebug\n" + str(result)


def digest(text):
    return hashlib.sha256(text.encode("utf-8", "surrogatepass")).hexdigest()[:16]


def read_record():
    record = {}
    for line in RECORD.read_text(encoding="ascii").splitlines():
        index, hashed = line.split()
        record[int(index)] = hashed
    return record


def write_record(record):
    RECORD.write_text("".join("%d %s\n" % item for item in sorted(record.items())), encoding="ascii")


def main(argv):
    cases = make_cases()
    if argv[:1] == ["record"]:
        chosen = [int(a) for a in argv[1:]] or range(len(cases))
        record = read_record() if argv[1:] else {}
        for index in chosen:
            record[index] = digest(outputs(*cases[index]))
        write_record(record)
    elif argv[:1] == ["show"]:
        for index in map(int, argv[1:]):
            function, arguments = cases[index]
            print("case %d: %s%r\n%s" % (index, function, arguments, outputs(function, arguments)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
