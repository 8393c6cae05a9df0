#!/usr/bin/python3
"""Test results from real runners judge the evidence of small real projects.

For each runner (GoogleTest, Catch2, pytest with xunit1 and xunit2, CTest, the suite itself,
and GoogleTest, Catch2 and doctest run by CTest over their discover_tests), a project under
projects/ is copied to a scratch directory, its tests are built and run to write JUnit XML,
and `quillmark check --results` must find every requirement verified and exit 0. Then, one
round at a time, assertions marked FLIP (or FLIP-WHAT) at their line's end are made to fail;
the requirements of those tests, and no others, must move from verified to failed, and check
must exit 1; the round's changes are undone before the next. The scratch directories are
left behind for a look after a failure.

Usage: check_runners.py --tool QUILLMARK --suite ISSUES --source SOURCE_DIR [RUNNER...]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def run(command, cwd, env=None, check=True):
    """Runs a command; a runner's own failing tests are expected, so only `check` fails."""
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    if check and done.returncode != 0:
        raise SystemExit(f"{' '.join(map(str, command))} in {cwd} exited with "
                         f"{done.returncode}:\n{done.stdout}\n{done.stderr}")
    return done


def flip(path, marker, old, new):
    text = path.read_text()
    marked = [line for line in text.splitlines() if line.rstrip().endswith(marker)]
    assert len(marked) == 1 and old in marked[0], f"{path}: no {marker} line holding {old!r}"
    path.write_text(text.replace(marked[0], marked[0].replace(old, new, 1)))


# Each runner: how to make its results in a project, and the one assertion to flip.
def gtest_results(project):
    run(["g++", "-std=c++20", "tests/calc_test.cpp", "-lgtest", "-lgtest_main", "-pthread",
         "-o", "calc_tests"], project)
    run(["./calc_tests", "--gtest_output=xml:results.xml"], project, check=False)
    return ["results.xml"]


def catch2_results(project):
    if not (project / "main.o").exists():
        run(["g++", "-std=c++17", "-c", "tests/main.cpp", "-o", "main.o"], project)
    run(["g++", "-std=c++17", "tests/stack_test.cpp", "main.o", "-o", "stack_tests"], project)
    run(["./stack_tests", "-r", "junit", "-o", "results.xml"], project, check=False)
    return ["results.xml"]


def pytest_results(family):
    def make(project):
        # Debian's pytest, which scripts/install-deps.sh installs for the system's Python.
        # No bytecode kept: a flip changes a test file within the same second and keeps its
        # size, which a cached .pyc cannot tell from the file it was compiled from.
        run(["/usr/bin/python3", "-m", "pytest", "-q", "-p", "no:cacheprovider",
             "--junitxml=results.xml", "-o", f"junit_family={family}", "tests"], project,
            env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"), check=False)
        return ["results.xml"]
    return make


def ctest_results(project):
    run(["cmake", "-S", ".", "-B", "build"], project)
    run(["ctest", "--test-dir", "build", "--output-junit", "../results.xml"], project,
        check=False)
    return ["results.xml"]


def discovered_results(project):
    """GoogleTest, Catch2 and doctest as CMake projects run them: CTest names each case."""
    if not (project / "build").exists():
        run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja"], project)
    run(["cmake", "--build", "build", "-j", "4"], project)
    run(["ctest", "--test-dir", "build", "-j", "4", "--output-junit", "../results.xml"],
        project, check=False)
    return ["results.xml"]


def one_flip(path, old, new, failed):
    return [dict(changes=[(path, "FLIP", old, new)], failed=failed)]


def round_of(marker, failed, **changes):
    """Flips the line marked `marker` in each of the project's test files named."""
    return dict(changes=[(f"tests/{name}_test.cpp", marker, old, new)
                         for name, (old, new) in changes.items()], failed=failed)


# Each round flips one kind of tag place in every runner at once: the test above which the
# tag stands, the one that holds it, the one below a tag between two tests.
DISCOVERED_ROUNDS = [
    round_of("FLIP-ABOVE", {"REQ-G-ABOVE", "REQ-G-FIXTURE", "REQ-C-ABOVE", "REQ-D-ABOVE"},
             gtest=("12);", "13);"), catch2=("== 16", "== 17"), doctest=("== 25", "== 26")),
    round_of("FLIP-BODY", {"REQ-G-BODY", "REQ-G-FIXTURE", "REQ-C-BODY", "REQ-D-BODY"},
             gtest=("14);", "15);"), catch2=("== 10", "== 11"), doctest=("== 6", "== 7")),
    round_of("FLIP-BETWEEN", {"REQ-G-BETWEEN", "REQ-C-BETWEEN", "REQ-D-BETWEEN"},
             gtest=("9);", "10);"), catch2=("== 6", "== 7"), doctest=("== 10", "== 11")),
    round_of("FLIP-FIXTURE", {"REQ-G-FIXTURE", "REQ-G-ABOVE", "REQ-G-BODY"},
             gtest=("= 3;", "= 30;")),
    round_of("FLIP-PARAM", {"REQ-G-PARAM"},
             gtest=("GetParam(), GetParam())", "GetParam(), 1)")),
    round_of("FLIP-TYPED", {"REQ-G-TYPED"}, gtest=("), 0);", "), 1);")),
]

# A test function's own tag; then a test class's docstring, which counts for each of its
# tests, and the tag above one of them.
PYTEST_ROUNDS = one_flip("tests/test_ops.py", "== 4", "== 5", {"REQ-PY-DIV"}) + [
    dict(changes=[("tests/test_ops.py", "FLIP-CLASS", "== 3", "== 4")],
         failed={"REQ-PY-ROOT", "REQ-PY-ROOT-EXACT"})]

SUITE_REQUIREMENTS = {
    "docstrings.cpp": "REQ-SUITE-DOCSTRINGS",
    "comment_styles.cpp": "REQ-SUITE-COMMENTS",
    "file_selection.cpp": "REQ-SUITE-FILES",
    "manifest_validation.cpp": "REQ-SUITE-MANIFEST",
    "scope_filters.cpp": "REQ-SUITE-SCOPE",
}


def make_suite_project(project, source):
    """The suite's scenarios with a tag in each case, one requirement per scenario file."""
    (project / "scenarios").mkdir(parents=True)
    manifest = ['[scan]\nroots = ["scenarios"]\n']
    for name, requirement in SUITE_REQUIREMENTS.items():
        lines = (source / "scenarios" / name).read_text().splitlines(keepends=True)
        tagged = []
        for line in lines:
            tagged.append(line)
            if line.startswith("HARNESS_CASE("):
                tagged.append(f"  // [int->{requirement}]\n")
        (project / "scenarios" / name).write_text("".join(tagged))
        manifest.append(f'\n[[requirements]]\nid = "{requirement}"\n'
                        f'required_stages = ["int"]\n')
    (project / "quillmark.toml").write_text("".join(manifest))
    # The broken tool: our quillmark, but it finds nothing in a project holding a Python file.
    broken = project / "broken_quillmark.sh"
    broken.write_text('#!/bin/sh\nif [ -f src/code.py ]; then echo "{}"; exit 0; fi\n'
                      'exec "$REAL_QUILLMARK" "$@"\n')
    broken.chmod(0o755)


def suite_results(project, options, broken):
    env = dict(os.environ, REAL_QUILLMARK=options.tool,
               QUILLMARK_TOOL_PATH=str(project / "broken_quillmark.sh") if broken
               else options.tool)
    done = run([options.suite, "-Z", "unstable-options", "--format", "junit"], project, env,
               check=False)
    (project / "results.xml").write_text(done.stdout)
    return ["results.xml"]


RUNNERS = {
    "gtest": dict(make=gtest_results,
                  flips=one_flip("tests/calc_test.cpp", "2);", "3);", {"REQ-CALC-SUB"})),
    "catch2": dict(make=catch2_results,
                   flips=one_flip("tests/stack_test.cpp", "== 2", "== 1",
                                  {"REQ-STACK-POP", "REQ-STACK-PUSH"})),
    # xunit1 gives each test case's file and line, xunit2 only its name.
    "pytest-xunit1": dict(make=pytest_results("xunit1"), project="pytest",
                          flips=PYTEST_ROUNDS),
    "pytest-xunit2": dict(make=pytest_results("xunit2"), project="pytest",
                          flips=PYTEST_ROUNDS),
    "ctest": dict(make=ctest_results,
                  flips=one_flip("CMakeLists.txt", "hello, world", "hello, moon",
                                 {"REQ-CLI-GREET"})),
    "discovered": dict(make=discovered_results, project="cmake", flips=DISCOVERED_ROUNDS),
    "suite": dict(make=None, flips=[dict(changes=None, failed={"REQ-SUITE-DOCSTRINGS"})]),
}


def check(options, project, files):
    command = [options.tool, "check", "--json"]
    for name in files:
        command += ["--results", name]
    done = run(command, project, check=False)
    report = json.loads(done.stdout)
    states = {r["id"]: r["state"] for r in report["requirements"]}
    return done.returncode, states, report


def judge(name, options, scratch):
    runner = RUNNERS[name]
    project = scratch / name
    if name == "suite":
        make_suite_project(project, Path(options.source))
        make = lambda p: suite_results(p, options, broken=False)
        make_flipped = lambda p, changes: suite_results(p, options, broken=True)
    else:
        shutil.copytree(HERE / "projects" / runner.get("project", name), project)
        make = runner["make"]

        def make_flipped(p, changes):
            for path, marker, old, new in changes:
                flip(p / path, marker, old, new)
            return make(p)

    files = make(project)
    status, states, report = check(options, project, files)
    results = report["summary"]["results"]
    problems = []
    if status != 0 or set(states.values()) != {"verified"}:
        problems.append(f"before the flip: exit {status}, states {states}, findings "
                        f"{report['findings']}")
    print(f"{name}: {len(files)} results file(s), {results['testCases']} test cases read, "
          f"{results['linkedTestCases']} linked, {results['unlinkedTestCases']} unlinked "
          f"({', '.join(t['name'] for t in report['unlinkedTests']) or 'none'})")
    for round_ in runner["flips"]:
        changes = round_["changes"]
        originals = {path: (project / path).read_text() for path, *_ in changes or []}
        flipped_status, flipped_states, flipped_report = check(
            options, project, make_flipped(project, changes))
        for path, text in originals.items():
            (project / path).write_text(text)
        moved = {r for r, s in flipped_states.items() if s != states.get(r)}
        expected = round_["failed"]
        if flipped_status != 1 or moved != expected or any(
                flipped_states[r] != "failed" for r in moved):
            problems.append(f"after the flip: exit {flipped_status}, states {flipped_states}, "
                            f"expected {sorted(expected)} to fail")
        failed = [f for f in flipped_report["findings"] if f["code"] == "failed_evidence"]
        if not failed or {f["requirementId"] for f in failed} != expected:
            problems.append(f"failed_evidence findings: {failed}")
        if flipped_report["ambiguousTags"]:
            problems.append(f"ambiguous tags: {flipped_report['ambiguousTags']}")
        print(f"  flip: exit {status} -> {flipped_status}, verified -> failed: "
              f"{', '.join(sorted(moved))}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--suite", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("runners", nargs="*", default=list(RUNNERS))
    options = parser.parse_args()
    options.tool = str(Path(options.tool).resolve())
    options.suite = str(Path(options.suite).resolve())
    scratch = Path(tempfile.mkdtemp(prefix="qm-results-"))
    print(f"projects in {scratch}")
    failures = {}
    for name in options.runners:
        problems = judge(name, options, scratch)
        if problems:
            failures[name] = problems
    for name, problems in failures.items():
        for problem in problems:
            print(f"FAILED {name}: {problem}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
