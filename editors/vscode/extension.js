"use strict";
// Starts `qor lsp` for .qor files. The language server reads extern values
// from initializationOptions.externs and from the `qor` settings section,
// which the client sends again whenever it changes.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function createClient() {
  const settings = vscode.workspace.getConfiguration("qor");
  const command = settings.get("path", "qor") || "qor";
  const serverOptions = { command, args: ["lsp"], transport: TransportKind.stdio };
  const clientOptions = {
    documentSelector: [
      { scheme: "file", language: "qor" },
      { scheme: "untitled", language: "qor" },
    ],
    initializationOptions: { externs: settings.get("externs", {}) },
    synchronize: {
      configurationSection: "qor",
      fileEvents: vscode.workspace.createFileSystemWatcher("**/qor.externs.json"),
    },
  };
  return new LanguageClient("qor", "QOR language server", serverOptions, clientOptions);
}

async function activate(context) {
  client = createClient();
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      // A new program needs a new server; new extern values reach the
      // running one through the settings section.
      if (!event.affectsConfiguration("qor.path")) {
        return;
      }
      await client.stop();
      client = createClient();
      await client.start();
    }),
  );
  await client.start();
}

function deactivate() {
  return client === undefined ? undefined : client.stop();
}

module.exports = { activate, deactivate };
