#!/usr/bin/env python3
"""Neovim, headless, with its own LSP client against `quillmark lsp` in a small project
opened with a final slash: see the finding of a file nobody opened, type a tag with an unknown id, wait for the diagnostic, apply the fix, jump to the
definition, hover, ask for completion. Prints what the editor received, step by step, and
checks it.

Usage: neovim_session.py QUILLMARK"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

MANIFEST = """\
[[requirements]]
id = "REQ-A-001"
title = "Users can log in"
required_stages = ["impl"]

[[requirements]]
id = "REQ-B-001"
title = "Users can log out"
required_stages = ["impl"]
"""


def run(quillmark):
    root = tempfile.mkdtemp(prefix="qm-nvim-")
    try:
        os.makedirs(os.path.join(root, "src"))
        with open(os.path.join(root, "quillmark.toml"), "w") as out:
            out.write(MANIFEST)
        with open(os.path.join(root, "src/login.c"), "w") as out:
            out.write("// [impl->REQ-A-001]\nint login(void);\n")
        with open(os.path.join(root, "src/broken.c"), "w") as out:
            out.write("int broken;\n// [impl -> REQ-B-001]\n")
        report = os.path.join(root, "editor.json")
        environment = dict(os.environ, QUILLMARK_NVIM_REPORT=report, QUILLMARK_NVIM_SERVER=quillmark,
                           XDG_STATE_HOME=root, XDG_CACHE_HOME=root, XDG_DATA_HOME=root)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neovim_session.lua")
        subprocess.run(["nvim", "--headless", "--clean", "-n", "-c", "luafile " + script],
                       cwd=root, env=environment, timeout=120, stdin=subprocess.DEVNULL, check=False)
        with open(report) as steps:
            return json.load(steps)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    steps = run(os.path.abspath(sys.argv[1]))
    for entry in steps:
        print(f"{entry['step']}: {json.dumps(entry['value'], ensure_ascii=False)}")
    got = {entry["step"]: entry["value"] for entry in steps}
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    expect("error" not in got and "timeout" not in got, "the session ran to its end")
    expect(got.get("unopened diagnostics") ==
           [{"line": 1, "message": 'malformed tag "[impl -> REQ-B-001]": no blanks are allowed around '
                                   '"->" (write tags as [stage->ID], stage one of doc, impl, unit, int)'}],
           "the malformed tag of a file nobody opened is in the problem list")
    expect(got.get("typed") == "// é 😀 [impl->REQ-A-01]", "the tag was typed")
    diagnostics = got.get("diagnostics", [])
    expect(len(diagnostics) == 1 and diagnostics[0]["line"] == 1 and diagnostics[0]["col"] == 11
           and diagnostics[0]["end_col"] == 27 and diagnostics[0]["source"] == "quillmark"
           and 'did you mean "REQ-A-001"?' in diagnostics[0]["message"],
           "one diagnostic at the typed tag, with the did-you-mean; the editor turned the "
           "server's UTF-16 columns (8 to 24, the emoji two units) into bytes (11 to 27)")
    expect(got.get("code action") == "Change REQ-A-01 to REQ-A-001", "the quick fix is offered")
    expect(got.get("fixed") == "// é 😀 [impl->REQ-A-001]", "the quick fix wrote the declared id")
    expect(got.get("diagnostics after the fix") == [], "the fix cleared the diagnostic")
    expect(got.get("definition") == {"file": "quillmark.toml", "line": 2, "column": 6,
                                     "text": 'id = "REQ-A-001"'},
           "the definition is the id line in the manifest")
    expect("| impl | yes | 2 |" in got.get("hover", ""), "hover counts both tags as impl evidence")
    expect([(d["line"], d["col"], d["message"]) for d in got.get("manifest diagnostics", [])] ==
           [(6, 6, "missing impl evidence (add a [impl->REQ-B-001] tag in a comment of the code that "
                   "implements it)")],
           "the manifest shows the stage REQ-B-001 lacks on its id line")
    completion = got.get("completion", {})
    expect(completion.get("items") == [{"label": "REQ-A-001", "detail": "Users can log in"},
                                       {"label": "REQ-B-001", "detail": "Users can log out"}],
           "completion offers the declared ids with their titles")
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
