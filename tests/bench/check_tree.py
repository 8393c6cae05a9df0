#!/usr/bin/env python3
"""Runs `QUILLMARK check --json` in a tree made by make_tree.py and checks that it found
exactly the tags placed in comments: none missed, and none read from a string, a heredoc or
a code block. Prints the difference by language and exits 1 when there is one.

    check_tree.py QUILLMARK DIRECTORY
"""
import collections
import json
import os
import subprocess
import sys


def found_tags(report):
    for requirement in report["requirements"]:
        for stage, evidence in requirement["stages"].items():
            for place in evidence["evidence"]:
                yield (requirement["id"], stage, place["path"], place["line"])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool, root = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(root.rstrip("/") + ".expected.json", encoding="utf-8") as source:
        expected_list = json.load(source)
    run = subprocess.run([tool, "check", "--json"], cwd=root, capture_output=True, check=False)
    report = json.loads(run.stdout)
    if "error" in report:
        sys.exit(f"{tool} failed: {report['error']}")
    expected = set()
    for tag in expected_list:
        key = (tag["id"], tag["stage"], tag["path"], tag["line"])
        expected.add(key)
    found = set(found_tags(report))
    findings = [f for f in report["findings"] if f["code"] in ("malformed_tag", "unreadable_path")]

    by_language = collections.defaultdict(lambda: {"missed": [], "extra": []})
    for key in sorted(expected - found):
        by_language[key[2].split("/")[1]]["missed"].append(key)
    for key in sorted(found - expected):
        by_language[key[2].split("/")[1]]["extra"].append(key)
    for finding in findings:
        path = finding.get("path", "")
        language = path.split("/")[1] if path.count("/") >= 2 else "?"
        by_language[language]["extra"].append((finding["code"], path, finding.get("line"),
                                               finding["message"]))
    print(f"{len(expected)} tags placed in comments, {len(found)} found, "
          f"{len(expected & found)} of them right")
    if not by_language:
        print("no difference")
        return 0
    print(f"{'language':12} {'missed':>6} {'extra':>6}  first of each")
    for language in sorted(by_language):
        entry = by_language[language]
        first = (entry["missed"][:1] + entry["extra"][:1])
        print(f"{language:12} {len(entry['missed']):6} {len(entry['extra']):6}  "
              + "; ".join(map(str, first)))
    print("failing languages: " + " ".join(sorted(by_language)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
