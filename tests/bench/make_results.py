#!/usr/bin/env python3
"""Generates a project of many GoogleTest test cases with a tag in each, and two JUnit XML
reports of a run of them: one as GoogleTest writes it (file and line per test case, the
file's path as another machine saw it), one with names only (as Catch2 and pytest's xunit2
write them), so that every test case must be found by its name.

    make_results.py ROOT [TEST_CASES]

TEST_CASES (default 100000) are spread over files of 100 each; one in a hundred fails.
"""

import sys
from pathlib import Path

PER_FILE = 100
PER_REQUIREMENT = 50


def main():
    root = Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    files = (count + PER_FILE - 1) // PER_FILE
    requirements = (count + PER_REQUIREMENT - 1) // PER_REQUIREMENT
    (root / "tests").mkdir(parents=True, exist_ok=True)
    manifest = ['[scan]\nroots = ["tests"]\n']
    for r in range(requirements):
        manifest.append(f'\n[[requirements]]\nid = "REQ-{r:06d}"\nrequired_stages = ["unit"]\n')
    (root / "quillmark.toml").write_text("".join(manifest))

    cases_with_file = []
    cases_by_name = []
    for f in range(files):
        lines = ["#include <gtest/gtest.h>\n", "\n"]
        for t in range(PER_FILE):
            n = f * PER_FILE + t
            if n >= count:
                break
            line = len(lines) + 1
            lines += [f"TEST(Suite{f}, Case{n}) {{\n",
                      f"  // [unit->REQ-{n // PER_REQUIREMENT:06d}]\n",
                      f"  EXPECT_EQ({n}, {n});\n", "}\n", "\n"]
            failure = ('<failure message="expected equality" type=""/>' if n % 100 == 99 else "")
            end = f">{failure}</testcase>" if failure else "/>"
            cases_with_file.append(
                f'    <testcase name="Case{n}" file="runner/checkout/tests/t{f:05d}_test.cpp" '
                f'line="{line}" status="run" result="completed" time="0" '
                f'classname="Suite{f}"{end}\n')
            cases_by_name.append(f'    <testcase name="Case{n}" classname="Suite{f}" '
                                 f'time="0"{end}\n')
        (root / "tests" / f"t{f:05d}_test.cpp").write_text("".join(lines))

    for name, cases in (("gtest.xml", cases_with_file), ("names.xml", cases_by_name)):
        (root / name).write_text('<?xml version="1.0" encoding="UTF-8"?>\n<testsuites>\n'
                                 '  <testsuite name="all">\n' + "".join(cases) +
                                 "  </testsuite>\n</testsuites>\n")


if __name__ == "__main__":
    main()
