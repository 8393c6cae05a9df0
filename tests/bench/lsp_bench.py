#!/usr/bin/env python3
"""The language server on a large project, as an editor meets it: the first scan in the
background, the time from an edit to its diagnostics, completion and hover, and the server's
memory. Prints medians, the 95th percentile and the worst of each.

Usage: lsp_bench.py QUILLMARK PROJECT [EDITS]"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsp"))
import lsp_client  # noqa: E402
from lsp_client import file_uri  # noqa: E402


def memory(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return f"resident {fields['VmRSS']}, peak {fields['VmHWM']}"


def cpu_seconds(pid):
    """The server's CPU time so far, user and system: on a loaded machine the wall time of a
    request is mostly waiting for a core, its CPU time is what it cost."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def summary(name, seconds, cpu):
    ms = sorted(s * 1000 for s in seconds)
    p95 = ms[min(len(ms) - 1, int(len(ms) * 0.95))]
    print(f"{name}: median {statistics.median(ms):.2f} ms, p95 {p95:.2f} ms, "
          f"worst {ms[-1]:.2f} ms ({len(ms)} runs); server CPU {cpu * 1000 / len(ms):.2f} ms each")


def main():
    quillmark, project = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    edits = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    with open("/proc/loadavg") as load:
        print(f"load average: {' '.join(load.read().split()[:3])}")
    client = lsp_client.Client([quillmark, "lsp"], cwd=project)
    try:
        began = time.monotonic()
        client.initialize(project)
        answered = time.monotonic()
        # The server answers at once and scans in the background; it answers requests meanwhile.
        symbols = client.request("workspace/symbol", {"query": ""})["result"]
        print(f"initialize answered in {(answered - began) * 1000:.1f} ms; "
              f"{len(symbols)} requirements known before the scan ended")
        indexed = client.wait_indexed(timeout=600)
        print(f"first scan: {indexed['params']['message']} "
              f"(wall {(time.monotonic() - began) * 1000:.0f} ms); memory: {memory(client.process.pid)}")

        # A file with evidence of the first requirement, found as an editor would: references.
        manifest = os.path.join(project, "quillmark.toml")
        line = next(i for i, text in enumerate(open(manifest)) if text.startswith("id ="))
        references = client.request("textDocument/references", {
            "textDocument": {"uri": file_uri(manifest)}, "position": {"line": line, "character": 7},
            "context": {"includeDeclaration": False}})["result"]
        # One whose comments start with "//", where the edits below type their tag.
        uri = next(r["uri"] for r in references if r["uri"].endswith((".c", ".rs", ".go", ".java", ".ts")))
        path = uri[len("file://"):]
        text = open(path, encoding="utf-8", errors="replace").read()
        size = len(text.encode())
        print(f"editing {os.path.relpath(path, project)} ({size} bytes, "
              f"{len(references)} files name the first requirement)")
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "text", "version": 1, "text": text}})
        client.diagnostics(uri, version=1, timeout=60)

        # Each edit types one character of an id in a tag at the top, so that the tag
        # alternates between an undeclared id (a diagnostic with its did-you-mean) and none.
        client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                                 "contentChanges": [{"range": {
                                                     "start": {"line": 0, "character": 0},
                                                     "end": {"line": 0, "character": 0}},
                                                     "text": "// [impl->REQ]\n"}]})
        client.diagnostics(uri, version=2)
        change_to_publish = []
        cpu = cpu_seconds(client.process.pid)
        for version in range(3, edits + 3):
            typed = {"range": {"start": {"line": 0, "character": 13}, "end": {"line": 0, "character": 13}},
                     "text": "X"} if version % 2 else {
                     "range": {"start": {"line": 0, "character": 13}, "end": {"line": 0, "character": 14}},
                     "text": ""}
            sent = time.monotonic()
            client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                                     "contentChanges": [typed]})
            diagnostics = client.diagnostics(uri, version=version)
            change_to_publish.append(time.monotonic() - sent)
            assert any(d["code"] == "unknown_requirement" for d in diagnostics), diagnostics
        summary("change to publishDiagnostics", change_to_publish, cpu_seconds(client.process.pid) - cpu)

        def timed(method, params):
            times = []
            cpu = cpu_seconds(client.process.pid)
            for _ in range(edits):
                sent = time.monotonic()
                result = client.request(method, params)["result"]
                times.append(time.monotonic() - sent)
            return result, times, cpu_seconds(client.process.pid) - cpu

        items, times, cpu = timed("textDocument/completion", {
            "textDocument": {"uri": uri}, "position": {"line": 0, "character": 10}})
        assert items, "completion offered no id"
        summary(f"completion ({len(items)} ids)", times, cpu)
        _, times, cpu = timed("textDocument/hover", {
            "textDocument": {"uri": file_uri(manifest)}, "position": {"line": line, "character": 7}})
        summary("hover", times, cpu)
        print(f"memory after the edits: {memory(client.process.pid)}")
        client.shutdown()
    finally:
        client.kill()


if __name__ == "__main__":
    main()
