"""`qor lsp` as an editor sees it, through pytest-lsp's client: what the
server offers, the diagnostics it publishes (the same errors as `qor check`),
incremental edits, quick fixes, formatting and extern values."""

import json
import random

import pytest

from editors_tested import skip_unless_editors_tested

skip_unless_editors_tested()

import pytest_lsp  # noqa: E402
from lsprotocol import types  # noqa: E402
from pygls.exceptions import JsonRpcException  # noqa: E402
from pytest_lsp import ClientServerConfig, LanguageClient  # noqa: E402
from qor_documents import SYNTAX_ERROR, VALID  # noqa: E402
from qor_run import QOR, run_qor  # noqa: E402

pytestmark = pytest.mark.asyncio

# Two errors: a misspelt department (a stretch, with a suggestion) and an
# undefined variable (a stretch on line 3).
TWO_ERRORS = (
    'SELECT 1 FROM CLASS(MAHT 1234) : "Calculus";\n'
    "\n"
    'SELECT 1 FROM $missing : "x";\n'
)
# Two syntax errors after two others: the library's error is the first of
# them, and the second gets its help as the library's does.
FOUR_ERRORS = TWO_ERRORS + 'SELECT 1 FROM CLASS(MATH 12345) : "y";\nselect 1 FROM CLASS(MATH 1234) : "z";\n'
UNFORMATTED = 'SELECT   1 FROM CLASS(MATH 1234)   :  "Calculus"  ;\n'
NEEDS_EXTERNS = 'extern $n;\nextern $s;\nSELECT $n FROM $s : "x";\n'


@pytest_lsp.fixture(config=ClientServerConfig(server_command=[str(QOR), "lsp", "--stdio"]))
async def client(lsp_client: LanguageClient):
    yield
    await lsp_client.shutdown_session()


async def initialize(client, encodings=None, externs=None):
    capabilities = types.ClientCapabilities(
        general=types.GeneralClientCapabilities(position_encodings=encodings)
    )
    return await client.initialize_session(
        types.InitializeParams(
            capabilities=capabilities,
            initialization_options={"externs": externs} if externs is not None else None,
        )
    )


async def open_document(client, path, text):
    """Opens `path` (a pathlib.Path) with `text`; its diagnostics."""
    uri = path.as_uri()
    client.text_document_did_open(
        types.DidOpenTextDocumentParams(
            text_document=types.TextDocumentItem(uri=uri, language_id="qor", version=1, text=text)
        )
    )
    return uri, await diagnostics_of(client, uri)


async def diagnostics_of(client, uri):
    while True:
        await client.wait_for_notification(types.TEXT_DOCUMENT_PUBLISH_DIAGNOSTICS)
        if uri in client.diagnostics:
            return client.diagnostics.pop(uri)


def as_range(diagnostic):
    r = diagnostic.range
    return (r.start.line, r.start.character, r.end.line, r.end.character)


def check_errors(path):
    """Every error `qor check --all-errors` reports for `path`, as (range,
    message, hint)."""
    _, out, _ = run_qor("check", "--all-errors", "--format", "json", path)
    errors = json.loads(out)["errors"]
    found = []
    for error in errors:
        start = (error["line"] - 1, error["column"] - 1)
        if error["end_line"] is None:
            end = (start[0], start[1] + 1)
        else:
            end = (error["end_line"] - 1, error["end_column"] - 1)
        found.append(((*start, *end), error["message"], error.get("hint")))
    return found


async def test_capabilities_and_position_encoding(client):
    result = await initialize(client, encodings=["utf-8", "utf-16"])
    capabilities = result.capabilities
    assert capabilities.position_encoding == "utf-8"
    assert capabilities.text_document_sync.change == types.TextDocumentSyncKind.Incremental
    assert capabilities.text_document_sync.open_close is True
    assert capabilities.document_formatting_provider is True
    assert list(capabilities.code_action_provider.code_action_kinds) == ["quickfix"]
    assert result.server_info.name == "qor"


async def test_utf16_unless_utf8_is_offered(client, tmp_path):
    result = await initialize(client, encodings=["utf-32", "utf-16"])
    assert result.capabilities.position_encoding == "utf-16"
    # "😀" counts two UTF-16 units, "é" one.
    before = 'SELECT 1 FROM CLASS(MATH 1234) : "😀é"; SELECT 1 FROM CLASS('
    _, diagnostics = await open_document(client, tmp_path / "wide.qor", before + 'MAHT 1234) : "x";\n')
    assert as_range(diagnostics[0]) == (0, len(before) + 1, 0, len(before) + 5)


async def test_a_valid_document_has_no_diagnostics(client, tmp_path):
    await initialize(client)
    _, diagnostics = await open_document(client, tmp_path / "valid.qor", VALID)
    assert list(diagnostics) == []


async def test_diagnostics_say_what_qor_check_says(client, tmp_path):
    await initialize(client)
    path = tmp_path / "four.qor"
    path.write_text(FOUR_ERRORS, encoding="utf-8")
    _, diagnostics = await open_document(client, path, FOUR_ERRORS)
    expected = check_errors(path)
    assert len(diagnostics) == len(expected) == 4
    assert expected[0][2] is not None and expected[3][2] is not None
    for diagnostic, (range_, message, hint) in zip(diagnostics, expected):
        assert diagnostic.severity == types.DiagnosticSeverity.Error
        assert diagnostic.source == "qor"
        assert as_range(diagnostic) == range_
        lines = diagnostic.message.split("\n")
        if hint is not None:
            assert lines.pop() == "help: " + hint
        assert ": ".join(lines) == message


async def test_an_incremental_edit_fixes_an_error(client, tmp_path):
    await initialize(client)
    path = tmp_path / "two.qor"
    uri, before = await open_document(client, path, TWO_ERRORS)
    assert "(Did you mean: MATH)" in before[0].message
    client.text_document_did_change(
        types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=2),
            content_changes=[
                types.TextDocumentContentChangePartial(
                    range=types.Range(start=types.Position(0, 20), end=types.Position(0, 24)),
                    text="MATH",
                )
            ],
        )
    )
    after = await diagnostics_of(client, uri)
    path.write_text(TWO_ERRORS.replace("MAHT", "MATH"), encoding="utf-8")
    ((range_, message, _),) = check_errors(path)
    assert [as_range(d) for d in after] == [range_]
    assert after[0].message.split("\n")[0] == message.split(": ")[0]


@pytest.mark.parametrize("text, fixes", [
    # The department is looked at before the function's name.
    ('SELECT 1 FROM CLAS(MAHT 1234) : "x";\n',
     ['SELECT 1 FROM CLAS(MATH 1234) : "x";\n', 'SELECT 1 FROM CLASS(MATH 1234) : "x";\n']),
    # A department code may hold '&'.
    ('SELECT 1 FROM CLASS(M&X 1234) : "x";\n', ['SELECT 1 FROM CLASS(MUS 1234) : "x";\n']),
])
async def test_the_quick_fix_replaces_the_misspelt_name(client, tmp_path, text, fixes):
    await initialize(client)
    for fixed in fixes:
        uri, diagnostics = await open_document(client, tmp_path / "fix.qor", text)
        actions = await client.text_document_code_action_async(
            types.CodeActionParams(
                text_document=types.TextDocumentIdentifier(uri=uri),
                range=diagnostics[0].range,
                context=types.CodeActionContext(diagnostics=diagnostics[:1]),
            )
        )
        (action,) = actions
        assert action.kind == types.CodeActionKind.QuickFix
        assert action.is_preferred is True
        assert action.diagnostics == diagnostics[:1]
        (edit,) = action.edit.changes[uri]
        assert edit.range == diagnostics[0].range
        text = apply_edits(text, [edit])
        assert text == fixed
    _, diagnostics = await open_document(client, tmp_path / "fix.qor", text)
    assert list(diagnostics) == []


def apply_edits(text, edits):
    lines = text.split("\n")
    offsets = [0]
    for line in lines:
        offsets.append(offsets[-1] + len(line) + 1)
    for edit in sorted(edits, key=lambda e: (e.range.start.line, e.range.start.character), reverse=True):
        start = offsets[edit.range.start.line] + edit.range.start.character
        end = offsets[edit.range.end.line] + edit.range.end.character
        text = text[:start] + edit.new_text + text[end:]
    return text


async def test_formatting(client, tmp_path):
    await initialize(client)
    uri, _ = await open_document(client, tmp_path / "messy.qor", UNFORMATTED)
    options = types.FormattingOptions(tab_size=2, insert_spaces=True)
    edits = await client.text_document_formatting_async(
        types.DocumentFormattingParams(text_document=types.TextDocumentIdentifier(uri=uri), options=options)
    )
    formatted = apply_edits(UNFORMATTED, edits)
    assert formatted == run_qor("fmt", "-", stdin=UNFORMATTED.encode())[1]

    uri, _ = await open_document(client, tmp_path / "tidy.qor", formatted)
    unchanged = await client.text_document_formatting_async(
        types.DocumentFormattingParams(text_document=types.TextDocumentIdentifier(uri=uri), options=options)
    )
    assert list(unchanged) == []

    uri, _ = await open_document(client, tmp_path / "broken.qor", SYNTAX_ERROR)
    with pytest.raises(JsonRpcException) as refused:
        await client.text_document_formatting_async(
            types.DocumentFormattingParams(text_document=types.TextDocumentIdentifier(uri=uri), options=options)
        )
    assert refused.value.code == -32803
    assert refused.value.message == "1:8: error: expected quantity: (single: u16) or (multiple: u16-u16)"


async def test_extern_values_from_the_file_and_the_settings(client, tmp_path):
    (tmp_path / "qor.externs.json").write_text(
        json.dumps({"$n": "2", "$s": "((", "$unused": "1"}), encoding="utf-8"
    )
    # The settings win for $s.
    await initialize(client, externs={"$s": "CLASS(MATH 1234)"})
    uri, diagnostics = await open_document(client, tmp_path / "uses.qor", NEEDS_EXTERNS)
    assert list(diagnostics) == []

    # A bad value is reported once, at the document's start, as qor check
    # says it; the settings replaced, the file's value counts again.
    client.workspace_did_change_configuration(
        types.DidChangeConfigurationParams(settings={"qor": {"externs": {}}})
    )
    diagnostics = await diagnostics_of(client, uri)
    path = tmp_path / "uses.qor"
    path.write_text(NEEDS_EXTERNS, encoding="utf-8")
    status, out, _ = run_qor("check", "--format", "json", "--externs", tmp_path / "qor.externs.json", path)
    assert status == 1
    assert ": ".join(diagnostics[0].message.split("\n")) == json.loads(out)["message"]
    assert as_range(diagnostics[0]) == (0, 0, 0, 1)

    # The file changed: read again.
    (tmp_path / "qor.externs.json").write_text(
        json.dumps({"$n": "2", "$s": "CLASS(MATH 1234)"}), encoding="utf-8"
    )
    client.workspace_did_change_watched_files(
        types.DidChangeWatchedFilesParams(
            changes=[types.FileEvent(uri=(tmp_path / "qor.externs.json").as_uri(), type=types.FileChangeType.Changed)]
        )
    )
    assert list(await diagnostics_of(client, uri)) == []

    # Changed again without a word from the client: seen at the next check.
    (tmp_path / "qor.externs.json").write_text('{"$n": 2}', encoding="utf-8")
    client.text_document_did_change(
        types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=2),
            content_changes=[types.TextDocumentContentChangeWholeDocument(text=NEEDS_EXTERNS)],
        )
    )
    diagnostics = await diagnostics_of(client, uri)
    assert diagnostics[0].message == 'qor.externs.json: the value of "$n" is not a string'


async def test_an_unknown_method_is_not_found(client):
    await initialize(client)
    with pytest.raises(JsonRpcException) as refused:
        await client.protocol.send_request_async("qor/noSuchMethod", {})
    assert refused.value.code == -32601


def protocol_position(text, offset, encoding):
    """The (line, character) of `offset` (a str index) in `text`; the text
    has "\n" line ends."""
    line = text.count("\n", 0, offset)
    start = text.rfind("\n", 0, offset) + 1
    before = text[start:offset]
    if encoding == "utf-8":
        return line, len(before.encode("utf-8"))
    return line, len(before.encode("utf-16-le")) // 2


@pytest.mark.parametrize("encoding", ["utf-16", "utf-8"])
async def test_one_message_of_many_changes(client, tmp_path, encoding):
    """A document typed from nothing in one didChange of thousands of changes,
    a stray character put in somewhere and taken out again after every one:
    the diagnostics are those of the text typed."""
    await initialize(client, encodings=[encoding])
    target = ('// Caf\u00e9 \U0001F600 \u20ac\n' + FOUR_ERRORS +
              "".join(f'$t{n} = TAG("\U0001F600\U0001F600 \u00e9");\n' for n in range(40)))
    path = tmp_path / "typed.qor"
    uri, _ = await open_document(client, path, "")
    rng = random.Random(5)
    text = ""
    changes = []

    def change(start, end, inserted):
        (l1, c1), (l2, c2) = (protocol_position(text, start, encoding),
                              protocol_position(text, end, encoding))
        changes.append(types.TextDocumentContentChangePartial(
            range=types.Range(start=types.Position(l1, c1), end=types.Position(l2, c2)), text=inserted))
        return text[:start] + inserted + text[end:]

    for character in target:
        text = change(len(text), len(text), character)
        stray = rng.randrange(len(text) + 1)
        text = change(stray, stray, "\U0001F600" if stray % 2 else "x")
        text = change(stray, stray + 1, "")
    assert text == target and len(changes) == 3 * len(target)
    client.text_document_did_change(
        types.DidChangeTextDocumentParams(
            text_document=types.VersionedTextDocumentIdentifier(uri=uri, version=2),
            content_changes=changes,
        )
    )
    diagnostics = await diagnostics_of(client, uri)
    path.write_text(target, encoding="utf-8")
    expected = check_errors(path)
    assert len(diagnostics) == len(expected) == 4
    for diagnostic, (range_, message, hint) in zip(diagnostics, expected):
        assert as_range(diagnostic) == range_
        lines = diagnostic.message.split("\n")
        if hint is not None:
            assert lines.pop() == "help: " + hint
        assert ": ".join(lines) == message
