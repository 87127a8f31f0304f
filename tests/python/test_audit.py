"""vazazade.audit: the degree audit from Python, against the qor command line."""

import collections
import json
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

import vazazade
import vazazade.audit
from vazazade.audit import AuditResult, audit

QOR_PROGRAM = Path(sys.executable).parent / "qor"

# Greedy claiming in document order gives PHIL 1010 to the first requirement
# and fails the second; the exact audit meets both.
GREEDY_TRAP = (
    'SELECT 1 FROM [CLASS(PHIL 1010), CLASS(PHIL 1020)] : "One of two";\n'
    'SELECT 2 FROM [CLASS(PHIL 1010), CLASS(PHIL 1030)] : "Both of two";\n'
)
GREEDY_RECORD = {"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1020"}, {"course": "PHIL 1030"}]}

EXTERN_DOCUMENT = 'extern $labs;\nSELECT 2 FROM $labs : "Labs";\nSELECT 1 FROM TAG("W") : "Writing";\n'
EXTERNALS = {"$labs": '[TAG("Lab"), PLACEMENT("AP Biology")]'}
EXTERN_RECORD = {
    "courses": [{"course": "CHEM 1210", "tags": ["Lab"]}, {"course": "ENGL 1010", "in_progress": True}],
    "placements": ["AP Biology"],
}
EXTERN_CATALOG = {"ENGL 1010": {"tags": ["W"]}}


def units(result):
    return [requirement.get("units") for requirement in json.loads(result.json())["requirements"]]


def test_greedy_trap_is_satisfied():
    result = audit(GREEDY_TRAP, GREEDY_RECORD)
    assert isinstance(result, AuditResult)
    assert (result.satisfied, result.optimal) == (True, True)
    assert units(result) == [[{"course": 1}], [{"course": 0}, {"course": 2}]]
    assert json.loads(result.json_pretty()) == json.loads(result.json())
    assert str(result) and "\x1b[" not in str(result)


def outputs(result):
    return result.json(), result.json_pretty(), str(result), result.satisfied, result.optimal


def test_record_and_catalog_as_mapping_or_as_text():
    expected = outputs(audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS))
    assert expected[3] is True
    record_text, catalog_text = json.dumps(EXTERN_RECORD), json.dumps(EXTERN_CATALOG)
    # A mapping that is not a dict, nested too.
    mapping = collections.ChainMap({"courses": EXTERN_RECORD["courses"]}, {"placements": ["AP Biology"]})
    for record, catalog in [(record_text, catalog_text), (mapping, collections.ChainMap(EXTERN_CATALOG))]:
        assert outputs(audit(EXTERN_DOCUMENT, record, catalog=catalog, externals=EXTERNALS)) == expected
    # Without the catalog, ENGL 1010 carries no tag.
    assert audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals=EXTERNALS).satisfied is False


def test_parsed_document_text_and_externals_agree():
    parsed = vazazade.parse_with_externals(EXTERN_DOCUMENT, EXTERNALS)
    from_text = audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals=EXTERNALS, catalog=EXTERN_CATALOG)
    assert outputs(audit(parsed, EXTERN_RECORD, catalog=EXTERN_CATALOG)) == outputs(from_text)
    plain = vazazade.parse(GREEDY_TRAP)
    assert outputs(audit(plain, GREEDY_RECORD)) == outputs(audit(GREEDY_TRAP, GREEDY_RECORD))


def test_share_lets_a_course_serve_two_requirements():
    document = 'SELECT 1 FROM CLASS(MATH 1210) : "Calculus";\nSELECT 1 FROM TAG("Q") : "Quantitative";\n'
    record = {"courses": [{"course": "MATH 1210", "tags": ["Q"]}]}
    assert audit(document, record).satisfied is False
    assert audit(document, record, share=True).satisfied is True


@pytest.mark.parametrize(
    "record, named",
    [
        ('{"courses": [{"course": "MATH 1210"}, {"course": "MTH 12"}]}', "courses[1]"),
        ('{"courses": [{"course": "MATH 1210", "tags": "Q"}]}', "courses[0]"),
        ('{"placements": ["A", 3]}', "placements[1]"),
        ('{"courses": [', "record"),
        ("[]", "record"),
    ],
)
def test_bad_record_raises_value_error_naming_the_entry(record, named):
    with pytest.raises(ValueError, match=r"^record") as raised:
        audit(GREEDY_TRAP, record)
    assert named in str(raised.value)


def test_bad_catalog_raises_value_error():
    with pytest.raises(ValueError, match=r"^catalog"):
        audit(GREEDY_TRAP, GREEDY_RECORD, catalog='{"MATH 1210": {"dists": [1]}}')


def test_invalid_document_raises_the_parse_error():
    broken = "SELECT FROM CLASS(MATH 1200);"
    with pytest.raises(ValueError) as parsed:
        vazazade.parse(broken)
    with pytest.raises(ValueError) as audited:
        audit(broken, GREEDY_RECORD)
    assert str(audited.value) == str(parsed.value)
    with pytest.raises(ValueError) as parsed:
        vazazade.parse_with_externals(EXTERN_DOCUMENT, {"$labs": "SELECT"})
    with pytest.raises(ValueError) as audited:
        audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals={"$labs": "SELECT"})
    assert str(audited.value) == str(parsed.value)


@pytest.mark.parametrize(
    "arguments, keywords",
    [
        ((b"SELECT 1 FROM TAG(\"W\");", GREEDY_RECORD), {}),
        ((GREEDY_TRAP, 3), {}),
        ((GREEDY_TRAP, [GREEDY_RECORD]), {}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"catalog": ["MATH 1210"]}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"share": 1}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"externals": {"$labs": 1}}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"externals": [("$labs", "1")]}),
        ((GREEDY_TRAP, {"courses": {"not", "json"}}), {}),
        ((GREEDY_TRAP,), {}),
        ((GREEDY_TRAP, GREEDY_RECORD, None), {}),
    ],
)
def test_wrong_types_raise_type_error(arguments, keywords):
    with pytest.raises(TypeError):
        audit(*arguments, **keywords)


def test_externals_with_a_parsed_document_raise_type_error():
    with pytest.raises(TypeError, match="externals"):
        audit(vazazade.parse(GREEDY_TRAP), GREEDY_RECORD, externals={})


def test_private_module_checks_its_arguments():
    from vazazade import _audit

    with pytest.raises(TypeError, match="missing 1 required positional argument: 'share'"):
        _audit.audit(GREEDY_TRAP, False, None, "{}", None)
    with pytest.raises(TypeError, match="argument 'share'"):
        _audit.audit(GREEDY_TRAP, False, None, "{}", None, 0)
    with pytest.raises(TypeError, match="externals"):
        _audit.audit(vazazade.parse(GREEDY_TRAP).json(), True, {}, "{}", None, False)


def test_outputs_are_those_of_qor_audit(tmp_path):
    (tmp_path / "plan.qor").write_text(EXTERN_DOCUMENT, encoding="utf-8")
    (tmp_path / "record.json").write_text(json.dumps(EXTERN_RECORD), encoding="utf-8")
    (tmp_path / "catalog.json").write_text(json.dumps(EXTERN_CATALOG), encoding="utf-8")
    for share in (False, True):
        result = audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS, share=share)
        common = ["audit", "plan.qor", "--record", "record.json", "--catalog", "catalog.json",
                  "--extern", "$labs=" + EXTERNALS["$labs"]] + (["--share"] if share else [])
        for arguments, expected in [(common, str(result)), (common + ["--format", "json"], result.json() + "\n")]:
            run = subprocess.run([str(QOR_PROGRAM), *arguments], cwd=tmp_path, capture_output=True, text=True)
            assert (run.returncode, run.stdout, run.stderr) == (0, expected, "")


def test_audit_module_exports_only_its_init_function():
    from vazazade import _audit

    assert Path(_audit.__file__).name.startswith("_audit.abi3.")
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run([nm, "-D", "--defined-only", _audit.__file__], check=True, capture_output=True, text=True)
    assert [line.split()[-1] for line in listing.stdout.splitlines() if line.strip()] == ["PyInit__audit"]


def test_main_module_face_is_unchanged_by_the_submodule():
    assert vazazade.__all__ == ["parse", "parse_with_externals", "parse_extern_value", "QOR"]
    assert vazazade.audit.__all__ == ["audit", "AuditResult"]


def nested(depth, innermost):
    value = innermost
    for _ in range(depth):
        value = [value]
    return value


MATH_DOCUMENT = 'SELECT 1 FROM CLASS(MATH 1210) : "Calculus";\n'


@pytest.mark.parametrize("depth", [100_000, 1_000_000])
def test_deeply_nested_mappings_are_read_without_recursion(depth):
    deep = nested(depth, {"x": 1})
    expected = outputs(audit(MATH_DOCUMENT, {"courses": [{"course": "MATH 1210"}]}))
    # Members the reader ignores hold anything, to any depth.
    record = {"courses": [{"course": "MATH 1210", "notes": deep}], "more": deep}
    assert outputs(audit(MATH_DOCUMENT, record, catalog={"MATH 1210": {"history": deep}})) == expected
    with pytest.raises(ValueError, match=r"^record: courses\[0\]\.tags\[0\]: expected a string, got array$"):
        audit(MATH_DOCUMENT, {"courses": [{"course": "MATH 1210", "tags": deep}]})


SMALL_STACK_CHILD = """
import threading, vazazade.audit
deep = {"x": 1}
for _ in range(100_000):
    deep = [deep]
found = []
threading.stack_size(64 * 1024)
record = {"courses": [{"course": "MATH 1210", "notes": deep}]}
call = lambda: found.append(vazazade.audit.audit('SELECT 1 FROM CLASS(MATH 1210) : "C";', record).satisfied)
thread = threading.Thread(target=call)
thread.start()
thread.join()
print(found)
"""


def test_a_deep_mapping_is_read_on_a_small_thread_stack():
    child = subprocess.run([sys.executable, "-c", SMALL_STACK_CHILD], capture_output=True, text=True)
    assert (child.returncode, child.stdout) == (0, "[True]\n"), child.stderr


@pytest.mark.parametrize(
    "record, catalog, message",
    [
        ({"courses": [{"course": "MATH \ud800"}]}, None,
         'record: courses[0].course: "MATH \\ud800" holds a lone surrogate (U+D800), which is not text'),
        ({"courses": [{"course": "MATH 1210", "major_tags": {"EC\udc00N": ["Core"]}}]}, None,
         'record: courses[0].major_tags: the member "EC\\udc00N" holds a lone surrogate (U+DC00), which is not text'),
        ({"courses": [{"course": "MATH 1210"}], "notes": {"a": [0, "x\udfff" + "y" * 100]}}, None,
         'record: notes.a[1]: "x\\udfff' + "y" * 62 + '\u2026" holds a lone surrogate (U+DFFF), which is not text'),
        ({"courses": []}, {"MATH 1210": {"tags": ["\ud83d"]}},
         'catalog: "MATH 1210".tags[0]: "\\ud83d" holds a lone surrogate (U+D83D), which is not text'),
        ({"courses": []}, {"\ud83d": {}},
         'catalog: the member "\\ud83d" holds a lone surrogate (U+D83D), which is not text'),
        ('{"courses": [\n {"course": "MATH \ud800"}]}', None,
         "record: not text: a lone surrogate (U+D800) at line 2, column 19"),
        ({"courses": []}, '{"MATH 1210": {"tags": ["\udc00"]}}',
         "catalog: not text: a lone surrogate (U+DC00) at line 1, column 26"),
    ],
)
def test_a_lone_surrogate_is_a_value_error_naming_the_entry(record, catalog, message):
    with pytest.raises(ValueError) as raised:
        audit(MATH_DOCUMENT, record, catalog=catalog)
    assert str(raised.value) == message


def test_a_mapping_that_holds_itself_is_a_value_error():
    record = {"courses": [{"course": "MATH 1210"}], "notes": []}
    record["notes"].append(record["notes"])
    with pytest.raises(ValueError, match=r"^record: notes\[0\]: the value holds itself$"):
        audit(MATH_DOCUMENT, record)


def test_numbers_json_cannot_hold_are_ignored_where_members_are():
    expected = outputs(audit(MATH_DOCUMENT, {"courses": [{"course": "MATH 1210"}]}))
    ignored = [1e400, float("inf"), -float("inf"), float("nan"), 10**5000, -(10**5000)]
    for number in ignored:
        record = {"courses": [{"course": "MATH 1210", "grade": number}], "gpa": [number]}
        assert outputs(audit(MATH_DOCUMENT, record, catalog={"MATH 1210": {"credits": number}})) == expected
        with pytest.raises(ValueError, match=r"^record: courses\[0\]\.tags\[0\]: expected a string, got number$"):
            audit(MATH_DOCUMENT, {"courses": [{"course": "MATH 1210", "tags": [number]}]})
    text = '{"courses": [{"course": "MATH 1210", "grade": 1e400}], "gpa": -6E1210}'
    assert outputs(audit(MATH_DOCUMENT, text, catalog='{"MATH 1210": {"credits": 1e999}}')) == expected


def test_a_mapping_reads_as_its_json_dumps_text():
    record = {
        "courses": ({"course": "MATH 1210", "tags": ("W", "Q"), "in_progress": False},
                    collections.OrderedDict([("course", "PHIL 1010"), ("major_tags", {"PHIL": ["Core"]})])),
        "placements": ["AP \u00e9t\u00e9 \"x\" \\ \n\t\U0001f600"],
        "ignored": {1: None, 2.5: True, None: [], True: {}, False: "\x00"},
    }
    catalog = collections.ChainMap({"MATH 1210": {"dists": ["Quantitative"]}})
    expected = outputs(audit(MATH_DOCUMENT, json.dumps(record, ensure_ascii=False),
                             catalog=json.dumps(dict(catalog))))
    assert outputs(audit(MATH_DOCUMENT, record, catalog=catalog)) == expected


def test_a_nul_byte_after_the_record_is_refused():
    record = '{"courses": [{"course": "MATH 1210"}]}'
    with pytest.raises(ValueError) as raised:
        audit(MATH_DOCUMENT, record + "\0]]] not JSON")
    assert str(raised.value) == (
        "record: not JSON: parse error at line 1, column 39: syntax error while parsing value - invalid "
        "literal; last read: '\"MATH 1210\"}]}<U+0000>'; expected end of input"
    )
    with pytest.raises(ValueError, match=r"^catalog: not JSON: .*<U\+0000>"):
        audit(MATH_DOCUMENT, record, catalog="{}\0")


def test_other_threads_run_while_the_core_audits():
    # A record long enough for the core to take a good part of a second; the
    # inputs are texts, so that nothing of the call but the core takes time.
    from vazazade import _audit

    courses = ",".join('{"course": "ART %04d", "tags": ["T%d"]}' % (n % 10000, n) for n in range(400_000))
    record = '{"courses": [' + courses + ']}'
    document = 'SELECT 3 FROM TAG("T7") : "Art";\nSELECT 1 FROM RANGE(ART 0000, ART 0099) : "Any";\n'
    samples = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            samples.append(time.perf_counter())

    counter = threading.Thread(target=count)
    counter.start()
    try:
        started = time.perf_counter()
        outputs = _audit.audit(document, False, None, record, None, False)
        ended = time.perf_counter()
    finally:
        stop.set()
        counter.join()
    assert outputs[3] is False
    # Held for the whole call, the interpreter would leave one gap as long as
    # the call; released, the counter samples all along it.
    during = [started] + [sample for sample in samples if started < sample < ended] + [ended]
    longest_gap = max(later - earlier for earlier, later in zip(during, during[1:]))
    assert longest_gap < (ended - started) / 2, (longest_gap, ended - started, len(during))


def test_groups_caps_and_priorities_in_the_result():
    document = (
        'SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020]] : "Language" : 3;\n'
        'SELECT 2 FROM [TAG("E"), SELECT 0-1 FROM RANGE(MATH 0000, MATH 9999)] : "Electives";\n'
        'SELECT 1 FROM PLACEMENT("Writing") : "Writing" : 0;\n'
    )
    record = {"courses": [{"course": "SPAN 2010"}, {"course": "MATH 1210", "tags": ["E"]},
                          {"course": "MATH 2210", "tags": ["E"]}]}
    result = audit(document, record)
    value = json.loads(result.json())
    language, electives, writing = value["requirements"]
    assert value["value"] == {
        "satisfied_by_priority": [{"priority": 3, "satisfied": 0}, {"priority": 1, "satisfied": 0},
                                  {"priority": 0, "satisfied": 0}],
        "progress": 1, "group_progress": 1, "extra": 0,
    }
    assert (language["status"], language["units"]) == (
        "partial", [{"query": 0, "count": 1, "satisfied": False, "lower": 2, "upper": 2, "units": [{"course": 0}]}])
    assert language["unmet_queries"] == [{"path": [0], "count": 1, "lower": 2, "needed": 1},
                                         {"path": [1], "count": 0, "lower": 2, "needed": 2}]
    assert (electives["status"], electives["caps"]) == ("partial", [{"query": 1, "cap": 1, "held": 1}])
    assert "caps" not in writing and writing["status"] == "unmet"
    assert value["unused"] == [{"course": 2, "reason": "capped", "requirements": [1]}]
    assert "    closest: SPAN 2010 + SPAN 2020 — 1 of 2: SPAN 2010\n        still needs SPAN 2020\n" in str(result)


def test_each_entry_of_a_repeatable_course_counts():
    document = 'SELECT 2 FROM CLASS(MUS 1100) : "Ensemble, twice";\n'
    entries = [{"course": "MUS 1100"}, {"course": "MUS 1100", "in_progress": True}]
    assert audit(document, {"courses": entries}).satisfied is False
    repeated = audit(document, {"courses": entries}, catalog={"MUS 1100": {"repeatable": True}})
    assert repeated.satisfied is True
    assert json.loads(repeated.json())["requirements"][0]["units"] == [{"course": 0}, {"course": 1}]
    assert str(repeated).startswith("◐ Ensemble, twice — 2 of 2: MUS 1100, MUS 1100 (in progress)\n")
    with pytest.raises(ValueError, match=r'^record: courses\[1\]\.repeatable: expected true or false, got string$'):
        audit(document, {"courses": [entries[0], dict(entries[1], repeatable="yes")]})


def test_audits_in_several_threads_at_once_give_the_same_outputs():
    # Without the GIL the core runs in these threads at the same time.
    expected = outputs(audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS))
    found = []

    def run():
        for _ in range(50):
            found.append(outputs(audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS)))

    threads = [threading.Thread(target=run) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == [expected] * 200
