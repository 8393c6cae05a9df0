#!/usr/bin/python3
"""quillmark export's files checked as their readers check them.

Builds small projects and exports each in every format, then checks:
- ReqIF against the OMG ReqIF 1.2 schema (xmlschema), for a project with every kind of
  attribute, hostile text (markup, "]]>", control characters, non-characters) and a
  hierarchy, and for one of 10,000 requirements; identifiers that are valid xsd:IDs, the
  same from another checkout of the project, and a time only from SOURCE_DATE_EPOCH;
- needs.json against sphinx-needs' needsfile.schema.json and against the needs_schema it
  embeds (jsonschema), each need's fields as the manifest gives them;
- LOBSTER's three traces against a JSON Schema of the format's description, their refs
  naming the requirements of the lobster-req trace, the tests' status from --results.

Usage: check_exports.py QUILLMARK INTERCHANGE_DIR. Exits 1 on any fault, printing each;
77 when INTERCHANGE_DIR or a validator is missing.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

try:
    import jsonschema
    import xmlschema
except ImportError as missing:
    print(f"skipped: {missing.name} is not installed (scripts/install-deps.sh installs it)")
    sys.exit(77)

REQIF = "{http://www.omg.org/spec/ReqIF/20110401/reqif.xsd}"
faults = []


def fault(text):
    faults.append(text)
    print(f"FAULT: {text}", flush=True)


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# Every kind of attribute (an enumeration, free text, the built-in status), a type's rules,
# a requirement of two parents, an obsolete one, and text no XML may carry as it is.
HOSTILE = 'Brakes <b>&amp;</b> "]]>" \' \\u0001\\u0008\\u001f \\ufffe\\uffff end'
MANIFEST = r'''[scan]
roots = ["src", "tests"]
[attributes]
asil = { description = "safety level", values = ["QM", "A", "B", "C", "D"] }
owner = { description = "who answers for it" }
[types]
SYS = { description = "system", refined_by = ["SW"] }
SW = { description = "software", refines = ["SYS"] }
[stages]
hil = { description = "on the test rig", judged_by_results = true }
review = { description = "reviewed", judged_by_results = false }
[[requirements]]
id = "SYS-001"
title = "%s"
type = "SYS"
text = """The car shall brake.
Within ]]> 2 s & <always>."""
rationale = "safety first"
asil = "D"
owner = "anne & <bob>"
status = "approved"
required_stages = ["doc"]
[[requirements]]
id = "SYS-002"
title = "Stop lamps"
type = "SYS"
required_stages = ["doc"]
[[requirements]]
id = "SW-001"
title = "Pedal reading"
type = "SW"
refines = ["SYS-001", "SYS-002"]
asil = "B"
required_stages = ["impl", "unit"]
[[requirements]]
id = "SW-002"
title = "Lamp driver"
type = "SW"
refines = ["SYS-002"]
status = "obsolete"
required_stages = ["impl"]
[[groups]]
name = "brakes"
requirements = ["SYS-001", "SW-001"]
''' % HOSTILE.replace('"', '\\"')

TESTS = """TEST_CASE("reads the pedal") {
  // [unit->SW-001] [hil->SW-001]
}
TEST_CASE("reads it twice") {
  // [unit->SW-001] [int->SW-001]
}
"""

RESULTS = """<?xml version="1.0"?>
<testsuites><testsuite name="t">
<testcase classname="t.global" name="reads the pedal"/>
<testcase classname="t.global" name="reads it twice"><failure message="no"/></testcase>
</testsuite></testsuites>
"""

FORMATS = ["reqif", "needs-json", "lobster-req", "lobster-imp", "lobster-act"]


def build_model_project(root):
    write(root, "quillmark.toml", MANIFEST)
    write(root, "src/pedal.c", "// [impl->SW-001]\nint pedal;\n  /* [impl->SW-001] [impl->SW-002] */\n")
    write(root, "src/docs.c", "// [doc->SYS-001]\n// [review->SW-001]\n")
    write(root, "tests/pedal_test.cpp", TESTS)
    write(root, "results.xml", RESULTS)


def export(tool, root, form, *extra, environment=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    env.update(environment or {})
    done = subprocess.run([tool, "export", "--format", form, *extra], cwd=root,
                          capture_output=True, env=env)
    if done.returncode != 0:
        fault(f"export --format {form} {' '.join(extra)} exited {done.returncode}: "
              f"{done.stderr.decode(errors='replace')}")
    return done.stdout


def reqif_values(obj, definitions, enum_values):
    values = {}
    for value in obj.find(f"{REQIF}VALUES"):
        kind = value.tag[len(REQIF) + len("ATTRIBUTE-VALUE-"):]
        ref = value.find(f"{REQIF}DEFINITION")[0].text
        name = definitions[ref]
        if kind == "ENUMERATION":
            values[name] = [enum_values[ref_.text] for ref_ in value.find(f"{REQIF}VALUES")]
        elif kind == "XHTML":
            values[name] = value.find(f"{REQIF}THE-VALUE")
        else:
            values[name] = value.get("THE-VALUE")
    return values


def check_reqif(schema, name, data, expected_ids):
    path = os.path.join(tempfile.gettempdir(), f"quillmark-export-{os.getpid()}.reqif")
    with open(path, "wb") as out:
        out.write(data)
    try:
        errors = list(schema.iter_errors(path))
    finally:
        os.remove(path)
    for error in errors[:5]:
        fault(f"{name}: not valid ReqIF 1.2: {error.reason} at {error.path}")
    root = ElementTree.fromstring(data)
    identifiers = [element.get("IDENTIFIER") for element in root.iter()
                   if element.get("IDENTIFIER") is not None]
    if len(identifiers) != len(set(identifiers)):
        fault(f"{name}: identifiers repeat")
    for identifier in identifiers:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.-]*", identifier):
            fault(f"{name}: identifier {identifier!r} is no xsd:ID")
            break
    definitions = {d.get("IDENTIFIER"): d.get("LONG-NAME")
                   for d in root.iter() if d.tag.startswith(f"{REQIF}ATTRIBUTE-DEFINITION-")}
    enum_values = {v.get("IDENTIFIER"): v.get("LONG-NAME") for v in root.iter(f"{REQIF}ENUM-VALUE")}
    objects = {}
    for obj in root.iter(f"{REQIF}SPEC-OBJECT"):
        values = reqif_values(obj, definitions, enum_values)
        objects[values["ReqIF.ForeignID"]] = (obj.get("IDENTIFIER"), values)
    if list(objects) != expected_ids:
        fault(f"{name}: objects {list(objects)[:5]}... differ from {expected_ids[:5]}...")
    return root, objects


def check_model_reqif(tool, schema, root):
    data = export(tool, root, "reqif", "--results", "results.xml")
    document, objects = check_reqif(schema, "model.reqif", data,
                                    ["SYS-001", "SYS-002", "SW-001", "SW-002"])
    identifier, sys1 = objects["SYS-001"]
    # XML 1.0 carries no C0 control but tab and line ends, and neither U+FFFE nor U+FFFF.
    wanted_title = 'Brakes <b>&amp;</b> "]]>" \' \ufffd\ufffd\ufffd \ufffd\ufffd end'
    if sys1.get("ReqIF.Name") != wanted_title:
        fault(f"model.reqif: SYS-001's ReqIF.Name is {sys1.get('ReqIF.Name')!r}, not {wanted_title!r}")
    # The statement's lines as XHTML: a div, a <br/> at each line end.
    div = sys1["ReqIF.Text"].find("{http://www.w3.org/1999/xhtml}div")
    text = "".join(div.itertext()) if div is not None else None
    breaks = len(div.findall("{http://www.w3.org/1999/xhtml}br")) if div is not None else 0
    if text != "The car shall brake.Within ]]> 2 s & <always>." or breaks != 1:
        fault(f"model.reqif: SYS-001's ReqIF.Text reads {text!r}")
    expected = {"asil": ["D"], "owner": "anne & <bob>", "status": ["approved"],
                "ReqIF.Category": "SYS", "ReqIF.Description": "safety first",
                "quillmark.state": ["covered"], "quillmark.deepState": ["failed"],
                "quillmark.evidence.doc": "1"}
    for key, value in expected.items():
        if sys1.get(key) != value:
            fault(f"model.reqif: SYS-001's {key} is {sys1.get(key)!r}, not {value!r}")
    sw1 = objects["SW-001"][1]
    for key, value in {"quillmark.state": ["failed"], "quillmark.evidence.impl": "2",
                       "quillmark.evidence.hil": "1", "quillmark.evidence.review": "1",
                       "quillmark.evidence.unit": "2", "quillmark.evidence.int": "1"}.items():
        if sw1.get(key) != value:
            fault(f"model.reqif: SW-001's {key} is {sw1.get(key)!r}, not {value!r}")
    if objects["SW-002"][1].get("quillmark.state") != ["obsolete"]:
        fault("model.reqif: the obsolete SW-002 is not exported as obsolete")
    # The relations: child to parent, of the type "refines".
    names = {o[0]: id_ for id_, o in objects.items()}
    relation_types = {t.get("IDENTIFIER"): t.get("LONG-NAME")
                      for t in document.iter(f"{REQIF}SPEC-RELATION-TYPE")}
    relations = sorted(
        (names[r.find(f"{REQIF}SOURCE")[0].text], names[r.find(f"{REQIF}TARGET")[0].text],
         relation_types[r.find(f"{REQIF}TYPE")[0].text])
        for r in document.iter(f"{REQIF}SPEC-RELATION"))
    wanted = [("SW-001", "SYS-001", "refines"), ("SW-001", "SYS-002", "refines"),
              ("SW-002", "SYS-002", "refines")]
    if relations != wanted:
        fault(f"model.reqif: relations {relations}, not {wanted}")
    # One specification, its tree the refines tree: SW-001 under its first parent only.
    specifications = list(document.iter(f"{REQIF}SPECIFICATION"))
    tree = []

    def walk(node, depth):
        for child in node.findall(f"{REQIF}CHILDREN/{REQIF}SPEC-HIERARCHY"):
            tree.append((depth, names[child.find(f"{REQIF}OBJECT")[0].text]))
            walk(child, depth + 1)

    walk(specifications[0], 0)
    wanted_tree = [(0, "SYS-001"), (1, "SW-001"), (0, "SYS-002"), (1, "SW-002")]
    if len(specifications) != 1 or tree != wanted_tree:
        fault(f"model.reqif: {len(specifications)} specifications, tree {tree}, not {wanted_tree}")
    # No time but the epoch without SOURCE_DATE_EPOCH; its time with it.
    if document.find(f".//{REQIF}CREATION-TIME").text != "1970-01-01T00:00:00Z":
        fault("model.reqif: a CREATION-TIME without SOURCE_DATE_EPOCH")
    dated = ElementTree.fromstring(export(tool, root, "reqif",
                                          environment={"SOURCE_DATE_EPOCH": "1700000000"}))
    if dated.find(f".//{REQIF}CREATION-TIME").text != "2023-11-14T22:13:20Z":
        fault("model.reqif: CREATION-TIME is not SOURCE_DATE_EPOCH's")
    malformed = subprocess.run([tool, "export", "--format", "reqif"], cwd=root, capture_output=True,
                               env={**os.environ, "SOURCE_DATE_EPOCH": "soon"})
    if malformed.returncode != 2 or malformed.stdout:
        fault(f"model.reqif: a malformed SOURCE_DATE_EPOCH exits {malformed.returncode}, not 2")
    # The same project elsewhere, under the same name, gives the same bytes.
    with tempfile.TemporaryDirectory() as elsewhere:
        copy = os.path.join(elsewhere, os.path.basename(root))
        shutil.copytree(root, copy, ignore=shutil.ignore_patterns(".quillmark"))
        if export(tool, copy, "reqif", "--results", "results.xml") != data:
            fault("model.reqif: another checkout of the project exports other bytes")


def check_large_reqif(tool, schema, scratch):
    root = os.path.join(scratch, "large")
    lines = ["[[requirements]]\nid = \"R-0\"\ntitle = \"root\"\nrequired_stages = [\"impl\"]\n"]
    for i in range(1, 10_000):
        lines.append(f"[[requirements]]\nid = \"R-{i}\"\ntitle = \"Requirement {i} & <{i}>\"\n"
                     f"text = \"line one\\nline two\"\nrefines = [\"R-{(i - 1) // 10}\"]\n"
                     f"required_stages = [\"impl\"]\n")
    write(root, "quillmark.toml", "".join(lines))
    write(root, "src/a.c", "// [impl->R-1]\n")
    data = export(tool, root, "reqif")
    document, _ = check_reqif(schema, "large.reqif", data, [f"R-{i}" for i in range(10_000)])
    if len(list(document.iter(f"{REQIF}SPEC-RELATION"))) != 9_999:
        fault("large.reqif: not 9,999 relations")
    if len(list(document.iter(f"{REQIF}SPEC-HIERARCHY"))) != 10_000:
        fault("large.reqif: not 10,000 hierarchy nodes")


def check_needs(tool, interchange, root):
    with open(os.path.join(interchange, "needs", "needsfile.schema.json")) as schema_file:
        file_schema = json.load(schema_file)
    needs_file = json.loads(export(tool, root, "needs-json", "--results", "results.xml"))
    for error in jsonschema.Draft7Validator(file_schema).iter_errors(needs_file):
        fault(f"needs.json: not valid against needsfile.schema.json: {error.message}")
    version = needs_file["versions"][needs_file["current_version"]]
    need_schema = jsonschema.Draft7Validator(version["needs_schema"])
    jsonschema.Draft7Validator.check_schema(version["needs_schema"])
    for id_, need in version["needs"].items():
        for error in need_schema.iter_errors(need):
            fault(f"needs.json: need {id_} not valid against its needs_schema: {error.message}")
    if version["needs_amount"] != len(version["needs"]):
        fault("needs.json: needs_amount is not the number of needs")
    sys1 = version["needs"]["SYS-001"]
    expected = {"title": HOSTILE.encode().decode("unicode_escape"),
                "content": "The car shall brake.\nWithin ]]> 2 s & <always>.",
                "type": "SYS", "status": "approved", "links": [], "tags": ["brakes"],
                "asil": "D", "owner": "anne & <bob>", "rationale": "safety first",
                "quillmark_state": "covered", "quillmark_deep_state": "failed",
                "quillmark_doc_evidence": 1, "quillmark_review_evidence": 0}
    for key, value in expected.items():
        if sys1.get(key) != value:
            fault(f"needs.json: SYS-001's {key} is {sys1.get(key)!r}, not {value!r}")
    sw1 = version["needs"]["SW-001"]
    if sw1["links"] != ["SYS-001", "SYS-002"] or sw1["status"] is not None:
        fault(f"needs.json: SW-001's links {sw1['links']} or status {sw1['status']!r} are wrong")
    if "created" in needs_file:
        fault("needs.json: a time without SOURCE_DATE_EPOCH")


def lobster_schema(kind, version, extra):
    location = {"oneOf": [
        {"type": "object", "required": ["kind", "file", "line", "column"],
         "additionalProperties": False,
         "properties": {"kind": {"const": "file"}, "file": {"type": "string"},
                        "line": {"type": ["integer", "null"], "minimum": 1},
                        "column": {"type": ["integer", "null"], "minimum": 1}}},
        {"type": "object", "required": ["kind"], "additionalProperties": False,
         "properties": {"kind": {"const": "void"}}}]}
    texts = {"type": "array", "items": {"type": "string"}}
    tag = {"type": "string", "pattern": r"^[a-z]+ [^ @][^@]*(@[^@]+)?$"}
    item = {"type": "object", "additionalProperties": False,
            "properties": {"tag": tag, "location": location, "name": {"type": "string"},
                           "refs": {"type": "array", "items": tag}, "just_up": texts,
                           "just_down": texts, "just_global": texts, **extra}}
    item["required"] = list(item["properties"])
    return {"type": "object", "additionalProperties": False,
            "required": ["data", "generator", "schema", "version"],
            "properties": {"data": {"type": "array", "items": item},
                           "generator": {"type": "string"}, "schema": {"const": kind},
                           "version": {"const": version}}}


NULLABLE = {"type": ["string", "null"]}
LOBSTER = {
    "lobster-req": lobster_schema("lobster-req-trace", 4, {
        "framework": {"type": "string"}, "kind": {"type": "string"}, "text": NULLABLE,
        "status": NULLABLE}),
    "lobster-imp": lobster_schema("lobster-imp-trace", 3, {
        "language": {"type": "string"}, "kind": {"type": "string"}}),
    "lobster-act": lobster_schema("lobster-act-trace", 3, {
        "framework": {"type": "string"}, "kind": {"type": "string"},
        "status": {"enum": ["ok", "fail", "not run", None]}}),
}


def check_lobster(tool, root):
    traces = {}
    for form, schema in LOBSTER.items():
        traces[form] = json.loads(export(tool, root, form, "--results", "results.xml"))
        for error in jsonschema.Draft7Validator(schema).iter_errors(traces[form]):
            fault(f"{form}: not of LOBSTER's form: {error.message} at {list(error.path)}")
    # Every tag and reference to a requirement carries its fingerprint as the version:
    # "req SW-001@<32 hex digits>".
    versioned = re.compile(r"^(req [^@]+)@[0-9a-f]{32}$")
    for form in LOBSTER:
        for item in traces[form]["data"]:
            for tag in ([item["tag"]] if form == "lobster-req" else []) + item["refs"]:
                if not versioned.match(tag):
                    fault(f"{form}: {tag!r} names no requirement with its fingerprint")

    def bare(tag):
        return tag.split("@", 1)[0]

    requirements = {bare(item["tag"]): item for item in traces["lobster-req"]["data"]}
    tags = {item["tag"] for item in traces["lobster-req"]["data"]}
    if list(requirements) != ["req SYS-001", "req SYS-002", "req SW-001", "req SW-002"]:
        fault(f"lobster-req: tags {list(requirements)}")
    if [bare(ref) for ref in requirements["req SW-001"]["refs"]] != ["req SYS-001", "req SYS-002"]:
        fault(f"lobster-req: SW-001 refs {requirements['req SW-001']['refs']}")
    if requirements["req SYS-001"]["location"] != {"kind": "file", "file": "quillmark.toml",
                                                   "line": 13, "column": 6}:
        fault(f"lobster-req: SYS-001 at {requirements['req SYS-001']['location']}")
    for form in ("lobster-imp", "lobster-act"):
        for item in traces[form]["data"]:
            for ref in item["refs"]:
                if ref not in tags:
                    fault(f"{form}: {item['tag']} refers to {ref}, no requirement of lobster-req")
    implementation = {item["tag"]: ([bare(ref) for ref in item["refs"]], item["location"]["column"])
                      for item in traces["lobster-imp"]["data"]}
    wanted = {"impl src/pedal.c:1": (["req SW-001"], 4),
              "impl src/pedal.c:3": (["req SW-001", "req SW-002"], 6)}
    if implementation != wanted:
        fault(f"lobster-imp: items {implementation}, not {wanted}")
    activities = {item["tag"]: (item["name"], item["status"])
                  for item in traces["lobster-act"]["data"]}
    # A stage of [stages] that results judge is an activity too; one they do not judge is not.
    wanted = {"unit tests/pedal_test.cpp:2": ("t.global.reads the pedal", "ok"),
              "hil tests/pedal_test.cpp:2": ("t.global.reads the pedal", "ok"),
              "unit tests/pedal_test.cpp:5": ("t.global.reads it twice", "fail"),
              "int tests/pedal_test.cpp:5": ("t.global.reads it twice", "fail")}
    if activities != wanted:
        fault(f"lobster-act: items {activities}, not {wanted}")
    # Without results nothing says how a test went.
    unjudged = json.loads(export(tool, root, "lobster-act"))
    if any(item["status"] is not None for item in unjudged["data"]):
        fault("lobster-act: a status without test results")


def main():
    tool, interchange = os.path.abspath(sys.argv[1]), sys.argv[2]
    xsd = os.path.join(interchange, "reqif", "schema", "reqif.xsd")
    if not os.path.isfile(xsd):
        print(f"skipped: the ReqIF schema is not at {xsd}")
        return 77
    schema = xmlschema.XMLSchema(xsd)
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "brakes")
        build_model_project(root)
        check_model_reqif(tool, schema, root)
        check_needs(tool, interchange, root)
        check_lobster(tool, root)
        check_large_reqif(tool, schema, scratch)
    if faults:
        print(f"{len(faults)} faults")
        return 1
    print("every export is valid for its readers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
