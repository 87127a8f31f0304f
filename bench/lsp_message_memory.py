"""The memory `qor lsp` takes for one large message: the peak resident size
of a server that is sent one body of `{},{},...` (about SIZE bytes, 100 MB by
default) as the params of a notification it ignores, as a params member a
request does not read and as one it reads, then a body of realistic
diagnostics that a request reads; and what it answers under an
address-space limit.

    python bench/lsp_message_memory.py [SIZE_IN_BYTES] [--qor PATH] [--limit-mib N]
"""

import argparse
import json
import resource
import subprocess
import sys
import threading
from pathlib import Path


def frame(body):
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def many_empty_objects(size):
    count = max(1, size // 3)
    return b"[" + b"{}," * (count - 1) + b"{}]"


def session(body):
    initialize = json.dumps(
        {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}}
    ).encode()
    shutdown = json.dumps({"jsonrpc": "2.0", "id": 3, "method": "shutdown"}).encode()
    return frame(initialize) + frame(body) + frame(shutdown)


def many_diagnostics(size):
    diagnostic = b'{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},"message":"m"}'
    count = max(1, size // (len(diagnostic) + 1))
    return b"[" + b",".join([diagnostic] * count) + b"]"


def bodies(size):
    values = many_empty_objects(size)
    return {
        "ignored notification": b'{"jsonrpc":"2.0","method":"$/x","params":' + values + b"}",
        "member not read": b'{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":'
        b'{"textDocument":{"uri":"file:///nowhere/d.qor"},"position":{"line":0,"character":0},'
        b'"values":' + values + b"}}",
        "member read": b'{"jsonrpc":"2.0","id":2,"method":"textDocument/codeAction","params":'
        b'{"textDocument":{"uri":"file:///nowhere/d.qor"},"range":{},'
        b'"context":{"diagnostics":' + values + b"}}}",
        "diagnostics read": b'{"jsonrpc":"2.0","id":2,"method":"textDocument/codeAction","params":'
        b'{"textDocument":{"uri":"file:///nowhere/d.qor"},"range":{},'
        b'"context":{"diagnostics":' + many_diagnostics(size) + b"}}}",
    }


def run(qor, stream, limit_bytes=None):
    """The exit status, the answers' ids and error messages, and the server's
    peak resident size in bytes (by GNU time, which starts it afresh: a child
    forked from this process would count this process's memory too)."""

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))

    server = subprocess.Popen(
        ["/usr/bin/time", "-f", "peak %M", qor, "lsp"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        preexec_fn=limit if limit_bytes is not None else None,
    )

    def write():
        try:
            server.stdin.write(stream)
        except BrokenPipeError:
            pass
        server.stdin.close()

    writer = threading.Thread(target=write)
    writer.start()
    out, errors = server.communicate()
    writer.join()
    answers = []
    while out:
        header, _, rest = out.partition(b"\r\n\r\n")
        length = int(header.split(b":")[1])
        message = json.loads(rest[:length])
        answers.append((message.get("id"), message.get("error", {}).get("message")))
        out = rest[length:]
    peak = int(errors.split(b"peak ")[-1]) * 1024
    return server.returncode, answers, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("size", nargs="?", type=int, default=100_000_000)
    parser.add_argument("--qor", default=str(Path(sys.executable).parent / "qor"))
    parser.add_argument("--limit-mib", type=int, default=1024)
    arguments = parser.parse_args()
    for name, body in bodies(arguments.size).items():
        status, answers, peak = run(arguments.qor, session(body))
        shown = "%.0f MB, %.1fx the body" % (peak / 1e6, peak / len(body))
        print("%-16s %6.1f MB body: peak RSS %s; exit %d; answers %s" % (
            name, len(body) / 1e6, shown, status, answers[1:]))
        status, answers, _ = run(arguments.qor, session(body), arguments.limit_mib << 20)
        print("%-16s under a %d MiB address space: exit %d; answers %s" % (
            "", arguments.limit_mib, status, answers[1:]))


if __name__ == "__main__":
    main()
