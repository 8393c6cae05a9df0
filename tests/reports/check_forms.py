#!/usr/bin/python3
"""quillmark's reports read by their real consumers.

Builds small projects, writes every report form of each, and checks:
- that text, JSON, SARIF, HTML and Markdown agree on the counts and the ids;
- SARIF with the SARIF multitool's GitHub rules and against the SARIF 2.1.0 schema it ships;
- Markdown with a CommonMark parser that reads GitHub's tables (cmark-gfm);
- HTML with the Nu HTML checker, and in headless Chromium: its numbers, its filters against
  the command line's scope, no network request, titles that stay text;
- --output: written whole or not at all.

Usage: check_forms.py QUILLMARK [SCREENSHOT_DIR]. Exits 1 on any fault, printing each.
"""

import html.parser
import json
import os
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
        self.links = []
        self._total = None
        self._href = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "dd" and attrs.get("id", "").startswith("total-"):
            self._total = attrs["id"]
        if tag == "tr" and "data-id" in attrs:
            self.row_ids.append(attrs["data-id"])
        if tag == "a":
            self._href = attrs.get("href")

    def handle_data(self, data):
        if self._href is not None:
            self.links.append((self._href, data))
            self._href = None
        if self._total:
            self.totals[self._total] = int(data)
            self._total = None


def check_agreement(tool, root, name):
    forms = {form: run(tool, root, ["check", "--format", form]) for form in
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
    heading = (f"{summary['coveredCount']} of {summary['requirementCount']} requirements "
               f"covered, {summary['findingCount']} findings")
    if heading not in markdown:
        fault(f"{name}: the Markdown heading does not say {heading!r}")
    text = forms["text"].stdout.decode("utf-8", "replace")
    tail = (f"{summary['requirementCount']} requirements, {summary['coveredCount']} covered, "
            f"{summary['findingCount']} findings")
    if tail not in text:
        fault(f"{name}: the text summary does not say {tail!r}")
    return forms, report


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


def check_markdown(text, name):
    done = subprocess.run(["cmark-gfm", "--extension", "table"], input=text.encode("utf-8"),
                          capture_output=True)
    rendered = done.stdout.decode("utf-8")
    if done.returncode != 0 or "<table>" not in rendered:
        fault(f"{name}: the Markdown tables do not parse: {rendered[:300]}")
    if "<script" in rendered:
        fault(f"{name}: a title became markup in the Markdown")


def check_page(tool, root, report, page_path, screenshot):
    done = subprocess.run(["java", "-jar", VNU, "--errors-only", page_path], capture_output=True,
                          text=True)
    if done.returncode != 0:
        fault(f"the Nu HTML checker: {done.stderr[:1000]}")
    def scope(arguments):
        listed = json.loads(run(tool, root, ["list", "--json", *arguments]).stdout)
        return [requirement["id"] for requirement in listed["requirements"]]
    groups = [group for group in ("phase-1", "ops & <run>")]
    scopes = []
    for group in groups:
        scopes.append({"group": group, "expected": scope(["--group", group])})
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
                "titles_as_text": [HOSTILE_TITLE]}
    expected_path = page_path + ".expected.json"
    with open(expected_path, "w", encoding="utf-8") as out:
        json.dump(expected, out)
    done = subprocess.run(["node", os.path.join(HERE, "check_page.mjs"), page_path, expected_path,
                           screenshot], capture_output=True, text=True)
    print(done.stdout, end="")
    if done.returncode != 0:
        fault(f"the page in Chromium: {done.stdout}{done.stderr[-1000:]}")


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
        check_page(tool, root, report, page,
                   os.path.join(shots or scratch, "quillmark-report.png"))
        os.remove(page)
        check_fingerprints(tool, root)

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

        check_output(tool, os.path.join(scratch, "output"))
    if faults:
        print(f"{len(faults)} faults")
        return 1
    print("every form agrees and passes its consumer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
