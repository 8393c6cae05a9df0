"""A small Language Server Protocol client over a child's standard input and output, for the
tests and the benchmark of `quillmark lsp`."""

import json
import os
import select
import subprocess
import time


def file_uri(path):
    from urllib.parse import quote
    return "file://" + quote(os.path.abspath(path))


class Client:
    def __init__(self, command, cwd=None):
        self.process = subprocess.Popen(
            command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE
        )
        self.buffer = b""
        self.next_id = 1
        # Every message the server sent, in order, for the checks that look back.
        self.received = []

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request_message(self, method, params):
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params}
        self.next_id += 1
        return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params, timeout=10):
        message = self.request_message(method, params)
        self.send(message)
        return self.response(message["id"], timeout)

    def response(self, request_id, timeout=10):
        reply = self.wait_for(lambda m: m.get("id") == request_id and "method" not in m, timeout)
        return reply

    def read_message(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            header_end = self.buffer.find(b"\r\n\r\n")
            if header_end >= 0:
                headers = self.buffer[:header_end].decode()
                length = next(
                    int(line.split(":", 1)[1])
                    for line in headers.split("\r\n")
                    if line.lower().startswith("content-length:")
                )
                start = header_end + 4
                if len(self.buffer) - start >= length:
                    body = self.buffer[start : start + length]
                    self.buffer = self.buffer[start + length :]
                    message = json.loads(body)
                    self.received.append(message)
                    return message
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no message from the server in time")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 1 << 16)
                if not chunk:
                    raise EOFError("the server closed its output")
                self.buffer += chunk

    def wait_for(self, predicate, timeout=10):
        """The first message, already received or still to come, that `predicate` accepts."""
        for message in self.received:
            if predicate(message) and not message.get("_taken"):
                message["_taken"] = True
                return message
        deadline = time.monotonic() + timeout
        while True:
            message = self.read_message(max(0.0, deadline - time.monotonic()))
            if predicate(message):
                message["_taken"] = True
                return message

    def diagnostics(self, uri, timeout=10, version=None):
        def matches(m):
            if m.get("method") != "textDocument/publishDiagnostics" or m["params"]["uri"] != uri:
                return False
            return version is None or m["params"].get("version") == version
        return self.wait_for(matches, timeout)["params"]["diagnostics"]

    def initialize(self, root, capabilities=None):
        reply = self.request(
            "initialize",
            {"processId": os.getpid(), "rootUri": file_uri(root), "capabilities": capabilities or {}},
        )
        self.notify("initialized", {})
        return reply

    def wait_indexed(self, timeout=60):
        return self.wait_for(
            lambda m: m.get("method") == "window/logMessage"
            and m["params"]["message"].startswith("indexed"),
            timeout,
        )

    def shutdown(self, timeout=10):
        reply = self.request("shutdown", None)
        self.notify("exit", None)
        return reply, self.process.wait(timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
