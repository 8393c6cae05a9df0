#!/usr/bin/env python3
"""The protocol's details of `quillmark lsp`, from a scripted client: the life cycle,
UTF-16 and UTF-8 columns, edits late or overlapping, cancellation, a file deleted while open,
broken framing, files outside the project, a manifest broken while it is edited, and each
capability's answer.

Usage: scripted_client.py QUILLMARK [unittest options]"""

import json
import os
import shutil
import sys
import tempfile
import time
import unittest

import lsp_client
from lsp_client import file_uri

QUILLMARK = None

MANIFEST = """\
[scan]
roots = ["src"]

[[requirements]]
id = "REQ-A-001"
title = "Users can log in"
type = "feature"
required_stages = ["impl"]

[[requirements]]
id = "REQ-B-001"
title = "Users can log out"
required_stages = ["impl", "unit"]

[types.feature]
description = "what users see"

[[groups]]
name = "core"
requirements = ["REQ-A-001"]
"""

# "é" is one UTF-16 unit and two bytes; the emoji two units and four bytes.
EMOJI_LINE = "// é 😀 [impl->REQ-A-01] [impl->REQ-B-001]\n"


def utf16_len(text):
    return len(text.encode("utf-16-le")) // 2


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qm-lsp-")
        self.write("quillmark.toml", MANIFEST)
        self.write("src/login.c", "// [impl->REQ-A-001]\nint login(void);\n")
        self.client = lsp_client.Client([QUILLMARK, "lsp"], cwd=self.root)

    def tearDown(self):
        self.client.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

    def uri(self, path):
        return file_uri(os.path.join(self.root, path))

    def start(self, capabilities=None):
        reply = self.client.initialize(self.root, capabilities)
        self.client.wait_indexed()
        return reply

    def open(self, path, text, version=1):
        self.client.notify(
            "textDocument/didOpen",
            {"textDocument": {"uri": self.uri(path), "languageId": "c", "version": version, "text": text}},
        )
        return self.client.diagnostics(self.uri(path))

    def change(self, path, version, changes):
        self.client.notify(
            "textDocument/didChange",
            {"textDocument": {"uri": self.uri(path), "version": version}, "contentChanges": changes},
        )

    def at(self, path, line, character):
        return {"textDocument": {"uri": self.uri(path)}, "position": {"line": line, "character": character}}

    def result(self, method, params):
        reply = self.client.request(method, params)
        self.assertNotIn("error", reply, reply)
        return reply["result"]

    def logged(self, words):
        return self.client.wait_for(
            lambda m: m.get("method") == "window/logMessage" and words in m["params"]["message"]
        )


class LifeCycle(ServerTest):
    def test_initialize_offers_the_capabilities_and_shutdown_exits_zero(self):
        reply = self.start()
        capabilities = reply["result"]["capabilities"]
        self.assertEqual("utf-16", capabilities["positionEncoding"])
        self.assertEqual(2, capabilities["textDocumentSync"]["change"])
        for provider in ["definitionProvider", "referencesProvider", "hoverProvider",
                         "workspaceSymbolProvider", "codeActionProvider", "completionProvider"]:
            self.assertIn(provider, capabilities)
        self.assertEqual("quillmark", reply["result"]["serverInfo"]["name"])
        reply, status = self.client.shutdown()
        self.assertIsNone(reply["result"])
        self.assertEqual(0, status)

    def test_utf8_is_taken_when_the_client_offers_it(self):
        reply = self.start({"general": {"positionEncodings": ["utf-8", "utf-16"]}})
        self.assertEqual("utf-8", reply["result"]["capabilities"]["positionEncoding"])

    def test_requests_before_initialize_and_after_shutdown_are_refused(self):
        early = self.client.request("workspace/symbol", {"query": ""})
        self.assertEqual(-32002, early["error"]["code"])
        self.start()
        self.client.request("shutdown", None)
        late = self.client.request("workspace/symbol", {"query": ""})
        self.assertEqual(-32600, late["error"]["code"])
        unknown_after = self.client.request("textDocument/unknown", {})
        self.assertIn("error", unknown_after)

    def test_an_unknown_method_is_answered_as_such(self):
        self.start()
        self.assertEqual(-32601, self.client.request("textDocument/foldingRange", {})["error"]["code"])

    def test_exit_without_shutdown_ends_with_one(self):
        self.start()
        self.client.notify("exit", None)
        self.assertEqual(1, self.client.process.wait(5))

    def test_a_client_that_goes_away_ends_the_server_within_a_second(self):
        self.start()
        self.client.process.stdin.close()
        began = time.monotonic()
        self.client.process.wait(5)
        self.assertLess(time.monotonic() - began, 1.0)


class Columns(ServerTest):
    def check_columns(self, encoding, measure):
        self.start({"general": {"positionEncodings": [encoding]}})
        diagnostics = self.open("src/login.c", EMOJI_LINE)
        unknown = [d for d in diagnostics if d["code"] == "unknown_requirement"]
        self.assertEqual(1, len(unknown), diagnostics)
        start = measure("// é 😀 ")
        self.assertEqual({"line": 0, "character": start}, unknown[0]["range"]["start"])
        self.assertEqual({"line": 0, "character": start + len("[impl->REQ-A-01]")}, unknown[0]["range"]["end"])
        self.assertIn('(did you mean "REQ-A-001"?)', unknown[0]["message"])
        # The second tag, past the emoji: hover and definition find it by the same count.
        second = measure("// é 😀 [impl->REQ-A-01] [impl->")
        hover = self.result("textDocument/hover", self.at("src/login.c", 0, second))
        self.assertIn("**REQ-B-001** Users can log out", hover["contents"]["value"])
        self.assertEqual(second - len("[impl->"), hover["range"]["start"]["character"])

    def test_utf16_columns_count_an_emoji_twice(self):
        self.check_columns("utf-16", utf16_len)

    def test_utf8_columns_count_bytes(self):
        self.check_columns("utf-8", lambda text: len(text.encode()))

    def test_edits_land_at_utf16_columns_past_non_ascii_text(self):
        self.start()
        self.open("src/login.c", "// é 😀 [impl->REQ-A-001]\n")
        # Replace "001" (after the emoji) by "01": the tag names no requirement any more.
        begin = utf16_len("// é 😀 [impl->REQ-A-")
        self.change("src/login.c", 2, [{"range": {"start": {"line": 0, "character": begin},
                                                  "end": {"line": 0, "character": begin + 3}},
                                        "text": "01"}])
        diagnostics = self.client.diagnostics(self.uri("src/login.c"), version=2)
        self.assertEqual(["tag [impl->REQ-A-01] names an undeclared requirement (did you mean \"REQ-A-001\"?)"],
                         [d["message"] for d in diagnostics])


class Edits(ServerTest):
    def test_overlapping_changes_apply_in_order(self):
        self.start()
        self.open("src/login.c", "// [impl->X]\n")
        # The second change overlaps the first: it takes back its last character and the "]".
        self.change("src/login.c", 2, [
            {"range": {"start": {"line": 0, "character": 10}, "end": {"line": 0, "character": 11}},
             "text": "REQ-B-00"},
            {"range": {"start": {"line": 0, "character": 17}, "end": {"line": 0, "character": 19}},
             "text": "01]"},
        ])
        self.assertEqual([], self.client.diagnostics(self.uri("src/login.c"), version=2))
        hover = self.result("textDocument/hover", self.at("src/login.c", 0, 5))
        self.assertIn("REQ-B-001", hover["contents"]["value"])

    def test_a_change_that_arrives_late_is_ignored_and_logged(self):
        self.start()
        self.open("src/login.c", "// [impl->REQ-A-001]\n", version=5)
        self.change("src/login.c", 4, [{"text": "// [impl->NOPE]\n"}])
        self.assertIn("version 4 arrived after version 5", self.logged("ignored")["params"]["message"])
        hover = self.result("textDocument/hover", self.at("src/login.c", 0, 5))
        self.assertIn("REQ-A-001", hover["contents"]["value"])

    def test_typing_a_tag_gives_its_diagnostic_and_the_fix(self):
        self.start()
        self.open("src/login.c", "int login(void);\n")
        version = 1
        # Type it character by character, each an insertion at the end of line 1.
        text = "// [impl->REQ-A-01]"
        for column, character in enumerate(text):
            version += 1
            self.change("src/login.c", version, [{"range": {"start": {"line": 1, "character": column},
                                                            "end": {"line": 1, "character": column}},
                                                  "text": character}])
        diagnostics = self.client.diagnostics(self.uri("src/login.c"), version=version)
        self.assertEqual(1, len(diagnostics), diagnostics)
        self.assertEqual("unknown_requirement", diagnostics[0]["code"])
        actions = self.result("textDocument/codeAction", {
            "textDocument": {"uri": self.uri("src/login.c")},
            "range": diagnostics[0]["range"], "context": {"diagnostics": diagnostics}})
        self.assertEqual(1, len(actions))
        self.assertEqual("Change REQ-A-01 to REQ-A-001", actions[0]["title"])
        edit = actions[0]["edit"]["changes"][self.uri("src/login.c")][0]
        self.assertEqual({"start": {"line": 1, "character": 10}, "end": {"line": 1, "character": 18}},
                         edit["range"])
        self.assertEqual("REQ-A-001", edit["newText"])


class Cancellation(ServerTest):
    def test_a_request_cancelled_before_its_answer_gets_the_cancelled_error(self):
        self.start()
        request = self.client.request_message("workspace/symbol", {"query": ""})
        cancel = {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": request["id"]}}
        # Both in one write, so that the cancellation arrives before the answer is made.
        data = b""
        for message in (request, cancel):
            body = json.dumps(message).encode()
            data += b"Content-Length: %d\r\n\r\n" % len(body) + body
        self.client.send_bytes(data)
        reply = self.client.response(request["id"])
        self.assertEqual(-32800, reply["error"]["code"])
        # A cancellation of what was answered already changes nothing.
        self.client.notify("$/cancelRequest", {"id": 999})
        self.assertEqual(2, len(self.result("workspace/symbol", {"query": "req"})))


class Files(ServerTest):
    def test_a_file_deleted_while_open_keeps_its_text_until_closed(self):
        self.start()
        self.assertEqual([], self.open("src/login.c", "// [impl->REQ-A-001]\n"))
        os.remove(os.path.join(self.root, "src/login.c"))
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("src/login.c"), "type": 3}]})
        references = self.result("textDocument/references", self.at("src/login.c", 0, 5) | {"context": {"includeDeclaration": False}})
        self.assertEqual([self.uri("src/login.c")], [r["uri"] for r in references])
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": self.uri("src/login.c")}})
        self.assertEqual([], self.client.diagnostics(self.uri("src/login.c")))
        # Its only evidence is gone with it.
        self.client.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == self.uri("quillmark.toml")
            and any(d["data"] == {"id": "REQ-A-001", "stage": "impl"} for d in m["params"]["diagnostics"]))

    def test_a_file_created_on_disk_counts_once_watched(self):
        self.start()
        missing = self.client.diagnostics(self.uri("quillmark.toml"))
        self.assertEqual(["REQ-B-001 impl", "REQ-B-001 unit"],
                         sorted(d["data"]["id"] + " " + d["data"]["stage"] for d in missing))
        self.assertEqual(10, missing[0]["range"]["start"]["line"])
        self.write("src/logout_test.c", "// [unit->REQ-B-001]\n")
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("src/logout_test.c"), "type": 1}]})
        missing = self.client.diagnostics(self.uri("quillmark.toml"))
        self.assertEqual(["impl"], [d["data"]["stage"] for d in missing])

    def test_a_script_without_an_extension_is_read_by_its_first_line_open_or_not(self):
        self.write("src/deploy", "#!/bin/sh\n# [unit->REQ-B-001]\n")
        self.start()
        missing = self.client.diagnostics(self.uri("quillmark.toml"))
        self.assertEqual(["impl"], [d["data"]["stage"] for d in missing])
        self.open("src/deploy", "#!/bin/sh\n# [unit->REQ-B-001]\n# [impl->REQ-B-001]\n")
        self.client.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == self.uri("quillmark.toml")
            and not any(d["data"]["id"] == "REQ-B-001" for d in m["params"]["diagnostics"]))
        # Without its "#!" line the file is no script, and its tags no evidence.
        self.change("src/deploy", 2, [{"text": "# [unit->REQ-B-001]\n"}])
        self.client.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == self.uri("quillmark.toml")
            and len([d for d in m["params"]["diagnostics"] if d["data"]["id"] == "REQ-B-001"]) == 2)

    def test_a_file_outside_the_project_gets_an_error_or_a_notice(self):
        self.start()
        outside = tempfile.mkdtemp(prefix="qm-lsp-outside-")
        try:
            uri = file_uri(os.path.join(outside, "x.c"))
            self.client.notify("textDocument/didOpen", {"textDocument": {
                "uri": uri, "languageId": "c", "version": 1, "text": "// [impl->REQ-A-001]\n"}})
            self.assertIn("is outside the project", self.logged("textDocument/didOpen")["params"]["message"])
            reply = self.client.request("textDocument/hover", {"textDocument": {"uri": uri},
                                                               "position": {"line": 0, "character": 5}})
            self.assertEqual(-32602, reply["error"]["code"])
            self.assertIn("is outside the project", reply["error"]["message"])
        finally:
            shutil.rmtree(outside)
        self.assertEqual(2, len(self.result("workspace/symbol", {"query": ""})))


def escaped_every_byte(path):
    """A URI of `path` with every byte of its last name escaped, in lowercase hex, as no
    client writes it but every reader must take it."""
    head, name = os.path.split(os.path.abspath(path))
    return file_uri(head) + "/" + "".join("%%%02x" % b for b in name.encode())


def without_scheme(uri):
    return uri[len("file://"):]


# Each row: what it shows, and the workspace's and the document's URIs for a project, a
# link to it and the document's place in it.
URI_FORMS = [
    ("a final slash, as eglot sends", lambda root, link, doc: (file_uri(root) + "/", file_uri(doc))),
    ("localhost for the host", lambda root, link, doc: (
        "file://localhost" + without_scheme(file_uri(root)),
        "file://localhost" + without_scheme(file_uri(doc)))),
    ("every byte escaped", lambda root, link, doc: (file_uri(root), escaped_every_byte(doc))),
    ("dot segments", lambda root, link, doc: (file_uri(root) + "/src/..", file_uri(root) + "/src/./login.c")),
    ("the workspace through a link", lambda root, link, doc: (file_uri(link), file_uri(doc))),
    ("the document through a link", lambda root, link, doc: (
        file_uri(root), file_uri(os.path.join(link, "src/login.c")))),
]


class Uris(ServerTest):
    """The workspace and its documents as editors name them: a file under another spelling
    of its URI is still a file of the project, and hears back under the spelling it used."""

    def setUp(self):
        super().setUp()
        # A name that needs escapes, and a link to the project beside it.
        self.project = os.path.join(self.root, "my proj é")
        os.makedirs(os.path.join(self.project, "src"))
        shutil.copy(os.path.join(self.root, "quillmark.toml"), self.project)
        shutil.copy(os.path.join(self.root, "src/login.c"), os.path.join(self.project, "src"))
        self.link = os.path.join(self.root, "link")
        os.symlink(self.project, self.link)

    def check_served(self, root_uri, document_uri):
        reply = self.client.request("initialize", {"processId": os.getpid(), "rootUri": root_uri,
                                                   "capabilities": {}})
        self.assertNotIn("error", reply, reply)
        self.client.notify("initialized", {})
        self.client.wait_indexed()
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": document_uri, "languageId": "c", "version": 1,
            "text": "// [impl->REQ-A-001] [impl->REQ-A-01]\n"}})
        diagnostics = self.client.diagnostics(document_uri)
        self.assertEqual(["unknown_requirement"], [d["code"] for d in diagnostics])
        reply = self.client.request("textDocument/hover", {"textDocument": {"uri": document_uri},
                                                           "position": {"line": 0, "character": 12}})
        self.assertNotIn("error", reply, reply)
        self.assertIn("**REQ-A-001** Users can log in", reply["result"]["contents"]["value"])
        # A change under the editor's spelling lands on the document opened under it.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": document_uri, "version": 2},
            "contentChanges": [{"text": "// [impl->REQ-A-001]\n"}]})
        self.assertEqual([], self.client.diagnostics(document_uri, version=2))
        self.assertEqual(0, self.client.shutdown()[1])

    def test_each_spelling_of_the_workspace_and_its_files_is_served(self):
        document = os.path.join(self.project, "src/login.c")
        for name, spell in URI_FORMS:
            with self.subTest(name):
                self.client.kill()
                self.client = lsp_client.Client([QUILLMARK, "lsp"], cwd=self.root)
                self.check_served(*spell(self.project, self.link, document))


class Unopened(ServerTest):
    """Files nobody opened: their findings reach the problem list after the first scan, and
    leave it when they go."""

    def test_a_malformed_tag_in_a_file_nobody_opened_is_published_and_cleared(self):
        self.write("src/broken.c", "// [impl -> REQ-A-001]\n")
        self.write("src/unknown.c", "// [impl->REQ-A-01]\n")
        self.start()
        broken = self.client.diagnostics(self.uri("src/broken.c"))
        self.assertEqual(["malformed_tag"], [d["code"] for d in broken])
        self.assertEqual({"start": {"line": 0, "character": 3}, "end": {"line": 0, "character": 22}},
                         broken[0]["range"])
        unknown = self.client.diagnostics(self.uri("src/unknown.c"))
        self.assertEqual(["unknown_requirement"], [d["code"] for d in unknown])
        # A file without findings is not sent at all.
        self.assertFalse(any(m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"]["uri"] == self.uri("src/login.c")
                             for m in self.client.received))
        self.write("src/broken.c", "// [impl->REQ-A-001]\n")
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("src/broken.c"), "type": 2}]})
        self.assertEqual([], self.client.diagnostics(self.uri("src/broken.c")))
        # Declaring the id clears the other file's, through the manifest.
        self.write("quillmark.toml", MANIFEST + '\n[[requirements]]\nid = "REQ-A-01"\nrequired_stages = []\n')
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("quillmark.toml"), "type": 2}]})
        self.assertEqual([], self.client.diagnostics(self.uri("src/unknown.c")))

    def test_closing_a_file_gives_back_the_findings_of_the_disk(self):
        self.write("src/broken.c", "// [impl -> REQ-A-001]\n")
        self.start()
        self.assertEqual(1, len(self.client.diagnostics(self.uri("src/broken.c"))))
        self.assertEqual([], self.open("src/broken.c", "// [impl->REQ-A-001]\n"))
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": self.uri("src/broken.c")}})
        self.assertEqual(["malformed_tag"], [d["code"] for d in self.client.diagnostics(self.uri("src/broken.c"))])


class HostileFiles(ServerTest):
    """A checkout's links and excluded files, which the editor names as changed or saved: the
    server reads them by a check's rules, or not at all."""

    MARKER = "REQ-OUTSIDE-3b7e91"

    def assert_never_answered(self):
        # A request answered after the notifications means they were all handled.
        self.result("workspace/symbol", {"query": ""})
        everything = json.dumps(self.client.received)
        self.assertNotIn(self.MARKER, everything)

    def test_a_link_out_of_the_project_is_never_read(self):
        outside = tempfile.mkdtemp(prefix="qm-lsp-outside-")
        try:
            with open(os.path.join(outside, "secret.c"), "w", encoding="utf-8") as out:
                out.write("// [impl->REQ-B-001] [impl->%s]\n" % self.MARKER)
            os.symlink(os.path.join(outside, "secret.c"), os.path.join(self.root, "src/secret.c"))
            os.symlink(outside, os.path.join(self.root, "src/vendor"))
            self.start()
            for path in ["src/secret.c", "src/vendor/secret.c"]:
                self.client.notify("textDocument/didSave", {"textDocument": {"uri": self.uri(path)}})
                self.assertEqual([], self.client.diagnostics(self.uri(path)))
                self.client.notify("workspace/didChangeWatchedFiles",
                                   {"changes": [{"uri": self.uri(path), "type": 2}]})
            # REQ-B-001's impl evidence would come from the outside file alone.
            references = self.result("textDocument/references", self.at("quillmark.toml", 10, 8) |
                                     {"context": {"includeDeclaration": False}})
            self.assertEqual([], references)
            self.assert_never_answered()
        finally:
            shutil.rmtree(outside)

    def test_a_manifest_that_links_out_is_its_error_unread(self):
        outside = tempfile.mkdtemp(prefix="qm-lsp-outside-")
        try:
            with open(os.path.join(outside, "quillmark.toml"), "w", encoding="utf-8") as out:
                out.write(MANIFEST.replace("REQ-B-001", self.MARKER))
            os.remove(os.path.join(self.root, "quillmark.toml"))
            os.symlink(os.path.join(outside, "quillmark.toml"), os.path.join(self.root, "quillmark.toml"))
            # Without a manifest there is nothing to index; a change to it has its error shown.
            self.client.initialize(self.root)
            self.client.notify("workspace/didChangeWatchedFiles",
                               {"changes": [{"uri": self.uri("quillmark.toml"), "type": 2}]})
            diagnostics = self.client.diagnostics(self.uri("quillmark.toml"))
            self.assertEqual(1, len(diagnostics))
            self.assertIn("cannot read: the link leads out of the project, to ", diagnostics[0]["message"])
            self.assert_never_answered()
        finally:
            shutil.rmtree(outside)

    def test_an_excluded_file_is_never_indexed(self):
        self.write("quillmark.toml", MANIFEST.replace('roots = ["src"]', 'roots = ["src"]\nexclude = ["src/gen/**"]'))
        self.write("src/gen/made.c", "// [impl->REQ-B-001] [impl->%s]\n" % self.MARKER)
        self.start()
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("src/gen/made.c"), "type": 2}]})
        self.client.notify("textDocument/didSave", {"textDocument": {"uri": self.uri("src/gen/made.c")}})
        self.assertEqual([], self.client.diagnostics(self.uri("src/gen/made.c")))
        references = self.result("textDocument/references", self.at("quillmark.toml", 11, 8) |
                                 {"context": {"includeDeclaration": False}})
        self.assertEqual([], references)
        self.assert_never_answered()


class BadInput(ServerTest):
    def parse_error(self):
        return self.client.wait_for(lambda m: "error" in m and m.get("id") is None)["error"]

    def test_broken_messages_are_answered_or_logged_and_the_server_goes_on(self):
        self.start()
        self.client.send_bytes(b"this is no header\r\n")
        self.client.send_bytes(b"Content-Length: 5\r\n\r\n{oops")
        self.assertEqual(-32700, self.parse_error()["code"])
        self.assertIn("dropped", self.logged("no message")["params"]["message"])
        # A length that claims too much swallows the start of the next message, which is read
        # again after the parse error of the one before.
        request = self.client.request_message("workspace/symbol", {"query": "A-001"})
        body = json.dumps(request).encode()
        self.client.send_bytes(b'Content-Length: 30\r\n\r\n{"jsonrpc":"2.0"}' +
                               b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.assertEqual(-32700, self.parse_error()["code"])
        reply = self.client.response(request["id"])
        self.assertEqual(["REQ-A-001"], [s["name"] for s in reply["result"]])
        # JSON that is no message object.
        self.client.send_bytes(b"Content-Length: 5\r\n\r\n[1,2]")
        self.assertEqual(-32600, self.parse_error()["code"])
        self.assertEqual(2, len(self.result("workspace/symbol", {"query": ""})))

    def test_a_message_nested_100000_deep_is_refused_and_the_server_goes_on(self):
        self.start()
        depth = 100000
        deep = b'{"jsonrpc":"2.0","id":99,"method":"workspace/symbol","params":' + \
            b"[" * depth + b"]" * depth + b"}"
        self.client.send_bytes(b"Content-Length: %d\r\n\r\n" % len(deep) + deep)
        error = self.parse_error()
        self.assertEqual(-32700, error["code"])
        self.assertIn("nest deeper than 128 levels", error["message"])
        self.assertEqual(2, len(self.result("workspace/symbol", {"query": ""})))
        self.assertEqual(0, self.client.shutdown()[1])

    def test_a_manifest_broken_while_edited_keeps_the_last_good_index(self):
        self.start()
        self.open("quillmark.toml", MANIFEST)
        broken = MANIFEST.replace('title = "Users can log out"', 'title = "Users can log out')
        self.change("quillmark.toml", 2, [{"text": broken}])
        diagnostics = self.client.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == self.uri("quillmark.toml")
            and any(d["code"] == "manifest_error" for d in m["params"]["diagnostics"]))["params"]["diagnostics"]
        self.assertEqual(1, len(diagnostics))
        self.assertEqual(11, diagnostics[0]["range"]["start"]["line"])
        self.assertIn("invalid TOML", diagnostics[0]["message"])
        self.open("src/login.c", "// [impl->REQ-B-001]\n// [impl->\n")
        hover = self.result("textDocument/hover", self.at("src/login.c", 0, 5))
        self.assertIn("Users can log out", hover["contents"]["value"])
        items = self.result("textDocument/completion", self.at("src/login.c", 1, 10))
        self.assertEqual(["REQ-A-001", "REQ-B-001"], [i["label"] for i in items])


class Capabilities(ServerTest):
    def test_definition_and_references_lead_between_tags_and_the_manifest(self):
        self.start()
        self.open("src/login.c", "// [impl->REQ-A-001]\n")
        definition = self.result("textDocument/definition", self.at("src/login.c", 0, 12))
        self.assertEqual(self.uri("quillmark.toml"), definition["uri"])
        self.assertEqual({"start": {"line": 4, "character": 6}, "end": {"line": 4, "character": 15}},
                         definition["range"])
        self.write("src/more.py", '"""[doc->REQ-A-001]"""\n')
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": self.uri("src/more.py"), "type": 1}]})
        # From the id line in the manifest, to every piece of evidence and the declaration.
        references = self.result("textDocument/references", self.at("quillmark.toml", 4, 8) |
                                 {"context": {"includeDeclaration": True}})
        self.assertEqual([(self.uri("quillmark.toml"), 4), (self.uri("src/login.c"), 0), (self.uri("src/more.py"), 0)],
                         [(r["uri"], r["range"]["start"]["line"]) for r in references])

    def test_hover_shows_title_type_groups_and_stages(self):
        self.start()
        self.open("src/login.c", "// [impl->REQ-A-001]\n")
        value = self.result("textDocument/hover", self.at("quillmark.toml", 4, 8))["contents"]["value"]
        for words in ["**REQ-A-001** Users can log in", "type: `feature`", "groups: `core`",
                      "| impl | yes | 1 |", "| unit | no | 0 |"]:
            self.assertIn(words, value)
        self.assertIsNone(self.result("textDocument/hover", self.at("src/login.c", 0, 0)))

    def test_completion_offers_stages_after_the_bracket_and_ids_after_the_arrow(self):
        self.start()
        self.open("src/login.c", "// [im\n// [unit->REQ-B\nint x[i];\n")
        stages = self.result("textDocument/completion", self.at("src/login.c", 0, 6))
        self.assertEqual([("impl", "impl->")], [(i["label"], i["textEdit"]["newText"]) for i in stages])
        ids = self.result("textDocument/completion", self.at("src/login.c", 1, 15))
        self.assertEqual([("REQ-A-001", "Users can log in"), ("REQ-B-001", "Users can log out")],
                         [(i["label"], i["detail"]) for i in ids])
        self.assertEqual({"start": {"line": 1, "character": 10}, "end": {"line": 1, "character": 15}},
                         ids[0]["textEdit"]["range"])
        # In code, "[" is an index.
        self.assertEqual([], self.result("textDocument/completion", self.at("src/login.c", 2, 7)))

    def test_workspace_symbols_are_the_requirements(self):
        self.start()
        symbols = self.result("workspace/symbol", {"query": "log out"})
        self.assertEqual([("REQ-B-001", "Users can log out", 10)],
                         [(s["name"], s["containerName"], s["location"]["range"]["start"]["line"]) for s in symbols])

    def test_malformed_tags_are_diagnosed(self):
        self.start()
        diagnostics = self.open("src/login.c", "// [impl -> later]\n")
        self.assertEqual(["malformed_tag"], [d["code"] for d in diagnostics])
        self.assertIn('no blanks are allowed around "->"', diagnostics[0]["message"])


# Two levels linked by their types' rules: SW-002 refines nothing (missing_parent) and no
# requirement refines SYS-002 (missing_child).
MODEL_MANIFEST = """\
[scan]
roots = ["src"]

[attributes]
asil = { description = "safety level", values = ["QM", "B", "D"] }

[types]
SYS = { description = "system", refined_by = ["SW"] }
SW = { description = "software", refines = ["SYS"] }

[[requirements]]
id = "SYS-001"
type = "SYS"
title = "Stop"
text = \"\"\"
The car shall stop
within 40 m.\"\"\"
asil = "D"
required_stages = []

[[requirements]]
id = "SYS-002"
type = "SYS"
required_stages = []

[[requirements]]
id = "SW-001"
type = "SW"
refines = [
  "SYS-001",
]
required_stages = ["impl"]

[[requirements]]
id = "SW-002"
type = "SW"
required_stages = []
"""


class RequirementModel(ServerTest):
    def setUp(self):
        super().setUp()
        self.write("quillmark.toml", MODEL_MANIFEST)

    def line_of(self, text):
        return MODEL_MANIFEST.splitlines().index(text)

    def test_hover_shows_the_statement_attributes_parents_and_children(self):
        self.start()
        value = self.result("textDocument/hover", self.at("src/login.c", 0, 5))["contents"]["value"]
        self.assertIn("not declared", value)
        self.open("src/login.c", "// [impl->SW-001]\n")
        value = self.result("textDocument/hover",
                            self.at("quillmark.toml", self.line_of('id = "SYS-001"'), 7))["contents"]["value"]
        for words in ["**SYS-001** Stop\n\nThe car shall stop  \nwithin 40 m.\n\n", "`asil`: D",
                      "refines: none", "refined by: `SW-001` (covered)"]:
            self.assertIn(words, value)
        value = self.result("textDocument/hover", self.at("src/login.c", 0, 5))["contents"]["value"]
        self.assertIn("refines: `SYS-001` (covered)  \nrefined by: none", value)

    def test_an_id_in_refines_leads_to_its_requirement_and_completes(self):
        self.start()
        parent = self.line_of('  "SYS-001",')
        definition = self.result("textDocument/definition", self.at("quillmark.toml", parent, 5))
        self.assertEqual({"start": {"line": self.line_of('id = "SYS-001"'), "character": 6},
                          "end": {"line": self.line_of('id = "SYS-001"'), "character": 13}},
                         definition["range"])
        edited = MODEL_MANIFEST.replace('  "SYS-001",\n', '  "SYS-001",\n  "SYS\n')
        self.open("quillmark.toml", edited)
        items = self.result("textDocument/completion", self.at("quillmark.toml", parent + 1, 6))
        self.assertEqual(["SYS-001", "SYS-002", "SW-001", "SW-002"], [i["label"] for i in items])
        self.assertEqual({"start": {"line": parent + 1, "character": 3},
                          "end": {"line": parent + 1, "character": 6}}, items[0]["textEdit"]["range"])
        # A type's refines names types, not requirements.
        types = self.line_of('SW = { description = "software", refines = ["SYS"] }')
        self.assertEqual([], self.result("textDocument/completion", self.at("quillmark.toml", types, 48)))

    def test_a_missing_parent_or_child_is_diagnosed_at_the_id_line(self):
        self.start()
        diagnostics = self.client.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == self.uri("quillmark.toml")
            and any(d["code"] == "missing_parent" for d in m["params"]["diagnostics"]))["params"]["diagnostics"]
        found = sorted((d["code"], d["range"]["start"]["line"], d["range"]["start"]["character"])
                       for d in diagnostics)
        self.assertEqual([("missing_child", self.line_of('id = "SYS-002"'), 6),
                          ("missing_parent", self.line_of('id = "SW-002"'), 6),
                          ("missing_stage", self.line_of('id = "SW-001"'), 6)], found)


if __name__ == "__main__":
    QUILLMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
