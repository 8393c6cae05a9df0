#!/usr/bin/python3
"""quillmark's reports read by their real consumers.

Builds small projects, writes every report form of each, and checks:
- that text, JSON, SARIF, HTML and Markdown agree on the counts, the ids and each
  requirement's state (covered, missing, verified, failed, unverified), with test results;
- SARIF with the SARIF multitool's GitHub rules and against the SARIF 2.1.0 schema it ships;
- Markdown with a CommonMark parser that reads GitHub's tables and autolinks (cmark-gfm): no
  title or path becomes a link, an image or a mention;
- HTML with the Nu HTML checker, and in headless Chromium: its numbers, its filters against
  the command line's scope (the matrix, the totals, the coverage and the findings), no
  network request, titles that stay text;
- with three levels of requirements and a failing test at the bottom, that every form gives
  each ancestor the same state in depth, the page's tree and coverage by level among them,
  and that its attribute filters count the levels again;
- --output: written whole or not at all;
- diff's Markdown with the CommonMark parser and its page with the Nu HTML checker.

Usage: check_forms.py QUILLMARK [SCREENSHOT_DIR]. Exits 1 on any fault, printing each.
"""

import html.parser
import json
import os
import re
import urllib.parse
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MODULES = os.path.join(HERE, "node_modules")
MULTITOOL = os.path.join(MODULES, "@microsoft", "sarif-multitool-linux", "Sarif.Multitool")
SCHEMA = os.path.join(MODULES, "@microsoft", "sarif-multitool-linux", "sarif-2.1.0.json")
VNU = os.path.join(MODULES, "vnu-jar", "build", "dist", "vnu.jar")

faults = []


def fault(text):
    faults.append(text)
    print(f"FAULT: {text}", flush=True)


def write(root, relative, text, mode="w"):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as out:
        out.write(text)


# A project with every kind of finding and hostile titles: quotes, markup, an ampersand,
# a control byte and invalid UTF-8.
HOSTILE_TITLE = '<script>alert("x")</script> & \'q\''
MANIFEST = """[scan]
roots = ["src", "docs"]
[types]
FR = { description = "Functional" }
NFR = { description = "Non-functional" }
[[requirements]]
id = "REQ-A-001"
title = "Users log in"
type = "FR"
required_stages = ["doc", "impl"]
[[requirements]]
id = "REQ-B-001"
title = "%s"
type = "FR"
required_stages = ["impl", "unit"]
[[requirements]]
id = "REQ-C-001"
title = "Latency | below 1 s \\u0001"
type = "NFR"
required_stages = ["impl"]
[[groups]]
name = "phase-1"
requirements = ["REQ-A-001", "REQ-B-001"]
[[groups]]
name = "ops & <run>"
requirements = ["REQ-C-001"]
""" % HOSTILE_TITLE.replace('"', '\\"')


def build_findings_project(root):
    write(root, "quillmark.toml", MANIFEST)
    write(root, "docs/login.md", "<!-- [doc->REQ-A-001] -->\n# Login\n")
    write(root, "src/login.rs", "// [impl->REQ-A-001]\nfn login() {}\n// [impl->REQ-B-001]\n")
    write(root, "src/extra.rs", "// [impl->REQ-Z-9] [unit -> later]\n// [IMPL->REQ-C-001]\n")
    write(root, "src/my file #1.rs", "// [unit->REQ-B-001]\n")
    with open(os.path.join(root, "src", "blob.c"), "wb") as out:
        out.write(b"// [impl->REQ-C-001]\n\0binary\n")
    os.symlink("gone.rs", os.path.join(root, "src", "dangling.rs"))
    # A name that is no valid UTF-8 must come out valid in every form.
    with open(os.path.join(root.encode(), b"src", b"caf\xe9.rs"), "wb") as out:
        out.write(b"// [impl->REQ-Z-8]\n")


# Titles and a file name that GitHub-flavoured Markdown would turn into links, images,
# addresses and mentions, were they not escaped.
LINKING_TITLE = ("see https://evil.example/x and www.evil.example, mail ceo@evil.example, "
                 "ping @octocat, fixes #12 and !3, <https://evil.example/y> "
                 "[x](https://evil.example/z) ![i](https://evil.example/i.png)")
LINKING_FILE = "src/www.evil.example @octocat #7.rs"

# One requirement in each state: covered (nothing judged), verified, failed, unverified (its
# test was skipped) and missing (no impl, though its test passed).
STATES_MANIFEST = """[scan]
roots = ["src", "tests"]
[[requirements]]
id = "REQ-COV"
required_stages = ["impl"]
[[requirements]]
id = "REQ-VER"
required_stages = ["impl", "unit"]
[[requirements]]
id = "REQ-FAIL"
title = "Fails"
required_stages = ["impl", "unit"]
[[requirements]]
id = "REQ-UNV"
required_stages = ["impl", "unit"]
[[requirements]]
id = "REQ-MISS"
title = "%s"
required_stages = ["impl", "unit"]
[[groups]]
name = "core"
requirements = ["REQ-VER", "REQ-FAIL", "REQ-MISS"]
[[groups]]
name = "edge"
requirements = ["REQ-COV", "REQ-UNV", "REQ-FAIL"]
""" % LINKING_TITLE
STATES = {"REQ-COV": "covered", "REQ-VER": "verified", "REQ-FAIL": "failed",
          "REQ-UNV": "unverified", "REQ-MISS": "missing"}
GROUPS = {"core": ["REQ-VER", "REQ-FAIL", "REQ-MISS"], "edge": ["REQ-COV", "REQ-UNV", "REQ-FAIL"]}


def build_states_project(root):
    write(root, "quillmark.toml", STATES_MANIFEST)
    write(root, "src/lib.rs", "// [impl->REQ-COV] [impl->REQ-VER] [impl->REQ-FAIL]\n"
                              "// [impl->REQ-UNV] [impl->REQ-NOPE]\n")
    write(root, LINKING_FILE, "// [impl -> REQ-COV]\n")
    write(root, "tests/calc_test.cpp",
          'TEST_CASE("passes") {\n  // [unit->REQ-VER] [unit->REQ-MISS]\n}\n'
          'TEST_CASE("fails") {\n  // [unit->REQ-FAIL]\n}\n'
          'TEST_CASE("skipped") {\n  // [unit->REQ-UNV]\n}\n')
    write(root, "results.xml",
          '<?xml version="1.0"?>\n<testsuites><testsuite name="calc">'
          '<testcase classname="calc" name="passes"/>'
          '<testcase classname="calc" name="fails"><failure message="wrong sum"/></testcase>'
          '<testcase classname="calc" name="skipped"><skipped/></testcase>'
          '</testsuite></testsuites>\n')


# Three levels of requirements, linked by their types' rules, with one failing test at the
# bottom: CMP-002's test fails, so SW-001 and SYS-001 fail in depth while each is covered on
# its own; SW-002's branch passes. A statement and an attribute the page must escape.
HOSTILE_TEXT = 'The car shall <stop> & "hold"\nwithin 40 m'
LEVELS_MANIFEST = """[scan]
roots = ["src", "tests"]
[attributes]
asil = { description = "safety level", values = ["QM", "B", "D"] }
owner = { description = "who answers for it" }
[types]
SYS = { description = "System", refined_by = ["SW"] }
SW = { description = "Software", refines = ["SYS"], refined_by = ["CMP"] }
CMP = { description = "Component", refines = ["SW"] }
[[requirements]]
id = "SYS-001"
type = "SYS"
text = "%s"
asil = "D"
owner = "<b>ops</b> & co"
required_stages = []
[[requirements]]
id = "SW-001"
type = "SW"
refines = ["SYS-001"]
asil = "D"
required_stages = []
[[requirements]]
id = "SW-002"
type = "SW"
refines = ["SYS-001"]
asil = "QM"
required_stages = []
[[requirements]]
id = "CMP-001"
type = "CMP"
refines = ["SW-001"]
asil = "D"
required_stages = ["impl", "unit"]
[[requirements]]
id = "CMP-002"
type = "CMP"
refines = ["SW-001"]
asil = "D"
required_stages = ["impl", "unit"]
[[requirements]]
id = "CMP-003"
type = "CMP"
refines = ["SW-002"]
asil = "QM"
required_stages = ["impl", "unit"]
""" % HOSTILE_TEXT.replace('"', '\\"').replace("\n", "\\n")
# What the rules of the hierarchy make of the states the project gives: failed, missing,
# unverified, covered, verified, worst first.
WORST_FIRST = ["failed", "missing", "unverified", "covered", "verified"]


def build_levels_project(root):
    write(root, "quillmark.toml", LEVELS_MANIFEST)
    write(root, "src/brake.c", "// [impl->CMP-001] [impl->CMP-002] [impl->CMP-003]\n")
    write(root, "tests/brake_test.cpp",
          'TEST_CASE("reads") {\n  // [unit->CMP-001]\n}\n'
          'TEST_CASE("brakes") {\n  // [unit->CMP-002]\n}\n'
          'TEST_CASE("warns") {\n  // [unit->CMP-003]\n}\n')
    write(root, "results.xml",
          '<?xml version="1.0"?>\n<testsuites><testsuite name="brake">'
          '<testcase classname="brake" name="reads"/>'
          '<testcase classname="brake" name="brakes"><failure message="too slow"/></testcase>'
          '<testcase classname="brake" name="warns"/>'
          '</testsuite></testsuites>\n')


def deep_states_by_rule(requirements):
    """Each requirement's state in depth, worked out from the own states and children alone."""
    by_id = {r["id"]: r for r in requirements}
    deep = {}

    def walk(id_):
        if id_ not in deep:
            states = [by_id[id_]["status"]] + [walk(child) for child in by_id[id_]["refinedBy"]]
            deep[id_] = min(states, key=WORST_FIRST.index)
        return deep[id_]

    for id_ in by_id:
        walk(id_)
    return deep


def level_counts(requirements):
    counts = {}
    # An obsolete requirement is listed, never counted.
    for r in (r for r in requirements if r["status"] != "obsolete"):
        row = counts.setdefault(f"{r['level']} {r['type'] or ''}", [0, 0, 0])
        row[0] += 1
        row[1] += 1 if r["covered"] else 0
        row[2] += 1 if r["deep"]["covered"] else 0
    return counts


def check_levels(tool, root, page_path, screenshot):
    """The deep states of each ancestor agree in every form."""
    name = "three levels"
    results = ["--results", "results.xml"]
    forms, report = check_agreement(tool, root, name, ["--depth", *results])
    requirements = report["requirements"]
    deep = {r["id"]: r["deep"]["status"] for r in requirements}
    own = {r["id"]: r["status"] for r in requirements}
    # SW-002 requires no stage of its own: covered, which is worse than its child's verified.
    wanted = {"SYS-001": "failed", "SW-001": "failed", "SW-002": "covered", "CMP-001": "verified",
              "CMP-002": "failed", "CMP-003": "verified"}
    if deep != wanted or deep != deep_states_by_rule(requirements):
        fault(f"{name}: JSON states in depth {deep}, by the rule {deep_states_by_rule(requirements)}")
    # SARIF: the failed tests are results, and the ancestors that fail in depth are those above
    # a requirement with one.
    failing = set()
    for result in json.loads(forms["sarif"].stdout)["runs"][0]["results"]:
        if result["ruleId"] == "failed_evidence":
            failing.update(re.findall(r"evidence of ([\w.-]+)", result["message"]["text"]))
    children = {r["id"]: r["refinedBy"] for r in requirements}

    def holds_failure(id_):
        return id_ in failing or any(holds_failure(child) for child in children[id_])

    failed_in_depth = {id_ for id_ in children if holds_failure(id_)}
    if failed_in_depth != {id_ for id_, state in deep.items() if state == "failed"}:
        fault(f"{name}: SARIF's failed tests {sorted(failing)} fail {sorted(failed_in_depth)} in "
              f"depth, JSON {deep}")
    # Text: "ID  state  stages  (in depth: state)" where the state in depth is another.
    text = forms["text"].stdout.decode("utf-8")
    shown = {}
    for line in text.splitlines():
        words = line.split()
        if words and words[0] in deep:
            found = re.search(r"\(in depth: (\w+)\)", line)
            shown[words[0]] = found.group(1) if found else words[1]
    if shown != deep:
        fault(f"{name}: the text report's states in depth {shown}, JSON {deep}")
    traced = run(tool, root, ["trace", "SYS-001", *results]).stdout.decode("utf-8")
    for id_ in ("SW-001", "SW-002", "CMP-002"):
        line = next((l for l in traced.splitlines() if l.split()[:1] == [id_]), "")
        state = re.search(r"\(in depth: (\w+)\)", line)
        if line.split()[1:2] != [own[id_]] or (state.group(1) if state else own[id_]) != deep[id_]:
            fault(f"{name}: trace SYS-001 shows {id_} as {line!r}, JSON {own[id_]}, {deep[id_]}")
    # Markdown: the coverage per level as GitHub renders it.
    _, rendered = render_markdown(forms["markdown"].stdout.decode("utf-8"))
    reader = TableReader()
    reader.feed(rendered)
    levels = level_counts(requirements)
    table = next((t for t in reader.tables if t and t[0][:2] == ["Level", "Type"]), [])
    by_level = {f"{row[0]} {'' if row[1] == '(none)' else row[1]}": [int(cell) for cell in row[2:]]
                for row in table[1:]}
    if by_level != levels:
        fault(f"{name}: the Markdown's coverage by level {by_level}, JSON {levels}")
    check_markdown(forms["markdown"].stdout.decode("utf-8"), name)
    # HTML, in the browser.
    with open(page_path, "wb") as out:
        out.write(forms["html"].stdout)

    def chosen(attribute, value):
        kept = [r for r in requirements if r["attributes"].get(attribute) == value]
        return {"attribute": attribute, "value": value, "ids": [r["id"] for r in kept],
                "levels": level_counts(kept)}

    model = {"deep": deep, "own": own, "levels": levels,
             "attribute_selections": [chosen("asil", "D"), chosen("asil", "QM"),
                                      chosen("owner", "<b>ops</b> & co")]}
    check_page(tool, root, report, page_path, screenshot, {}, [], ["--depth", *results],
               [HOSTILE_TEXT], model)
    os.remove(page_path)


def build_many_findings_project(root):
    """More missing stages than a SARIF run may hold."""
    lines = []
    for number in range(25_010):
        lines.append(f'[[requirements]]\nid = "R-{number}"\nrequired_stages = ["impl"]\n')
    write(root, "quillmark.toml", "".join(lines))


def run(tool, root, arguments):
    return subprocess.run([tool, *arguments], cwd=root, capture_output=True)


class PageReader(html.parser.HTMLParser):
    """The figures and matrix rows of the HTML report."""

    def __init__(self):
        super().__init__()
        self.totals = {}
        self.row_ids = []
        self.row_states = {}
        self.links = []
        self._total = None
        self._href = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "dd" and attrs.get("id", "").startswith("total-"):
            self._total = attrs["id"]
        if tag == "tr" and "data-id" in attrs:
            self.row_ids.append(attrs["data-id"])
            self.row_states[attrs["data-id"]] = attrs.get("data-state")
        if tag == "a":
            self._href = attrs.get("href")

    def handle_data(self, data):
        if self._href is not None:
            self.links.append((self._href, data))
            self._href = None
        if self._total:
            self.totals[self._total] = int(data)
            self._total = None


def check_agreement(tool, root, name, extra=()):
    forms = {form: run(tool, root, ["check", "--format", form, *extra]) for form in
             ("text", "json", "sarif", "html", "markdown")}
    for form, done in forms.items():
        if done.returncode != 1:
            fault(f"{name}: check --format {form} exited {done.returncode}: {done.stderr!r}")
    report = json.loads(forms["json"].stdout)
    summary = report["summary"]
    ids = [requirement["id"] for requirement in report["requirements"]]
    codes = [finding["code"] for finding in report["findings"]]

    sarif = json.loads(forms["sarif"].stdout)
    results = sarif["runs"][0]["results"]
    if [result["ruleId"] for result in results] != codes:
        fault(f"{name}: SARIF results {len(results)} differ from the JSON findings {len(codes)}")

    page = PageReader()
    page.feed(forms["html"].stdout.decode("utf-8"))
    wanted = {"total-requirements": summary["requirementCount"],
              "total-covered": summary["coveredCount"],
              "total-findings": summary["findingCount"],
              "total-files": summary["filesScanned"]}
    if page.totals != wanted:
        fault(f"{name}: HTML totals {page.totals}, JSON {wanted}")
    if page.row_ids != ids:
        fault(f"{name}: HTML rows {page.row_ids}, JSON {ids}")
    statuses = {requirement["id"]: requirement["status"] for requirement in report["requirements"]}
    if page.row_states != statuses:
        fault(f"{name}: HTML states {page.row_states}, JSON {statuses}")
    counts = summary["statusCounts"]
    if (sum(counts.values()) != summary["requirementCount"]
            or counts["covered"] + counts["verified"] != summary["coveredCount"]):
        fault(f"{name}: JSON counts {counts} do not add up to {summary}")
    for href, shown in page.links:
        path = os.path.join(root, urllib.parse.unquote(href))
        line = int(shown.rsplit(":", 1)[1])
        if not os.path.isfile(path):
            fault(f"{name}: the evidence link {href} names no file")
            continue
        with open(path, "rb") as source:
            if line > len(source.read().splitlines()):
                fault(f"{name}: the evidence link {shown} names no line of its file")

    markdown = forms["markdown"].stdout.decode("utf-8")
    findings = f"{summary['findingCount']} finding{'' if summary['findingCount'] == 1 else 's'}"
    heading = (f"{summary['coveredCount']} of {summary['requirementCount']} requirements "
               f"covered, {findings}")
    if heading not in markdown:
        fault(f"{name}: the Markdown heading does not say {heading!r}")
    text = forms["text"].stdout.decode("utf-8", "replace")
    tail = f"{summary['requirementCount']} requirements, {summary['coveredCount']} covered, {findings}"
    if tail not in text:
        fault(f"{name}: the text summary does not say {tail!r}")
    words = dict(line.split()[:2] for line in text.splitlines()
                 if line.split()[:1] and line.split()[0] in statuses)
    if words != statuses:
        fault(f"{name}: the text report's states {words}, JSON {statuses}")
    not_covered = {id_: status for id_, status in statuses.items()
                   if status not in ("covered", "verified")}
    shown = markdown_not_covered(markdown)
    # Without test results every requirement not covered is missing, and the table says so
    # in its Missing column alone.
    wanted = not_covered if "results" in summary else {id_: None for id_ in not_covered}
    if shown != wanted:
        fault(f"{name}: the Markdown's Not covered table {shown}, JSON {wanted}")
    return forms, report


class TableReader(html.parser.HTMLParser):
    """The rows of the tables of rendered Markdown, as lists of cell texts."""

    def __init__(self):
        super().__init__()
        self.tables = []
        self._cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.tables[-1].append([])
        elif tag in ("td", "th"):
            self._cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.tables[-1][-1].append(self._cell)
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data


def render_markdown(text):
    done = subprocess.run(["cmark-gfm", "--extension", "table", "--extension", "autolink",
                           "--extension", "strikethrough"],
                          input=text.encode("utf-8"), capture_output=True)
    return done.returncode, done.stdout.decode("utf-8")


def markdown_not_covered(markdown):
    """The ids and states of the Not covered table, as GitHub renders it (state None when the
    table has no State column)."""
    _, rendered = render_markdown(markdown)
    reader = TableReader()
    reader.feed(rendered)
    for table in reader.tables:
        if table and table[0][:2] == ["Requirement", "Title"]:
            state = table[0].index("State") if "State" in table[0] else None
            return {row[0]: row[state] if state is not None else None for row in table[1:]}
    return {}


def check_sarif(path, name):
    import jsonschema

    with open(path, encoding="utf-8") as source:
        document = json.load(source)
    with open(SCHEMA, encoding="utf-8") as source:
        schema = json.load(source)
    for error in jsonschema.Draft7Validator(schema).iter_errors(document):
        fault(f"{name}: schema: {error.message} at {list(error.absolute_path)}")
    verdict = path + ".validation.sarif"
    done = subprocess.run([MULTITOOL, "validate", "--rule-kind", "Ghas", "--output", verdict, path],
                          capture_output=True, text=True)
    # The multitool exits 0 whatever it finds: its verdict is the results it writes.
    if not os.path.exists(verdict):
        fault(f"{name}: the multitool wrote no verdict: {done.stdout[-500:]}")
        return
    with open(verdict, encoding="utf-8") as source:
        for run_ in json.load(source)["runs"]:
            for result in run_.get("results", []):
                if result.get("level", "warning") == "error":
                    fault(f"{name}: multitool {result['ruleId']}: {result['message']}")
    os.remove(verdict)


def fingerprints(tool, root):
    document = json.loads(run(tool, root, ["check", "--format", "sarif"]).stdout)
    return sorted(next(iter(result["partialFingerprints"].values()))
                  for result in document["runs"][0]["results"])


def check_fingerprints(tool, root):
    """Code scanning keys alerts by fingerprint: lines moving must not open new ones."""
    before = fingerprints(tool, root)
    for relative in ("src/extra.rs", "quillmark.toml"):
        path = os.path.join(root, relative)
        with open(path, encoding="utf-8") as source:
            text = source.read()
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n\n# moved\n" if relative.endswith(".toml") else "\n\n// moved\n")
            out.write(text)
    after = fingerprints(tool, root)
    if before != after or len(set(before)) != len(before):
        fault(f"SARIF fingerprints changed as lines moved, or repeat: {before} {after}")


class TextReader(html.parser.HTMLParser):
    """The text of rendered Markdown, and the links and images in it."""

    def __init__(self):
        super().__init__()
        self.text = ""
        self.links = []

    def handle_starttag(self, tag, attrs):
        if tag in ("a", "img", "script"):
            self.links.append((tag, dict(attrs)))

    def handle_data(self, data):
        self.text += data


# What GitHub and GitLab link in text: mentions, numbered references (#12, !3) and addresses.
REFERENCES = re.compile(r"(?<![\w])[@#!][A-Za-z0-9]|https?://|www\.|\w@\w")


def check_markdown(text, name, texts_shown=()):
    returncode, rendered = render_markdown(text)
    if returncode != 0 or "<table>" not in rendered:
        fault(f"{name}: the Markdown tables do not parse: {rendered[:300]}")
    reader = TextReader()
    reader.feed(rendered)
    for tag, attrs in reader.links:
        fault(f"{name}: the Markdown renders a <{tag}> {attrs}")
    for found in REFERENCES.finditer(reader.text):
        start = max(found.start() - 30, 0)
        fault(f"{name}: GitHub would link {reader.text[start:found.end() + 10]!r}")
    # The word joiners that break the links are invisible: without them the text is intact.
    plain = reader.text.replace("\u2060", "")
    for shown in texts_shown:
        if shown not in plain:
            fault(f"{name}: the Markdown does not show {shown!r}")


# The findings reported for the requirements of a scope; the others are about files, or (an
# undeclared id) about the whole project.
REQUIREMENT_CODES = ("missing_stage", "failed_evidence", "unverified_stage")


def selection(tool, root, groups, group, state, extra=()):
    """What the page must show with `group` and `state` chosen: what check --group says,
    narrowed to the requirements in `state` (any when None) and the findings about them."""
    checked = json.loads(run(tool, root, ["check", "--json", "--group", group, *extra]).stdout)
    shown = [r for r in checked["requirements"] if state is None or r["status"] == state]
    ids = {r["id"] for r in shown}
    findings = [f for f in checked["findings"]
                if f["code"] not in REQUIREMENT_CODES or f["requirementId"] in ids]

    def coverage(requirements):
        return [len(requirements), sum(1 for r in requirements if r["covered"])]

    by_group = {name: coverage([r for r in shown if r["id"] in members])
                for name, members in groups.items()
                if any(r["id"] in members for r in shown)}
    types = sorted({r["type"] or "(none)" for r in shown})
    by_type = {name: coverage([r for r in shown if (r["type"] or "(none)") == name])
               for name in types}
    place = lambda f: f["path"] + (f":{f['line']}" if "line" in f else "")
    return {"group": group, "state": state or "",
            "totals": {"total-requirements": len(shown),
                       "total-covered": sum(1 for r in shown if r["covered"]),
                       "total-findings": len(findings)},
            "findings": [[place(f), f["code"], f["requirementId"] or ""] for f in findings],
            "coverage": {"group": by_group, "type": by_type}}


def check_page(tool, root, report, page_path, screenshot, groups, selections, extra=(),
               titles=(), model=None):
    done = subprocess.run(["java", "-jar", VNU, "--errors-only", page_path], capture_output=True,
                          text=True)
    if done.returncode != 0:
        fault(f"the Nu HTML checker: {done.stderr[:1000]}")
    def scope(arguments):
        listed = json.loads(run(tool, root, ["list", "--json", *arguments]).stdout)
        return [requirement["id"] for requirement in listed["requirements"]]
    scopes = []
    for group in groups:
        scopes.append({"group": group, "expected": scope(["--group", group])})
    if "phase-1" in groups:
        scopes.append({"type": "NFR", "expected": scope(["--type", "NFR"])})
        scopes.append({"group": "phase-1", "ids": "REQ-C-001", "type": "FR",
                       "expected": scope(["--group", "phase-1", "--ids", "REQ-C-001",
                                          "--type", "FR"])})
        scopes.append({"ids": "REQ-C-001,REQ-A-001",
                       "expected": scope(["--ids", "REQ-C-001,REQ-A-001"])})
    summary = report["summary"]
    expected = {"totals": {"total-requirements": summary["requirementCount"],
                           "total-covered": summary["coveredCount"],
                           "total-findings": summary["findingCount"],
                           "total-files": summary["filesScanned"]},
                "all_ids": [requirement["id"] for requirement in report["requirements"]],
                "scopes": scopes,
                "selections": [selection(tool, root, groups, group, state, extra)
                               for group, state in selections],
                "titles_as_text": list(titles),
                "states": ["", "covered", "missing", "verified", "failed", "unverified",
                           *(["obsolete"] if model is not None else [])]}
    if model is not None:
        expected["model"] = model
    expected_path = page_path + ".expected.json"
    with open(expected_path, "w", encoding="utf-8") as out:
        json.dump(expected, out)
    done = subprocess.run(["node", os.path.join(HERE, "check_page.mjs"), page_path, expected_path,
                           screenshot], capture_output=True, text=True)
    print(done.stdout, end="")
    if done.returncode != 0:
        fault(f"the page in Chromium: {done.stdout}{done.stderr[-1000:]}")


def check_diff(tool, root):
    """diff's Markdown and page, of a change that adds a requirement titled to be linked, a
    statement to be struck through and a tag in a file named to be linked."""
    git = ["git", "-c", "user.name=t", "-c", "user.email=t@example.com"]
    write(root, "quillmark.toml", STATES_MANIFEST.replace(LINKING_TITLE, "Old"))
    write(root, "src/a.rs", "// [impl->REQ-COV]\n")
    write(root, "tests/a_test.rs", "// [unit->REQ-VER]\n")
    subprocess.run([*git, "init", "-q", "."], cwd=root, check=True)
    subprocess.run([*git, "add", "-A"], cwd=root, check=True)
    subprocess.run([*git, "commit", "-q", "-m", "one"], cwd=root, check=True)
    write(root, "quillmark.toml", STATES_MANIFEST.replace(
        'id = "REQ-COV"', 'id = "REQ-COV"\ntext = "It shall <b>work</b> ~~now~~ | @team"'))
    write(root, LINKING_FILE, "// [impl->REQ-MISS]\n")
    markdown = run(tool, root, ["diff", "HEAD", "--format", "markdown"])
    if markdown.returncode != 0:
        fault(f"diff: exit {markdown.returncode}: {markdown.stderr[:300]}")
    check_markdown(markdown.stdout.decode("utf-8"), "diff",
                   [LINKING_TITLE, LINKING_FILE + ":1", "<b>work</b>"])
    page = os.path.join(root, "diff.html")
    done = run(tool, root, ["diff", "HEAD", "--format", "html", "--output", page])
    if done.returncode != 0:
        fault(f"diff: exit {done.returncode}: {done.stderr[:300]}")
    done = subprocess.run(["java", "-jar", VNU, "--errors-only", page], capture_output=True,
                          text=True)
    if done.returncode != 0:
        fault(f"diff: the Nu HTML checker: {done.stderr[:1000]}")


def check_output(tool, root):
    os.makedirs(root)
    missing = os.path.join(root, "no-such-dir", "report.json")
    done = run(tool, root, ["check", "--json", "--output", missing])
    if done.returncode != 2 or missing.encode() not in done.stderr:
        fault(f"--output in a missing directory: status {done.returncode}, {done.stderr!r}")
    kept = os.path.join(root, "report.md")
    with open(kept, "w") as out:
        out.write("the last report\n")
    write(root, "broken/quillmark.toml", "[scan\n")
    done = run(tool, os.path.join(root, "broken"), ["check", "--format", "markdown",
                                                     "--output", kept])
    with open(kept) as source:
        if done.returncode != 3 or source.read() != "the last report\n":
            fault("a failed run replaced the last report")
    sarif = os.path.join(root, "failed.sarif")
    run(tool, os.path.join(root, "broken"), ["check", "--format", "sarif", "--output", sarif])
    with open(sarif) as source:
        invocation = json.load(source)["runs"][0]["invocations"][0]
    if invocation["executionSuccessful"] or not invocation["toolExecutionNotifications"]:
        fault("a manifest error is not in the SARIF invocation")
    check_sarif(sarif, "manifest error")
    leftovers = [name for name in os.listdir(root) if name.startswith(".")]
    if leftovers:
        fault(f"temporary files left behind: {leftovers}")


def main():
    # Its package sets the execute bit in an install script, which npm is told not to run.
    os.chmod(MULTITOOL, os.stat(MULTITOOL).st_mode | 0o100)
    tool = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    with tempfile.TemporaryDirectory(prefix="qm-reports-") as scratch:
        root = os.path.join(scratch, "project")
        build_findings_project(root)
        forms, report = check_agreement(tool, root, "every finding")
        sarif = os.path.join(scratch, "findings.sarif")
        with open(sarif, "wb") as out:
            out.write(forms["sarif"].stdout)
        check_sarif(sarif, "every finding")
        check_markdown(forms["markdown"].stdout.decode("utf-8"), "every finding")
        page = os.path.join(root, "report.html")
        with open(page, "wb") as out:
            out.write(forms["html"].stdout)
        groups = {"phase-1": ["REQ-A-001", "REQ-B-001"], "ops & <run>": ["REQ-C-001"]}
        check_page(tool, root, report, page,
                   os.path.join(shots or scratch, "quillmark-report.png"), groups,
                   [("ops & <run>", "missing"), ("phase-1", None), ("phase-1", "missing")],
                   titles=[HOSTILE_TITLE])
        os.remove(page)
        check_fingerprints(tool, root)

        states = os.path.join(scratch, "states")
        build_states_project(states)
        with_results = ["--results", "results.xml"]
        forms, report = check_agreement(tool, states, "every state", with_results)
        shown = {requirement["id"]: requirement["status"] for requirement in report["requirements"]}
        if shown != STATES:
            fault(f"every state: the states are {shown}, not {STATES}")
        states_sarif = os.path.join(scratch, "states.sarif")
        with open(states_sarif, "wb") as out:
            out.write(forms["sarif"].stdout)
        check_sarif(states_sarif, "every state")
        check_markdown(forms["markdown"].stdout.decode("utf-8"), "every state",
                       [LINKING_TITLE, LINKING_FILE])
        page = os.path.join(states, "report.html")
        with open(page, "wb") as out:
            out.write(forms["html"].stdout)
        check_page(tool, states, report, page,
                   os.path.join(shots or scratch, "quillmark-states.png"), GROUPS,
                   [("core", "failed"), ("edge", "unverified"), ("edge", None),
                    ("core", "covered")], with_results, [LINKING_TITLE])
        os.remove(page)

        many = os.path.join(scratch, "many")
        build_many_findings_project(many)
        done = run(tool, many, ["check", "--format", "sarif"])
        document = json.loads(done.stdout)
        results = document["runs"][0]["results"]
        notes = document["runs"][0]["invocations"][0].get("toolExecutionNotifications", [])
        if len(results) != 25_000 or not any("25000" in note["message"]["text"] for note in notes):
            fault(f"{len(results)} SARIF results, notifications {notes}")
        many_sarif = os.path.join(scratch, "many.sarif")
        with open(many_sarif, "wb") as out:
            out.write(done.stdout)
        check_sarif(many_sarif, "past the result limit")

        levels = os.path.join(scratch, "levels")
        build_levels_project(levels)
        check_levels(tool, levels, os.path.join(levels, "report.html"),
                     os.path.join(shots or scratch, "quillmark-levels.png"))

        check_output(tool, os.path.join(scratch, "output"))
        check_diff(tool, os.path.join(scratch, "diff"))
    if faults:
        print(f"{len(faults)} faults")
        return 1
    print("every form agrees and passes its consumer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
