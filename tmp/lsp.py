import json,subprocess,sys
def frame(o):
    b=json.dumps(o).encode(); return b'Content-Length: %d\r\n\r\n'%len(b)+b
def run(text, extra=[]):
    msgs=[{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}},
     {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///nowhere/d.qor","languageId":"qor","version":1,"text":text}}}]+extra+[
     {"jsonrpc":"2.0","id":3,"method":"shutdown"},
     {"jsonrpc":"2.0","method":"exit"}]
    data=b''.join(frame(m) for m in msgs)
    r=subprocess.run(['build/tests/cli/qor','lsp','--stdio'],input=data,capture_output=True)
    print(r.returncode); print(r.stdout.decode()[300:]); print(r.stderr.decode())
run(sys.argv[1])
