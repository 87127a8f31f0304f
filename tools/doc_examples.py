#!/usr/bin/env python3
"""Checks, or rewrites, the outputs shown under the QOR examples of a Markdown page.

An example is a ```qor block, optionally followed (blank lines between) by a
```json externs block with the values of its extern variables, as a JSON
object of names to QOR texts, then optionally by a ```json record block (a
student record; ```json record share audits in shared mode), and then by at
most one result block:

- ```json: the document's pretty JSON (QOR.json_pretty()), or with a record
  the audit's (AuditResult.json_pretty());
- ```text: the report of the error the document raises, or with a record the
  audit's report (str() of the AuditResult).

An example without a result block must parse; one with a record must show a
result. Needs the vazazade module.

    python3 tools/doc_examples.py docs/language.md            # check
    python3 tools/doc_examples.py --write docs/language.md    # refresh the outputs
"""

import argparse
import json
import re
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Optional

FENCE = re.compile(r"^```([^\n`]*)\n(.*?)^```[ \t]*$", re.MULTILINE | re.DOTALL)


@dataclass
class Block:
    info: str
    body: str  # without the final line feed
    start: int  # offsets of the body in the page
    end: int
    line: int
    fence_start: int  # offsets of the whole block, fences included
    fence_end: int


@dataclass
class Example:
    source: Block
    externs: Optional[Block]
    result: Optional[Block]
    record: Optional[Block] = None


def blocks(page):
    found = []
    for match in FENCE.finditer(page):
        body = match.group(2)
        end = match.end(2) - 1 if body.endswith("\n") else match.end(2)
        found.append(Block(match.group(1).strip(), page[match.start(2):end], match.start(2), end,
                           page.count("\n", 0, match.start()) + 1, match.start(), match.end()))
    return found


def _follows(page, earlier, later):
    return page[earlier.fence_end:later.fence_start].strip() == ""


def examples(page):
    found = []
    all_blocks = blocks(page)
    index = 0
    while index < len(all_blocks):
        block = all_blocks[index]
        index += 1
        if block.info != "qor":
            continue
        example = Example(block, None, None)
        previous = block
        if (index < len(all_blocks) and all_blocks[index].info == "json externs"
                and _follows(page, previous, all_blocks[index])):
            example.externs = previous = all_blocks[index]
            index += 1
        if (index < len(all_blocks) and all_blocks[index].info.split()[:2] == ["json", "record"]
                and _follows(page, previous, all_blocks[index])):
            example.record = previous = all_blocks[index]
            index += 1
        if (index < len(all_blocks) and all_blocks[index].info in ("json", "text")
                and _follows(page, previous, all_blocks[index])):
            example.result = all_blocks[index]
            index += 1
        found.append(example)
    return found


def audit_output(example):
    """The audit of the example's record: ("json", pretty JSON) if the page shows
    JSON, else ("text", the report)."""
    import vazazade.audit

    externals = json.loads(example.externs.body) if example.externs is not None else None
    share = "share" in example.record.info.split()[2:]
    try:
        result = vazazade.audit.audit(example.source.body, example.record.body,
                                      externals=externals, share=share)
    except ValueError as error:
        return "text", str(error)
    if example.result is not None and example.result.info == "json":
        return "json", result.json_pretty()
    return "text", str(result)


def actual_output(example):
    """What the library gives for the example: ("json", text) or ("text", report)."""
    import vazazade

    if example.record is not None:
        return audit_output(example)
    try:
        if example.externs is not None:
            document = vazazade.parse_with_externals(example.source.body,
                                                     json.loads(example.externs.body))
        else:
            document = vazazade.parse(example.source.body)
    except ValueError as error:
        return "text", str(error)
    return "json", document.json_pretty()


def mismatches(page):
    """(line, explanation) for every example whose shown result is not the library's."""
    problems = []
    for example in examples(page):
        kind, output = actual_output(example)
        shown = example.result
        if shown is None:
            if example.record is not None:
                problems.append((example.record.line, "shows no result for its record"))
            elif kind == "text":
                problems.append((example.source.line, "does not parse:\n" + output))
        elif shown.info != kind or shown.body != output:
            problems.append((shown.line, f"shows:\n{shown.body}\nbut the library gives ({kind}):\n{output}"))
    return problems


def rewrite(page):
    """The page with every result block replaced by the library's output."""
    pieces = []
    last = 0
    for example in examples(page):
        if example.result is None:
            continue
        kind, output = actual_output(example)
        if kind != example.result.info:
            raise SystemExit(f"line {example.result.line}: the example now gives {kind}, "
                             f"not {example.result.info}; edit it by hand")
        if not page.startswith("\n", example.result.end):
            output += "\n"  # the block was empty: its closing fence follows at once
        pieces += [page[last:example.result.start], output]
        last = example.result.end
    return "".join(pieces) + page[last:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--write", action="store_true", help="rewrite the result blocks")
    parser.add_argument("pages", nargs="+", type=Path)
    arguments = parser.parse_args()
    status = 0
    for path in arguments.pages:
        page = path.read_text(encoding="utf-8")
        if arguments.write:
            path.write_text(rewrite(page), encoding="utf-8")
            continue
        for line, problem in mismatches(page):
            print(f"{path}:{line}: {problem}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
