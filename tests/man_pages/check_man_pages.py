#!/usr/bin/python3
"""Real man pages: quillmark reads roff written by others without a fault, and finds every tag
placed in its comments.

The man pages installed on the machine running the test (gzipped, in the system's man
directories) are taken in sorted order, every Nth of them to reach --pages, and unzipped into a
scratch project. Each gets two comment lines, `.\\" [impl->MAN-<n>-1]` after its first line and
`.\\" [impl->MAN-<n>-2]` at its end; the manifest declares each id with the impl stage required.
`quillmark check --json` must then exit 0 with no finding: every tag found, at its line, in its
page, and nothing in the pages' own text taken for a tag. The scratch directory is left behind
after a failure for a look.

Usage: check_man_pages.py --tool QUILLMARK [--pages N]
"""

import argparse
import gzip
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

MAN_ROOT = Path("/usr/share/man")


def installed_pages():
    return sorted(path for path in MAN_ROOT.glob("man[1-9]/*.gz") if path.is_file())


def seed(text, number):
    """The page with its two tags, and the lines they stand on."""
    lines = text.split("\n")
    first = f'.\\" [impl->MAN-{number}-1]'
    last = f'.\\" [impl->MAN-{number}-2]'
    lines.insert(1, first)
    if lines[-1] != "":
        lines.append("")
    lines[-1] = last
    lines.append("")
    return "\n".join(lines), {f"MAN-{number}-1": 2, f"MAN-{number}-2": len(lines) - 1}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--pages", type=int, default=400)
    arguments = parser.parse_args()

    pages = installed_pages()
    if not pages:
        print("no man pages are installed: nothing to check")
        return 0
    step = max(1, len(pages) // arguments.pages)
    chosen = pages[::step][: arguments.pages]

    project = Path(tempfile.mkdtemp(prefix="man-pages-"))
    expected = {}
    manifest = ['[scan]\nroots = ["man"]\n']
    for number, page in enumerate(chosen):
        try:
            text = gzip.decompress(page.read_bytes()).decode("utf-8", errors="replace")
        except (OSError, EOFError) as error:
            print(f"{page}: skipped, not gzip: {error}")
            continue
        name = page.name[: -len(".gz")]
        relative = f"man/{page.parent.name}/{name}"
        seeded, tags = seed(text, number)
        (project / relative).parent.mkdir(parents=True, exist_ok=True)
        (project / relative).write_text(seeded)
        for requirement, line in tags.items():
            expected[requirement] = (relative, line)
            manifest.append(
                f'[[requirements]]\nid = "{requirement}"\nrequired_stages = ["impl"]\n')
    (project / "quillmark.toml").write_text("".join(manifest))

    done = subprocess.run([arguments.tool, "check", "--json", "--no-cache"], cwd=project,
                          capture_output=True, text=True)
    if done.returncode not in (0, 1):
        print(f"quillmark exited with {done.returncode} in {project}:\n{done.stderr}")
        return 1
    report = json.loads(done.stdout)
    failures = [f"{finding.get('path')}:{finding.get('line')}: {finding['message']}"
                for finding in report["findings"]]
    for requirement in report["requirements"]:
        path, line = expected[requirement["id"]]
        evidence = requirement["stages"]["impl"]["evidence"]
        if evidence != [{"path": path, "line": line}]:
            failures.append(f"{requirement['id']}: expected at {path}:{line}, found {evidence}")
    files = len(expected) // 2
    print(f"{files} man pages, {len(expected)} tags placed, "
          f"{len(expected) - len(failures)} found as placed, "
          f"{report['summary']['filesScanned']} files scanned")
    if failures:
        print("\n".join(failures[:50]))
        print(f"the pages are in {project}")
        return 1
    if report["summary"]["filesScanned"] != files:
        print(f"{files} pages written, {report['summary']['filesScanned']} scanned")
        return 1
    shutil.rmtree(project)
    return 0


if __name__ == "__main__":
    sys.exit(main())
