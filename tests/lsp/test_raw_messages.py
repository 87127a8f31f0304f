"""Bytes written straight to `qor lsp`: malformed messages get the protocol's
errors, the server keeps answering, and stdout carries protocol messages
only."""

import json
import subprocess

from editors_tested import skip_unless_editors_tested

skip_unless_editors_tested()

from qor_run import QOR  # noqa: E402


def frame(body):
    if not isinstance(body, bytes):
        body = json.dumps(body).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def request(id, method, params=None):
    message = {"jsonrpc": "2.0", "id": id, "method": method}
    if params is not None:
        message["params"] = params
    return frame(message)


def notification(method, params=None):
    return frame({"jsonrpc": "2.0", "method": method, **({"params": params} if params else {})})


def serve(stream):
    """Runs `qor lsp --stdio` on `stream`; the exit status and the messages on
    stdout, checked to be nothing but well-framed JSON."""
    completed = subprocess.run(
        [str(QOR), "lsp", "--stdio"], input=stream, capture_output=True, timeout=60, check=False
    )
    out = completed.stdout
    messages = []
    while out:
        header, separator, rest = out.partition(b"\r\n\r\n")
        assert separator, out
        assert header.startswith(b"Content-Length: "), header
        length = int(header[len(b"Content-Length: "):])
        messages.append(json.loads(rest[:length]))
        out = rest[length:]
    return completed.returncode, messages


def answers(messages):
    return [message for message in messages if "method" not in message]


def test_malformed_messages_get_errors_and_the_server_answers_afterwards():
    status, messages = serve(
        request(1, "initialize", {"capabilities": {}})
        + frame(b'{"jsonrpc": "2.0", "id": 2, "method": ')
        + request(3, "shutdown_not")
        + b"Content-Lenght: 10\r\n\r\n"
        + request(4, "no/such/method")
        + frame(b"[1, 2, 3]")
        + frame(b'"text"')
        + frame({"jsonrpc": "2.0", "id": 5})
        + frame({"jsonrpc": "2.0", "id": 6, "method": 7})
        + b"Content-Length: 99999999999\r\n\r\n"
        + request(7, "shutdown")
        + notification("exit")
    )
    assert status == 0
    assert [(answer["id"], answer.get("error", {}).get("code")) for answer in answers(messages)] == [
        (1, None),
        (None, -32700),  # bad JSON
        (3, -32601),
        (None, -32700),  # a header without Content-Length
        (4, -32601),
        (None, -32600),  # an array
        (None, -32600),  # not an object
        (5, -32600),  # no method
        (6, -32600),  # a method that is not a string
        (None, -32700),  # too long to be read
        (7, None),
    ]


def test_exit_status_follows_shutdown():
    assert serve(request(1, "initialize", {}) + notification("exit"))[0] == 1
    assert serve(request(1, "initialize", {}) + request(2, "shutdown") + notification("exit"))[0] == 0
    # Before initialize, requests are refused and exit still works.
    status, messages = serve(request(1, "shutdown") + notification("exit"))
    assert status == 1
    assert messages == [
        {"jsonrpc": "2.0", "id": 1, "error": {"code": -32002, "message": "the server is not initialized"}}
    ]
