"""The table of targets: each beside its measured figure, and whether it is met."""


class Targets:
    def __init__(self):
        self.rows = []

    def at_most(self, target, figure, limit):
        self._add(target, "<= %g" % limit, figure, figure is not None and figure <= limit)

    def at_least(self, target, figure, limit, aim=None):
        wanted = ">= %g" % limit + ("" if aim is None else " (aim %g)" % aim)
        self._add(target, wanted, figure, figure is not None and figure >= limit)

    def _add(self, target, wanted, figure, met):
        if figure is None:
            self.rows.append([target, wanted, "-", "not measured"])
        else:
            self.rows.append([target, wanted, "%.2f" % figure, "met" if met else "missed"])

    def print(self, print_table):
        print_table("Targets", ["target", "wanted", "figure", "result"], self.rows)
        met = sum(row[3] == "met" for row in self.rows)
        print("%d of %d targets met" % (met, len(self.rows)))
