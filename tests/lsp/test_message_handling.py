"""How `qor lsp` takes messages in, driven by raw bytes: the shapes common
clients send to end a session, messages nested too deep, a NUL byte in a
body, running out of memory, an externs file swapped for a FIFO, and
standard input closing while the server is busy."""

import io
import json
import os
import resource
import subprocess
import threading

import pytest

from editors_tested import skip_unless_editors_tested

skip_unless_editors_tested()

from qor_run import QOR  # noqa: E402
from test_raw_messages import answers, frame, request, serve  # noqa: E402


def start_server(cwd=None):
    return subprocess.Popen(
        [str(QOR), "lsp", "--stdio"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        cwd=cwd,
    )


def read_message(stream):
    length = None
    for line in iter(stream.readline, b""):
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    assert length is not None, "the server closed its output"
    return json.loads(stream.read(length))


def read_answer(stream, id):
    while True:
        message = read_message(stream)
        if message.get("id") == id and "method" not in message:
            return message


# How the clients end a session: member order, id kinds and params as each
# sends them.
ENDINGS = {
    "eglot": (
        b'{"jsonrpc":"2.0","id":2,"method":"shutdown","params":null}',
        b'{"jsonrpc":"2.0","method":"exit","params":null}',
        2,
    ),
    "jetbrains": (
        b'{"jsonrpc":"2.0","id":"2","method":"shutdown","params":null}',
        b'{"jsonrpc":"2.0","method":"exit","params":null}',
        "2",
    ),
    "vscode": (
        b'{"jsonrpc":"2.0","id":2,"method":"shutdown"}',
        b'{"jsonrpc":"2.0","method":"exit"}',
        2,
    ),
    "neovim": (
        b'{"id":2,"jsonrpc":"2.0","method":"shutdown"}',
        b'{"jsonrpc":"2.0","method":"exit"}',
        2,
    ),
}


@pytest.mark.parametrize("client", sorted(ENDINGS))
def test_the_shutdown_and_exit_of_common_clients_end_the_server(client):
    shutdown, exit_notice, id = ENDINGS[client]
    server = start_server()
    try:
        server.stdin.write(request(1, "initialize", {"capabilities": {}}) + frame(shutdown))
        server.stdin.flush()
        assert read_answer(server.stdout, 1)["result"]["capabilities"]
        assert read_message(server.stdout) == {"jsonrpc": "2.0", "id": id, "result": None}
        # Input stays open: the exit notification alone ends the server.
        server.stdin.write(frame(exit_notice))
        server.stdin.flush()
        assert server.wait(timeout=30) == 0
    finally:
        server.kill()
        server.wait()


def test_deep_messages_are_answered_or_ignored():
    deep = b"[" * 150_000 + b"]" * 150_000
    within = b"[" * 100 + b"]" * 100
    status, messages = serve(
        request(1, "initialize", {"capabilities": {}})
        + frame(b'{"jsonrpc":"2.0","method":"$/progress","params":' + deep + b"}")
        + frame(b'{"jsonrpc":"2.0","id":' + deep + b',"method":"textDocument/hover"}')
        + frame(b'{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":' + deep + b"}}")
        + frame(b'{"jsonrpc":"2.0","method":"$/progress","params":' + within + b"}")
        + frame(b'{"jsonrpc":"2.0","id":' + within + b',"method":"textDocument/hover"}')
        + frame(b'{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":' + within + b"}}")
        + request(9, "shutdown")
        + frame({"jsonrpc": "2.0", "method": "exit"})
    )
    assert status == 0
    assert [(answer["id"], answer.get("error", {}).get("code")) for answer in answers(messages)] == [
        (1, None),
        (None, -32700),
        (None, -32700),
        (None, -32700),
        (None, -32600),  # an id that is an array
        (9, None),
    ]


def test_a_nul_byte_in_a_body_is_a_parse_error():
    message = b'{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
    status, messages = serve(
        request(1, "initialize", {"capabilities": {}})
        + frame(message + b"\0garbage")
        + frame(message + b"garbage")
        + frame(message + b"\0")
        + request(3, "shutdown")
    )
    assert status == 0
    assert [(answer["id"], answer.get("error", {}).get("code")) for answer in answers(messages)] == [
        (1, None),
        (None, -32700),
        (None, -32700),
        (None, -32700),
        (3, None),
    ]


def test_running_out_of_memory_while_reading_a_message_is_answered():
    # About 80 MB of diagnostics a code action reads: their tree takes 0.8 to
    # 1 GB (libc++ or libstdc++), well beyond the 320 MiB the server is given.
    diagnostic = b'{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},"message":"m"}'
    body = (
        b'{"jsonrpc":"2.0","id":2,"method":"textDocument/codeAction","params":'
        b'{"textDocument":{"uri":"file:///nowhere/d.qor"},"range":{},"context":{"diagnostics":['
        + b",".join([diagnostic] * 900_000)
        + b"]}}}"
    )

    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (320 << 20, 320 << 20))

    completed = subprocess.run(
        [str(QOR), "lsp"],
        input=request(1, "initialize", {"capabilities": {}}) + frame(body) + request(3, "shutdown"),
        capture_output=True,
        preexec_fn=limit_memory,
        timeout=120,
        check=False,
    )
    assert completed.returncode == 0, completed.stderr
    assert b'{"error":{"code":-32603,"message":"out of memory"},"id":2,"jsonrpc":"2.0"}' in completed.stdout
    assert completed.stdout.endswith(b'{"id":3,"jsonrpc":"2.0","result":null}')


@pytest.mark.parametrize(
    "places, name_bytes, code",
    [
        (1_000, 1_000_000, -32803),  # 1 GB of new text from a 1 MB message
        (10, 100_000, None),
    ],
)
def test_a_rename_writes_a_long_name_to_many_places_only_within_a_bound(places, name_bytes, code):
    # Every place gets a copy of the new name: the answer would be the places
    # times the name, far beyond the 512 MiB the server is given.
    uri = "file:///nowhere/d.qor"
    text = "$c = [CLASS(MATH 1210)];\n" + "SELECT 1 FROM $c;\n" * (places - 1)
    rename = {"textDocument": {"uri": uri}, "position": {"line": 0, "character": 1}, "newName": "n" * name_bytes}

    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (512 << 20, 512 << 20))

    completed = subprocess.run(
        [str(QOR), "lsp"],
        input=request(1, "initialize", {"capabilities": {}})
        + frame(
            {
                "jsonrpc": "2.0",
                "method": "textDocument/didOpen",
                "params": {"textDocument": {"uri": uri, "version": 1, "text": text}},
            }
        )
        + request(2, "textDocument/rename", rename)
        + request(3, "shutdown"),
        capture_output=True,
        preexec_fn=limit_memory,
        timeout=120,
        check=False,
    )
    assert completed.returncode == 0, completed.stderr
    out = io.BytesIO(completed.stdout)
    messages = []
    while out.tell() < len(completed.stdout):
        messages.append(read_message(out))
    renamed = [message for message in messages if message.get("id") == 2]
    assert len(renamed) == 1
    if code is None:
        assert len(renamed[0]["result"]["changes"][uri]) == places
    else:
        assert renamed[0]["error"]["code"] == code, renamed[0]["error"]


def test_the_server_waits_on_a_non_blocking_input_and_output():
    # Some clients hand over pipes set non-blocking: a read or write that
    # would block is waited for, not taken for the end of the stream.
    uri = "file:///nowhere/d.qor"
    text = 'SELECT 1 FROM [CLASS(MATH 1000), CLASS(CSCI 1000)] : "r";\n' * 20_000
    input_read, input_write = os.pipe()
    output_read, output_write = os.pipe()
    for descriptor in (input_read, output_write):
        os.set_blocking(descriptor, False)
    server = subprocess.Popen(
        [str(QOR), "lsp", "--stdio"], stdin=input_read, stdout=output_write, stderr=subprocess.DEVNULL
    )
    os.close(input_read)
    os.close(output_write)
    client_input = os.fdopen(input_write, "wb")
    server_output = os.fdopen(output_read, "rb")
    try:
        client_input.write(request(1, "initialize", {"capabilities": {}}))
        client_input.flush()
        assert read_answer(server_output, 1)["result"]["capabilities"]
        # The server has read all there was by now; this comes later.
        client_input.write(
            frame(
                {
                    "jsonrpc": "2.0",
                    "method": "textDocument/didOpen",
                    "params": {"textDocument": {"uri": uri, "version": 1, "text": text}},
                }
            )
            # An answer of megabytes, more than the pipe holds at once.
            + request(2, "textDocument/semanticTokens/full", {"textDocument": {"uri": uri}})
            + request(3, "shutdown")
            + frame({"jsonrpc": "2.0", "method": "exit"})
        )
        client_input.flush()
        assert len(read_answer(server_output, 2)["result"]["data"]) > 100_000
        assert read_answer(server_output, 3)["result"] is None
        assert server.wait(timeout=30) == 0
    finally:
        server.kill()
        server.wait()
        client_input.close()
        server_output.close()


def test_an_externs_file_swapped_for_a_fifo_is_not_waited_for(tmp_path):
    externs = tmp_path / "qor.externs.json"
    regular = tmp_path / "regular.json"
    fifo = tmp_path / "fifo"
    uri = (tmp_path / "d.qor").as_uri()
    server = start_server()
    stop = threading.Event()

    def swap():
        # The file changes kind again and again, so that some check finds a
        # regular file and then opens a FIFO.
        while not stop.is_set():
            regular.write_text('{"$n": "1"}')
            os.replace(regular, externs)
            os.mkfifo(fifo)
            os.replace(fifo, externs)

    swapper = threading.Thread(target=swap)
    swapper.start()
    try:
        server.stdin.write(
            request(1, "initialize", {"capabilities": {}})
            + frame(
                {
                    "jsonrpc": "2.0",
                    "method": "textDocument/didOpen",
                    "params": {"textDocument": {"uri": uri, "version": 1, "text": "$n;"}},
                }
            )
        )
        for id in range(2, 2002):
            server.stdin.write(
                frame({"jsonrpc": "2.0", "method": "workspace/didChangeWatchedFiles", "params": {"changes": []}})
                + request(id, "textDocument/hover", {"textDocument": {"uri": uri}, "position": {"line": 0, "character": 0}})
            )
        server.stdin.flush()
        answered = threading.Event()

        def read_last():
            read_answer(server.stdout, 2001)
            answered.set()

        reader = threading.Thread(target=read_last, daemon=True)
        reader.start()
        assert answered.wait(timeout=60), "the server hangs on the FIFO"
    finally:
        stop.set()
        swapper.join()
        server.kill()
        server.wait()


def test_the_server_ends_when_its_input_closes_while_it_is_busy():
    # Requests that take the server minutes to serve (each a tenth of a second
    # or more), queued at once; then the client goes away.
    text = "".join(
        'SELECT 1 FROM [CLASS(MATH %d), CLASS(CSCI %d)] : "r%d";\n' % (1000 + i % 9000, 1000 + i % 9000, i)
        for i in range(200_000)
    )
    uri = "file:///nowhere/big.qor"
    stream = request(1, "initialize", {"capabilities": {}}) + frame(
        {
            "jsonrpc": "2.0",
            "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": uri, "version": 1, "text": text}},
        }
    )
    for id in range(2, 1002):
        stream += request(id, "textDocument/semanticTokens/full", {"textDocument": {"uri": uri}})
    server = subprocess.Popen(
        [str(QOR), "lsp", "--stdio"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    server.stdin.write(stream)
    server.stdin.close()
    try:
        # Only the few seconds the server gives the queue once its input is
        # gone can end it within the minute.
        assert server.wait(timeout=60) == 1
    finally:
        server.kill()
        server.wait()
