"""Realistic QOR documents of a chosen size, the same for the same seed.

A document reads like a catalog office's file of degree requirements: a header
comment, extern declarations, then groups of commented assignments and
requirements using all nine selector functions, lists, nested queries,
priorities, and variables as quantity, selector, description and priority.
Only departments of the catalog appear, so every document builds.

    python qor_documents.py SIZE_IN_BYTES DOCUMENT [--crlf] [--seed N]

writes DOCUMENT, and DOCUMENT.externals with one extern value a line (the
variable, a blank, the value).
"""

import argparse
import random

DEPARTMENTS = (
    "CSCI CHEM JAPN GEOL AGEC SOC WRIT WGS ATHL RECM ACC ENVE STAT NEUR EDLF MGMT RELC FILM AERO "
    "GENE CRJ MATH GEOG ENGL ASL GRK ENVS HUM TEE BUS ECOL BIOE ECE AFST LATN KOR EIME C&I ARCH HIST "
    "COMM BIOS TMA DATA MBA NDFS BME COMD CPSE FREN CSD MUS FIN ENGR ECON SPAN NURS PORT JOUR KIN"
).split()
TAGS = ["W", "QR", "HUM", "SCI", "LAB", "DIV", "Writing Intensive", "Global \"Issues\""]
WORDS = ["Core", "Breadth", "Electives", "Capstone", "Upper division", "Foundations", "Labs",
         "Seminar", "Écriture", "Methods"]

# Extern variables every generated document declares, with their values.
EXTERNALS = {
    "$electives": '[TAG("Elective"), RANGE(CSCI 3000, CSCI 4999)]',
    "$minimum": "2",
    "$honors": '"Honors track"',
}


class DocumentWriter:
    def __init__(self, seed, newline):
        self.rng = random.Random(seed)
        self.newline = newline
        self.parts = []
        self.size = 0

    def line(self, text=""):
        self.parts.append(text + self.newline)
        self.size += len(text.encode("utf-8")) + len(self.newline)

    def pick(self, items):
        return items[self.rng.randrange(len(items))]

    def course(self):
        suffix = "L" if self.rng.randrange(8) == 0 else ""
        return "%s %04d%s" % (self.pick(DEPARTMENTS), 1000 + self.rng.randrange(4000), suffix)

    def text(self):
        return '"%s"' % self.pick(TAGS).replace('"', '""')

    def function_call(self, group):
        kind = self.rng.randrange(9)
        if kind == 0:
            return "CLASS(%s)" % self.course()
        if kind == 1:
            return "PLACEMENT(\"Level %d\")" % (1 + self.rng.randrange(4))
        if kind == 2:
            return "TAG(%s)" % self.text()
        if kind == 3:
            return "RANGE(%s, %s)" % (self.course(), self.course())
        if kind == 4:
            return "TAG_DEPT(%s, \"%s\")" % (self.text(), self.pick(DEPARTMENTS))
        if kind == 5:
            return "DIST(\"%s\")" % self.pick(["SCI", "HUM", "SOC"])
        if kind == 6:
            return "DIST_DEPT(\"SCI\", \"%s\")" % self.pick(DEPARTMENTS)
        if kind == 7:
            return "RANGE_DIST(%s, %s, $dist%d)" % (self.course(), self.course(), group)
        return "range_tag(%s, %s, %s)" % (self.course(), self.course(), self.text())

    def selector_list(self, group, depth=0):
        items = []
        for _ in range(2 + self.rng.randrange(4)):
            roll = self.rng.randrange(10)
            if roll == 0 and depth < 3:
                items.append("SELECT 1 FROM " + self.selector_list(group, depth + 1))
            elif roll == 1:
                items.append(self.course())
            elif roll == 2:
                items.append("$core%d" % group)
            else:
                items.append(self.function_call(group))
        return "[" + ", ".join(items) + "]"

    def group(self, n):
        self.line("// ---- requirement group %d: %s ----" % (n, self.pick(WORDS)))
        self.line("$core%d = [CLASS(%s), CLASS(%s), %s];"
                  % (n, self.course(), self.course(), self.function_call(n - 1 if n else 0)
                     if n else "TAG(\"W\")"))
        self.line("$dist%d = \"%s \"\"%d\"\"\";" % (n, self.pick(WORDS), n))
        self.line("$count%d = %d-%d;" % (n, 1, 2 + self.rng.randrange(3)))
        self.line("$weight%d = %d;" % (n, 1 + self.rng.randrange(9)))
        self.line("SELECT $count%d FROM $core%d : $dist%d : $weight%d;" % (n, n, n, n))
        self.line("SELECT %d FROM %s" % (1 + self.rng.randrange(3), self.selector_list(n)))
        self.line("    : \"%s, group %d\" // the usual case" % (self.pick(WORDS), n))
        self.line("    : %d;" % (1 + self.rng.randrange(5)))
        if n % 3 == 0:
            self.line("LIMIT 4 FROM [SELECT 1-2 FROM $electives, SELECT $minimum FROM %s]"
                      % self.selector_list(n))
            self.line("    : $honors;")
        self.line()


def generate(size, seed=1, crlf=False):
    """A document of at least `size` bytes (UTF-8), and the extern values it needs."""
    writer = DocumentWriter(seed, "\r\n" if crlf else "\n")
    writer.line("// Degree requirements, generated for benchmarks.")
    for name in EXTERNALS:
        writer.line("extern %s;" % name)
    writer.line()
    n = 0
    while writer.size < size:
        writer.group(n)
        n += 1
    return "".join(writer.parts), dict(EXTERNALS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size", type=int)
    parser.add_argument("document")
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    text, externals = generate(options.size, options.seed, options.crlf)
    with open(options.document, "wb") as document:
        document.write(text.encode("utf-8"))
    with open(options.document + ".externals", "wb") as values:
        values.write("".join("%s %s\n" % item for item in externals.items()).encode("utf-8"))


if __name__ == "__main__":
    main()
