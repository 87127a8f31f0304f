"""The VS Code extension folder: its manifest, its grammar and language
configuration, and what extension.js hands the language client, run under
Node.js with stand-ins for VS Code's modules (npm cannot be reached, so the
real ones are not installed)."""

import json
import shutil
import subprocess

import pytest

from editor_sources import ROOT

EXTENSION = ROOT / "editors" / "vscode"


def manifest():
    return json.loads((EXTENSION / "package.json").read_text(encoding="utf-8"))


def test_manifest_contributes_the_language_grammar_and_settings():
    package = manifest()
    contributes = package["contributes"]
    assert contributes["languages"] == [{
        "id": "qor", "aliases": ["QOR", "qor"], "extensions": [".qor"],
        "configuration": "./language-configuration.json"}]
    [grammar] = contributes["grammars"]
    assert grammar["language"] == "qor" and grammar["scopeName"] == "source.qor"
    properties = contributes["configuration"]["properties"]
    assert sorted(properties) == ["qor.externs", "qor.path"]
    assert properties["qor.path"]["type"] == "string" and properties["qor.path"]["default"] == "qor"
    assert properties["qor.externs"]["type"] == "object"
    assert properties["qor.externs"]["additionalProperties"] == {"type": "string"}
    assert (EXTENSION / package["main"]).is_file()
    assert "vscode-languageclient" in package["dependencies"]
    assert package["engines"]["vscode"].startswith("^")
    # Activation on the language is implied by the contributed language.
    assert "activationEvents" not in package


def test_grammar_is_the_projects():
    path = EXTENSION / manifest()["contributes"]["grammars"][0]["path"]
    textmate = ROOT / "editors" / "textmate" / "qor.tmLanguage.json"
    assert path.read_bytes() == textmate.read_bytes()
    assert json.loads(path.read_text(encoding="utf-8"))["scopeName"] == "source.qor"


def test_language_configuration():
    configuration = json.loads((EXTENSION / "language-configuration.json").read_text(encoding="utf-8"))
    assert configuration["comments"] == {"lineComment": "//"}
    assert configuration["brackets"] == [["[", "]"], ["(", ")"]]
    assert {"open": '"', "close": '"', "notIn": ["string", "comment"]} in configuration["autoClosingPairs"]


# Stand-ins: the vscode module serves settings from QOR_TEST_SETTINGS and
# records listeners; the language client records what it is given.
VSCODE_MODULE = r"""
const settings = JSON.parse(process.env.QOR_TEST_SETTINGS);
const listeners = [];
module.exports = {
  settings, listeners,
  workspace: {
    getConfiguration(section) {
      return { get(key, fallback) {
        const value = settings[section + "." + key];
        return value === undefined ? fallback : value;
      } };
    },
    onDidChangeConfiguration(listener) { listeners.push(listener); return { dispose() {} }; },
    createFileSystemWatcher(glob) { return { glob }; },
  },
};
"""
CLIENT_MODULE = r"""
const clients = [];
class LanguageClient {
  constructor(id, name, serverOptions, clientOptions) {
    this.record = { id, name, serverOptions, clientOptions, events: [] };
    clients.push(this.record);
  }
  async start() { this.record.events.push("start"); }
  async stop() { this.record.events.push("stop"); }
}
module.exports = { LanguageClient, TransportKind: { stdio: 0 }, clients };
"""
DRIVER = r"""
const vscode = require("vscode");
const { clients } = require("vscode-languageclient/node");
const extension = require(process.env.QOR_EXTENSION);
(async () => {
  await extension.activate({ subscriptions: [] });
  const change = async (key, value) => {
    vscode.settings[key] = value;
    for (const listener of vscode.listeners) {
      await listener({ affectsConfiguration: (name) => key === name || key.startsWith(name + ".") });
    }
  };
  await change("qor.externs", { "$n": "3" });
  await change("qor.path", "/opt/qor/bin/qor");
  await extension.deactivate();
  console.log(JSON.stringify(clients));
})();
"""


@pytest.fixture
def run_extension(tmp_path):
    node = shutil.which("node")
    if node is None:
        pytest.skip("Node.js is not installed")
    modules = tmp_path / "modules"
    (modules / "vscode").mkdir(parents=True)
    (modules / "vscode" / "index.js").write_text(VSCODE_MODULE, encoding="utf-8")
    (modules / "vscode-languageclient").mkdir()
    (modules / "vscode-languageclient" / "node.js").write_text(CLIENT_MODULE, encoding="utf-8")
    (tmp_path / "driver.js").write_text(DRIVER, encoding="utf-8")

    def run(settings):
        completed = subprocess.run(
            [node, str(tmp_path / "driver.js")], capture_output=True, text=True, check=True,
            env={"NODE_PATH": str(modules), "QOR_EXTENSION": str(EXTENSION / "extension.js"),
                 "QOR_TEST_SETTINGS": json.dumps(settings)})
        return json.loads(completed.stdout)

    return run


def test_extension_starts_qor_lsp_with_the_settings_the_server_reads(run_extension):
    externs = {"$electives": '[TAG("Elective")]'}
    first, second = run_extension({"qor.externs": externs})
    assert first["id"] == "qor"
    assert first["serverOptions"] == {"command": "qor", "args": ["lsp"], "transport": 0}
    options = first["clientOptions"]
    assert options["initializationOptions"] == {"externs": externs}
    # The client sends the "qor" section as settings.qor on every change.
    assert options["synchronize"]["configurationSection"] == "qor"
    assert options["synchronize"]["fileEvents"] == {"glob": "**/qor.externs.json"}
    assert {"scheme": "file", "language": "qor"} in options["documentSelector"]
    # New externs reach the running server; a new program restarts it.
    assert first["events"] == ["start", "stop"]
    assert second["serverOptions"]["command"] == "/opt/qor/bin/qor"
    assert second["clientOptions"]["initializationOptions"] == {"externs": {"$n": "3"}}
    assert second["events"] == ["start", "stop"]


def test_extension_defaults(run_extension):
    [client] = run_extension({})[:1]
    assert client["serverOptions"]["command"] == "qor"
    assert client["clientOptions"]["initializationOptions"] == {"externs": {}}
