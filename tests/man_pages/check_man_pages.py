#!/usr/bin/python3
"""Real man pages: quillmark reads roff written by others without a fault, and finds every tag
placed in its comments.

The man pages installed on the machine running the test (gzipped, in the system's man
directories) are taken in sorted order, every Nth of them to reach --pages, and unzipped into a
scratch project. Each gets two comment lines, `.\\" [impl->MAN-<n>-1]` after its first line and
`.\\" [impl->MAN-<n>-2]` at its end; the manifest declares each id with the impl stage required.
`quillmark check --json` must then find every tag, at its line, in its page, and take
nothing in the pages' own text for a tag. A page whose section the tool knows no ending for
(".3x") is not read: it must be counted under that ending in `summary.notScanned`, and its two
requirements are then the only findings, missing their evidence. The scratch directory is left behind
after a failure for a look.

Usage: check_man_pages.py --tool QUILLMARK [--pages N] [--man-root DIR]
"""

import argparse
import gzip
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

def installed_pages(root):
    return sorted(path for path in Path(root).glob("man[1-9]/*.gz") if path.is_file())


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
    parser.add_argument("--man-root", default="/usr/share/man",
                        help="the directory that holds man1 to man9")
    arguments = parser.parse_args()

    pages = installed_pages(arguments.man_root)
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
    # A page of a section whose ending the tool does not know is not read, and must be counted
    # as not scanned under that ending; its tags are then missing, and nothing else may be.
    not_scanned = {entry["ending"]: entry["count"] for entry in report["summary"]["notScanned"]}
    unread = {}
    failures = []
    for requirement in report["requirements"]:
        path, line = expected[requirement["id"]]
        evidence = requirement["stages"]["impl"]["evidence"]
        ending = path[path.rfind("."):].lower()
        if not evidence and ending in not_scanned:
            unread.setdefault(ending, set()).add(path)
        elif evidence != [{"path": path, "line": line}]:
            failures.append(f"{requirement['id']}: expected at {path}:{line}, found {evidence}")
    counted = {ending: len(paths) for ending, paths in unread.items()}
    if counted != not_scanned:
        failures.append(f"pages unread by ending: {counted}, but notScanned says {not_scanned}")
    for finding in report["findings"]:
        placed = expected.get(finding.get("requirementId"))
        if finding["code"] != "missing_stage" or placed is None or placed[0] not in \
                unread.get(placed[0][placed[0].rfind("."):].lower(), set()):
            failures.append(f"{finding.get('path')}:{finding.get('line')}: {finding['message']}")
    files = len(expected) // 2
    scanned = report["summary"]["filesScanned"]
    print(f"{files} man pages, {scanned} scanned, {sum(not_scanned.values())} not scanned "
          f"{not_scanned}, {len(expected)} tags placed, {len(failures)} faults")
    if scanned + sum(not_scanned.values()) != files:
        failures.append(f"{files} pages written, {scanned} scanned and "
                        f"{sum(not_scanned.values())} not scanned")
    if failures:
        print("\n".join(failures[:50]))
        print(f"the pages are in {project}")
        return 1
    shutil.rmtree(project)
    return 0


if __name__ == "__main__":
    sys.exit(main())
