"""The language features of `qor lsp` through pytest-lsp's client: definition,
references, rename, hover, completion, symbols, folding and semantic tokens,
on valid and broken documents."""

import pytest

from editors_tested import skip_unless_editors_tested

skip_unless_editors_tested()

import pytest_lsp  # noqa: E402
from lsprotocol import types  # noqa: E402
from pygls.exceptions import JsonRpcException  # noqa: E402
from pytest_lsp import ClientServerConfig, LanguageClient  # noqa: E402
from qor_run import QOR  # noqa: E402

pytestmark = pytest.mark.asyncio

MAJOR = (
    "// Mathematics minor\n"
    "// two lines of comment\n"
    "extern $extra;\n"
    "$calc = [CLASS(MATH 1210), CLASS(MATH 1220)];\n"
    '$title = "Calculus 😀";\n'
    "SELECT 2 FROM [\n"
    "    $calc,\n"
    "    TAG(\"W\"),\n"
    "    $extra\n"
    "] : $title : 3;\n"
    '$calc = [$calc, RANGE(MATH 3000, MATH 4999)];\n'
    'SELECT 1 FROM $calc : "Upper division";\n'
)
BROKEN = 'SELECT 1 FROM [CLASS(MATH 1210 : "open\n$x = ]]; SELECT FROM tag('


@pytest_lsp.fixture(config=ClientServerConfig(server_command=[str(QOR), "lsp", "--stdio"]))
async def client(lsp_client: LanguageClient):
    yield
    await lsp_client.shutdown_session()


async def opened(client, tmp_path, text, name="major.qor", encodings=None):
    """Initializes the session, opens `text`; its URI and the capabilities."""
    result = await client.initialize_session(
        types.InitializeParams(
            capabilities=types.ClientCapabilities(
                general=types.GeneralClientCapabilities(position_encodings=encodings)
            )
        )
    )
    uri = (tmp_path / name).as_uri()
    client.text_document_did_open(
        types.DidOpenTextDocumentParams(
            text_document=types.TextDocumentItem(uri=uri, language_id="qor", version=1, text=text)
        )
    )
    return uri, result.capabilities


def at(text, needle, nth=0, into=1):
    """The UTF-16 position `into` characters into the nth `needle`."""
    index = -1
    for _ in range(nth + 1):
        index = text.index(needle, index + 1)
    index += into
    line = text.count("\n", 0, index)
    start = text.rfind("\n", 0, index) + 1
    return types.Position(line=line, character=len(text[start:index].encode("utf-16-le")) // 2)


def doc(uri):
    return types.TextDocumentIdentifier(uri=uri)


def apply_edits(text, edits):
    """`text` with the edits made, positions in UTF-16 units."""
    lines = text.split("\n")

    def offset(position):
        line = lines[position.line].encode("utf-16-le")[: position.character * 2].decode("utf-16-le")
        return sum(len(l) + 1 for l in lines[: position.line]) + len(line)

    for edit in sorted(edits, key=lambda e: (e.range.start.line, e.range.start.character), reverse=True):
        text = text[: offset(edit.range.start)] + edit.new_text + text[offset(edit.range.end) :]
    return text


async def test_the_features_are_announced(client, tmp_path):
    _, capabilities = await opened(client, tmp_path, MAJOR)
    assert capabilities.hover_provider is True
    assert capabilities.definition_provider is True
    assert capabilities.references_provider is True
    assert capabilities.rename_provider.prepare_provider is True
    assert capabilities.document_symbol_provider is True
    assert capabilities.folding_range_provider is True
    assert "$" in capabilities.completion_provider.trigger_characters
    legend = capabilities.semantic_tokens_provider.legend
    assert list(legend.token_types) == ["keyword", "function", "variable", "namespace", "number", "string", "comment"]
    assert list(legend.token_modifiers) == ["declaration", "defaultLibrary"]


async def test_definition_and_references(client, tmp_path):
    uri, _ = await opened(client, tmp_path, MAJOR)
    # $calc in the rebinding reads the first binding; the last use reads the second.
    first = await client.text_document_definition_async(
        types.DefinitionParams(text_document=doc(uri), position=at(MAJOR, "$calc", 3))
    )
    assert first.range.start == types.Position(line=3, character=0)
    last = await client.text_document_definition_async(
        types.DefinitionParams(text_document=doc(uri), position=at(MAJOR, "$calc", 4))
    )
    assert last.range.start == types.Position(line=10, character=0)
    uses = await client.text_document_references_async(
        types.ReferenceParams(
            text_document=doc(uri),
            position=at(MAJOR, "$calc"),
            context=types.ReferenceContext(include_declaration=False),
        )
    )
    assert [(r.range.start.line, r.range.start.character) for r in uses] == [(6, 4), (10, 9), (11, 14)]
    every = await client.text_document_references_async(
        types.ReferenceParams(
            text_document=doc(uri),
            position=at(MAJOR, "$calc"),
            context=types.ReferenceContext(include_declaration=True),
        )
    )
    assert len(every) == 5


async def test_rename(client, tmp_path):
    uri, _ = await opened(client, tmp_path, MAJOR)
    prepared = await client.text_document_prepare_rename_async(
        types.PrepareRenameParams(text_document=doc(uri), position=at(MAJOR, "$title", 1))
    )
    assert prepared.placeholder == "$title"
    edit = await client.text_document_rename_async(
        types.RenameParams(text_document=doc(uri), position=at(MAJOR, "$calc", 3), new_name="courses")
    )
    renamed = apply_edits(MAJOR, edit.changes[uri])
    assert renamed == MAJOR.replace("$calc", "$courses")

    for new_name, code in (("9lives", -32602), ("$title", -32803), ("extra", -32803)):
        with pytest.raises(JsonRpcException) as refused:
            await client.text_document_rename_async(
                types.RenameParams(text_document=doc(uri), position=at(MAJOR, "$calc"), new_name=new_name)
            )
        assert refused.value.code == code


async def test_a_rename_counts_utf8_bytes_when_the_session_does(client, tmp_path):
    text = '$s = "😀"; $t = $s; SELECT 1 FROM TAG($s) : "x";\n'
    uri, capabilities = await opened(client, tmp_path, text, encodings=["utf-8"])
    assert capabilities.position_encoding == "utf-8"
    # "😀" is four bytes: the second $s starts at byte 18.
    edit = await client.text_document_rename_async(
        types.RenameParams(text_document=doc(uri), position=types.Position(line=0, character=19), new_name="$w")
    )
    starts = sorted(e.range.start.character for e in edit.changes[uri])
    assert starts == [0, 18, 40]


async def test_hover(client, tmp_path):
    uri, _ = await opened(client, tmp_path, MAJOR)

    async def hover(position):
        result = await client.text_document_hover_async(types.HoverParams(text_document=doc(uri), position=position))
        return None if result is None else result.contents.value

    assert await hover(at(MAJOR, "$calc", 1)) == (
        "```qor\n$calc = [CLASS(MATH 1210), CLASS(MATH 1220)];\n```\n\nBound on line 4."
    )
    assert "RANGE(course, course)" in await hover(at(MAJOR, "RANGE"))
    assert await hover(at(MAJOR, "MATH")) == "**MATH**: a department of Zorv's course catalog."
    requirement = await hover(at(MAJOR, "SELECT"))
    assert "- quantity: `2`" in requirement
    assert '- description: `$title` ("Calculus 😀")' in requirement
    assert "- priority: 3" in requirement
    assert "- priority: 1 (the default)" in await hover(at(MAJOR, '"Upper'))
    assert await hover(at(MAJOR, ";")) is None


async def test_completion(client, tmp_path):
    text = '$core = [TAG("W")];\nSELECT 1 FROM CLASS(\n'
    uri, _ = await opened(client, tmp_path, text)
    result = await client.text_document_completion_async(
        types.CompletionParams(text_document=doc(uri), position=types.Position(line=1, character=20))
    )
    labels = {item.label for item in result.items}
    assert {"MATH", "CHEM", "$core"} <= labels
    assert "TAG" not in labels
    result = await client.text_document_completion_async(
        types.CompletionParams(text_document=doc(uri), position=types.Position(line=1, character=14))
    )
    by_label = {item.label: item for item in result.items}
    assert by_label["RANGE_TAG"].detail == 'RANGE_TAG(course, course, "tag")'
    assert by_label["RANGE_TAG"].kind == types.CompletionItemKind.Function


async def test_document_symbols(client, tmp_path):
    uri, _ = await opened(client, tmp_path, MAJOR)
    symbols = await client.text_document_document_symbol_async(
        types.DocumentSymbolParams(text_document=doc(uri))
    )
    assert [(s.name, s.kind) for s in symbols] == [
        ("$extra", types.SymbolKind.Variable),
        ("$calc", types.SymbolKind.Variable),
        ("$title", types.SymbolKind.Variable),
        ("$title", types.SymbolKind.Object),
        ("$calc", types.SymbolKind.Variable),
        ("Upper division", types.SymbolKind.Object),
    ]
    assert symbols[3].range.start.line == 5 and symbols[3].range.end.line == 9
    broken_uri, _ = await opened_again(client, tmp_path, BROKEN)
    broken = await client.text_document_document_symbol_async(
        types.DocumentSymbolParams(text_document=doc(broken_uri))
    )
    assert [s.name for s in broken] == ["SELECT 1", "SELECT"]


async def opened_again(client, tmp_path, text, name="broken.qor"):
    uri = (tmp_path / name).as_uri()
    client.text_document_did_open(
        types.DidOpenTextDocumentParams(
            text_document=types.TextDocumentItem(uri=uri, language_id="qor", version=1, text=text)
        )
    )
    return uri, None


async def test_folding_ranges(client, tmp_path):
    uri, _ = await opened(client, tmp_path, MAJOR)
    ranges = await client.text_document_folding_range_async(types.FoldingRangeParams(text_document=doc(uri)))
    assert [(r.start_line, r.end_line, r.kind) for r in ranges] == [
        (0, 1, types.FoldingRangeKind.Comment),
        (5, 8, None),
    ]


def decoded(data):
    tokens, line, character = [], 0, 0
    for i in range(0, len(data), 5):
        delta_line, delta_start, length, kind, modifiers = data[i : i + 5]
        character = character + delta_start if delta_line == 0 else delta_start
        line += delta_line
        tokens.append((line, character, length, kind, modifiers))
    return tokens


async def test_semantic_tokens_of_a_broken_document(client, tmp_path):
    uri, _ = await opened(client, tmp_path, BROKEN, name="broken.qor")
    result = await client.text_document_semantic_tokens_full_async(
        types.SemanticTokensParams(text_document=doc(uri))
    )
    # keyword 0, function 1, variable 2, namespace 3, number 4, string 5.
    assert decoded(result.data) == [
        (0, 0, 6, 0, 0),
        (0, 7, 1, 4, 0),
        (0, 9, 4, 0, 0),
        (0, 15, 5, 1, 2),
        (0, 21, 4, 3, 0),
        (0, 26, 4, 4, 0),
        (0, 33, 5, 5, 0),
        (1, 0, 2, 2, 0),
        (1, 9, 6, 0, 0),
        (1, 16, 4, 0, 0),
        (1, 21, 3, 1, 2),
    ]
    ranged = await client.text_document_semantic_tokens_range_async(
        types.SemanticTokensRangeParams(
            text_document=doc(uri),
            range=types.Range(start=types.Position(line=1, character=0), end=types.Position(line=1, character=10)),
        )
    )
    assert decoded(ranged.data) == [(1, 0, 2, 2, 0), (1, 9, 6, 0, 0)]


async def test_semantic_tokens_count_utf16_units(client, tmp_path):
    text = '$t = "😀"; // é\n'
    uri, _ = await opened(client, tmp_path, text)
    result = await client.text_document_semantic_tokens_full_async(
        types.SemanticTokensParams(text_document=doc(uri))
    )
    assert decoded(result.data) == [(0, 0, 2, 2, 1), (0, 5, 4, 5, 0), (0, 11, 4, 6, 0)]
