#!/usr/bin/env python3
"""Emacs, in batch, with eglot against `quillmark lsp` in a small project opened with a final
slash: the open file's diagnostic, that of a file nobody opened, and a hover. Prints what the
editor received, step by step, and checks it. Skips (exit 77) when Emacs is not installed.

Usage: emacs_session.py QUILLMARK"""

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
"""

SKIPPED = 77


def run(quillmark, emacs):
    root = tempfile.mkdtemp(prefix="qm-emacs-")
    try:
        os.makedirs(os.path.join(root, "src"))
        files = {
            "quillmark.toml": MANIFEST,
            "src/login.c": "// [impl->REQ-A-001]\n// [impl->REQ-A-01]\nint login(void);\n",
            "src/broken.c": "int broken;\n// [impl -> REQ-A-001]\n",
        }
        for path, text in files.items():
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        report = os.path.join(root, "editor.json")
        environment = dict(os.environ, QUILLMARK_EMACS_REPORT=report, QUILLMARK_EMACS_SERVER=quillmark,
                           HOME=root)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "emacs_session.el")
        subprocess.run([emacs, "--batch", "-q", "-l", script], cwd=root, env=environment, timeout=120,
                       stdin=subprocess.DEVNULL, check=False)
        if not os.path.exists(report):
            return [["error", "Emacs wrote no report"]]
        with open(report) as steps:
            return json.load(steps)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    emacs = shutil.which("emacs")
    if emacs is None:
        print("skipped: emacs is not installed (scripts/install-deps.sh installs emacs-nox and elpa-eglot)")
        return SKIPPED
    steps = run(os.path.abspath(sys.argv[1]), emacs)
    for name, value in steps:
        print(f"{name}: {json.dumps(value, ensure_ascii=False)}")
    got = dict((name, value) for name, value in steps)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    expect("error" not in got and "timeout" not in got, "the session ran to its end")
    expect(str(got.get("workspace", "")).endswith("/"), "the workspace was sent with a final slash")
    expect(got.get("open file diagnostics") ==
           ['tag [impl->REQ-A-01] names an undeclared requirement '
            '(did you mean "REQ-A-001"?)'],
           "the open file's undeclared id is diagnosed")
    expect(got.get("unopened file diagnostics") ==
           ['malformed tag "[impl -> REQ-A-001]": no blanks are allowed '
            'around "->" (write tags as [stage->ID], stage one of doc, impl, unit, int)'],
           "the malformed tag of a file nobody opened reaches the editor")
    expect("**REQ-A-001** Users can log in" in str(got.get("hover", "")), "hover shows the requirement")
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
