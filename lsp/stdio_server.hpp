#pragma once

namespace qor_lsp {

// Runs the language server on standard input and output: a thread reads and
// queues the messages, this one serves them. Logs go to standard error. The
// exit status is the protocol's: 0 after shutdown, else 1.
int serve_stdio();

}  // namespace qor_lsp
