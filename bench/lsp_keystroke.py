"""How long `qor lsp` takes to re-check a large document after one keystroke:
the time from sending a didChange (one character inserted) to receiving its
publishDiagnostics, beside the time `qor check` takes for the same text.

    python bench/lsp_keystroke.py [SIZE_IN_BYTES] [--qor PATH] [--rounds N]
"""

import argparse
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from qor_documents import generate  # noqa: E402


class Server:
    def __init__(self, qor):
        self.process = subprocess.Popen([qor, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 0

    def send(self, message):
        body = json.dumps({"jsonrpc": "2.0", **message}).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == self.next_id:
                return message

    def diagnostics(self):
        while True:
            message = self.receive()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]["diagnostics"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("size", type=int, nargs="?", default=1_000_000)
    parser.add_argument("--qor", default="qor")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--typed", default=" ", help="the character typed: a blank keeps the text valid")
    arguments = parser.parse_args()

    text, externals = generate(arguments.size)
    with tempfile.TemporaryDirectory() as directory:
        path = Path(directory) / "large.qor"
        path.write_text(text, encoding="utf-8")
        externs = Path(directory) / "qor.externs.json"
        externs.write_text(json.dumps(externals), encoding="utf-8")

        checks = []
        for _ in range(arguments.rounds):
            start = time.perf_counter()
            subprocess.run([arguments.qor, "check", "-q", "--externs", str(externs), str(path)], check=True)
            checks.append(time.perf_counter() - start)

        server = Server(arguments.qor)
        server.request("initialize", {"capabilities": {}})
        server.send({"method": "initialized", "params": {}})
        uri = path.as_uri()
        server.send({"method": "textDocument/didOpen",
                     "params": {"textDocument": {"uri": uri, "languageId": "qor", "version": 1, "text": text}}})
        assert server.diagnostics() == []
        # Each keystroke inserts the typed character after the middle line's
        # first character and the next takes it out again.
        line = text.count("\n") // 2
        keystrokes = []
        for version in range(2, 2 + 2 * arguments.rounds):
            start_at = {"line": line, "character": 1}
            end_at = start_at if version % 2 == 0 else {"line": line, "character": 2}
            change = {"range": {"start": start_at, "end": end_at}, "text": arguments.typed if version % 2 == 0 else ""}
            start = time.perf_counter()
            server.send({"method": "textDocument/didChange",
                         "params": {"textDocument": {"uri": uri, "version": version}, "contentChanges": [change]}})
            diagnostics = server.diagnostics()
            if version % 2 == 0:
                last_typed = diagnostics
            keystrokes.append(time.perf_counter() - start)
        server.request("shutdown", None)
        server.send({"method": "exit"})
        server.process.wait(timeout=30)

    print(f"document: {len(text.encode())} bytes, {text.count(chr(10))} lines; diagnostics after the last keystroke but one: {len(last_typed)}")
    print(f"qor check (process, read, check): median {statistics.median(checks) * 1000:.1f} ms")
    for name, times in (("typed", keystrokes[0::2]), ("taken out", keystrokes[1::2])):
        print(f"didChange -> publishDiagnostics, character {name}: median "
              f"{statistics.median(times) * 1000:.1f} ms, max {max(times) * 1000:.1f} ms")


if __name__ == "__main__":
    main()
