"""The deepest documents allowed go through every step on threads with small stacks."""

import subprocess
import sys
import textwrap

import pytest

# Runs in a child process, so that a stack overflow shows as a failed exit
# rather than ending the test run. Each document's outputs (or error report)
# are made on a small-stack thread, under the given number of Python frames,
# and compared with those made on the main thread; the results are dropped on
# the thread that made them.
CHILD = textwrap.dedent(
    """
    import sys
    import threading
    import vazazade

    stack_kib, frames = int(sys.argv[1]), int(sys.argv[2])
    LIMIT = 256
    chained = "SELECT 1 FROM " * LIMIT + 'TAG("x") : "d";'
    listed = "SELECT 1 FROM " + "[SELECT 1 FROM " * ((LIMIT - 1) // 2) + 'TAG("x")'
    listed += "]" * ((LIMIT - 1) // 2) + ' : "d";'
    chain = ['$s0 = TAG("x");'] + [
        "$s%d = [SELECT 1 FROM $s%d, CLASS(MATH 1200)];" % (level, level - 1) for level in range(1, LIMIT)
    ]
    through_variables = "\\n".join(chain) + '\\nSELECT 1 FROM $s%d : "d";' % (LIMIT - 1)
    past_through_variables = "\\n".join(chain) + "\\n$s%d = [SELECT 1 FROM $s%d];" % (LIMIT, LIMIT - 1)
    past_through_variables += '\\nSELECT 1 FROM $s%d : "d";' % LIMIT
    too_deep = "SELECT 1 FROM " * (LIMIT + 1) + 'TAG("x") : "d";'
    failing_inside = "SELECT 1 FROM " * LIMIT + 'TAG("x", "y") : "d";'
    extern_document = 'extern $e; SELECT 1 FROM $e : "d";'
    extern_value = "[" + "SELECT 1 FROM " * (LIMIT - 1) + 'TAG("x")]'
    extern_value_too_deep = "[" + "SELECT 1 FROM " * LIMIT + 'TAG("x")]'

    def outputs(call):
        try:
            result = call()
        except ValueError as error:
            return ("error", str(error))
        if isinstance(result, str):
            return ("value", result)
        rendered = ("built", result.json(), result.json_pretty(), str(result))
        del result
        return rendered

    def under_frames(depth, call):
        return outputs(call) if depth == 0 else under_frames(depth - 1, call)

    calls = [
        lambda: vazazade.parse(chained),
        lambda: vazazade.parse(listed),
        lambda: vazazade.parse(through_variables),
        lambda: vazazade.parse(past_through_variables),
        lambda: vazazade.parse(too_deep),
        lambda: vazazade.parse(failing_inside),
        lambda: vazazade.parse_with_externals(extern_document, {"$e": extern_value}),
        lambda: vazazade.parse_with_externals(extern_document, {"$e": extern_value_too_deep}),
        lambda: vazazade.parse_extern_value(extern_value),
        lambda: vazazade.parse_extern_value(extern_value_too_deep),
    ]
    expected = [outputs(call) for call in calls]
    found = []
    try:
        threading.stack_size(stack_kib * 1024)
    except ValueError:
        print("refused")
        sys.exit(0)
    thread = threading.Thread(target=lambda: found.extend(under_frames(frames, call) for call in calls))
    thread.start()
    thread.join()
    assert found == expected, "outputs on the small stack differ"
    print(" ".join(kind for kind, *_ in found))
    """
)


@pytest.mark.parametrize("frames", [0, 24])
@pytest.mark.parametrize("stack_kib", [32, 64, 128])
def test_deepest_documents_on_a_small_thread_stack(stack_kib, frames):
    child = subprocess.run(
        [sys.executable, "-c", CHILD, str(stack_kib), str(frames)], capture_output=True, text=True
    )
    assert child.returncode == 0, child.stderr
    if child.stdout.split() == ["refused"]:
        pytest.skip("this platform does not start threads with a %d KiB stack" % stack_kib)
    assert child.stdout.split() == [
        "built", "built", "built", "error", "error", "error", "built", "error", "value", "error"
    ]
