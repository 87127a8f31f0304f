"""What one large message costs `qor lsp`: a didChange holding many
incremental changes to a document, and semanticTokens/full and
documentSymbol on a very large document. Each prints the time from sending
the message to receiving its answer (for the didChange: its
publishDiagnostics) and the server's peak resident memory while it was
served (the peak is reset before the message is sent).

    python bench/lsp_large_messages.py [--qor PATH] [--changes N] [--change-size BYTES]
                                       [--tokens-size BYTES] [--skip-tokens]
"""

import argparse
import json
import random
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from lsp_keystroke import Server  # noqa: E402
from qor_documents import generate  # noqa: E402


def peak_rss_mb(process):
    for line in Path(f"/proc/{process.pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def reset_peak_rss(process):
    # Writing 5 to clear_refs sets the peak back to the current resident size.
    Path(f"/proc/{process.pid}/clear_refs").write_text("5")


def answer_bytes(server, request_id):
    """The raw body of the answer to `request_id`: the time to it is the
    server's, not the client's parsing."""
    while True:
        length = None
        while True:
            line = server.process.stdout.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        body = server.process.stdout.read(length)
        if b'"id":%d,' % request_id in body[:64]:
            return body


def resident_mb(process):
    for line in Path(f"/proc/{process.pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def started(qor):
    server = Server(qor)
    server.request("initialize", {"capabilities": {}})
    server.send({"method": "initialized", "params": {}})
    return server


def opened(server, uri, text):
    server.send({"method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "qor", "version": 1, "text": text}}})
    server.diagnostics()


def stopped(server):
    server.request("shutdown", None)
    server.send({"method": "exit"})
    server.process.wait(timeout=120)


def many_changes(qor, size, count):
    text, _ = generate(size)
    lines = text.split("\n")
    rng = random.Random(1)
    # Blanks typed at random places of the first lines' starts keep the text
    # valid; every line stays at least as long as it was.
    changes = []
    for _ in range(count):
        line = rng.randrange(len(lines))
        at = {"line": line, "character": rng.randrange(min(len(lines[line]), 8) + 1)}
        changes.append({"range": {"start": at, "end": at}, "text": " "})
    server = started(qor)
    uri = "file:///bench/many-changes.qor"
    opened(server, uri, text)
    message = {"method": "textDocument/didChange",
               "params": {"textDocument": {"uri": uri, "version": 2}, "contentChanges": changes}}
    reset_peak_rss(server.process)
    start = time.perf_counter()
    server.send(message)
    server.diagnostics()
    elapsed = time.perf_counter() - start
    peak = peak_rss_mb(server.process)
    stopped(server)
    body = len(json.dumps(message))
    print(f"didChange of {count} changes ({body / 1e6:.1f} MB message) to {len(text.encode()) / 1e6:.1f} MB: "
          f"{elapsed:.2f} s to its diagnostics, peak RSS {peak:.0f} MB")


def large_answers(qor, size):
    text, _ = generate(size)
    server = started(qor)
    uri = "file:///bench/large.qor"
    opened(server, uri, text)
    for method in ("textDocument/semanticTokens/full", "textDocument/documentSymbol",
                   "textDocument/foldingRange"):
        reset_peak_rss(server.process)
        before = resident_mb(server.process)
        server.next_id += 1
        start = time.perf_counter()
        server.send({"id": server.next_id, "method": method, "params": {"textDocument": {"uri": uri}}})
        body = answer_bytes(server, server.next_id)
        elapsed = time.perf_counter() - start
        peak = peak_rss_mb(server.process)
        print(f"{method} on {len(text.encode()) / 1e6:.0f} MB: {elapsed:.2f} s to its last byte, "
              f"peak RSS {peak:.0f} MB (resident before: {before:.0f} MB; answer: {len(body) / 1e6:.0f} MB)")
        del body
    stopped(server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qor", default="qor")
    parser.add_argument("--changes", type=int, default=100_000)
    parser.add_argument("--change-size", type=int, default=1_000_000)
    parser.add_argument("--tokens-size", type=int, default=200_000_000)
    parser.add_argument("--skip-tokens", action="store_true")
    arguments = parser.parse_args()
    many_changes(arguments.qor, arguments.change_size, arguments.changes)
    if not arguments.skip_tokens:
        large_answers(arguments.qor, arguments.tokens_size)


if __name__ == "__main__":
    main()
