"""The deepest documents allowed go through every step on a thread with a 128 KiB stack."""

import subprocess
import sys
import textwrap

# Runs in a child process, so that a stack overflow shows as a failed exit
# rather than ending the test run. Each document's outputs (or error report)
# are made on a small-stack thread and compared with those made on the main
# thread; the results are dropped on the thread that made them.
CHILD = textwrap.dedent(
    """
    import threading
    import vazazade

    LIMIT = 256
    chained = "SELECT 1 FROM " * LIMIT + 'TAG("x") : "d";'
    listed = "SELECT 1 FROM " + "[SELECT 1 FROM " * ((LIMIT - 1) // 2) + 'TAG("x")'
    listed += "]" * ((LIMIT - 1) // 2) + ' : "d";'
    chain = ['$s0 = TAG("x");'] + [
        "$s%d = [SELECT 1 FROM $s%d, CLASS(MATH 1200)];" % (level, level - 1) for level in range(1, LIMIT)
    ]
    through_variables = "\\n".join(chain) + '\\nSELECT 1 FROM $s%d : "d";' % (LIMIT - 1)
    too_deep = "SELECT 1 FROM " * (LIMIT + 1) + 'TAG("x") : "d";'
    failing_inside = "SELECT 1 FROM " * LIMIT + 'TAG("x", "y") : "d";'
    extern_document = 'extern $e; SELECT 1 FROM $e : "d";'
    extern_value = "[" + "SELECT 1 FROM " * (LIMIT - 1) + 'TAG("x")]'

    def outputs(call):
        try:
            result = call()
        except ValueError as error:
            return ("error", str(error))
        rendered = ("built", result.json(), result.json_pretty(), str(result))
        del result
        return rendered

    calls = [
        lambda: vazazade.parse(chained),
        lambda: vazazade.parse(listed),
        lambda: vazazade.parse(through_variables),
        lambda: vazazade.parse(too_deep),
        lambda: vazazade.parse(failing_inside),
        lambda: vazazade.parse_with_externals(extern_document, {"$e": extern_value}),
    ]
    expected = [outputs(call) for call in calls]
    found = []
    threading.stack_size(128 * 1024)
    thread = threading.Thread(target=lambda: found.extend(outputs(call) for call in calls))
    thread.start()
    thread.join()
    assert found == expected, "outputs on the small stack differ"
    print(" ".join(kind for kind, *_ in found))
    """
)


def test_deepest_documents_on_a_128_kib_thread_stack():
    child = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True)
    assert child.returncode == 0, child.stderr
    assert child.stdout.split() == ["built", "built", "built", "error", "error", "built"]
