#!/usr/bin/env python3
"""Generates a tree of many small source files in every language of quillmark's built-in
extension table, for the scan benchmarks and for checking the lexers at scale.

Every file is lines of ordinary code in its language. One file in TAG_EVERY carries a tag in a
comment; one in TRAP_EVERY carries tag-like text where it is not a comment: in strings, raw
strings, heredocs, YAML block scalars, Markdown code, URLs with '#' in them. The manifest
declares every id used, so a tag read from a string shows as evidence instead of a finding.
The tags placed in comments are written to PREFIX.expected.json next to the tree.

    make_tree.py DIRECTORY MEBIBYTES     (about 11.6 KB a file: 100 MiB is about 9,000 files)
"""
import json
import os
import random
import sys

TAG_EVERY = 10
TRAP_EVERY = 7
FILE_BYTES = 11_650
FILES_PER_DIRECTORY = 90
STAGES = ("doc", "impl", "unit", "int")

# For each language: its extensions, how a comment holding TEXT is written, lines of code,
# and places where tag-like text T must not count (strings and the like, one or more lines).
C_LIKE_COMMENT = ("// {}", "/* {} */")
LANGUAGES = {
    "c": ([".c", ".h", ".cpp", ".hpp", ".cu"], C_LIKE_COMMENT,
          ["static int walk(struct node* n) { return n->left ? walk(n->left) : 0; }",
           "    for (int i = 0; i < count; ++i) { total += values[i]; }",
           "#define SQUARE(x) ((x) * (x))"],
          ['const char* s = "{T}";', "char c = '[';  const char* u = \"https://x.org/#{T}\";",
           '#include "{T}.h"', 'auto r = R"x({T})x";']),
    "rust": ([".rs"], C_LIKE_COMMENT,
             ["fn parse<'a>(input: &'a str) -> Result<Node, Error> {",
              "    let value = items[index].map(|x| x + 1);", "}"],
             ['let s = "{T}";', 'let r = r#"{T} "quoted""#;', "let c = '['; let u = \"https://x.org/{T}\";"]),
    "go": ([".go"], C_LIKE_COMMENT,
           ["func (s *Server) Handle(w http.ResponseWriter, r *http.Request) {",
            "\tvalues := make([]int, 0, len(items))", "}"],
           ['s := "{T}"', "raw := `{T}\n// {T}\n`", "r := '['"]),
    "java": ([".java"], C_LIKE_COMMENT,
             ["public final class Router { private final Map<String, Handler> table = new HashMap<>(); }",
              "    int[] values = new int[count];"],
             ['String s = "{T}";', 'String block = """\n    // {T}\n    """;']),
    "kotlin": ([".kt", ".kts"], C_LIKE_COMMENT,
               ["fun route(req: Request): Response? = table[req.path]?.let { it(req) }",
                "val squares = (1..10).map { x -> x * x }"],
               ['val s = "{T}"', 'val raw = """\n// {T}\n"""', 'val t = "${{x}} {T}"']),
    "scala": ([".scala"], C_LIKE_COMMENT,
              ["def route(req: Request): Option[Response] = table.get(req.path).map(h => h(req))"],
              ['val s = "{T}"', 'val raw = """// {T}"""', 'val i = s"{T} ${{x}}"']),
    "groovy": ([".groovy", ".gradle"], C_LIKE_COMMENT,
               ["dependencies { implementation 'org.example:lib:1.0' }"],
               ["def s = '{T}'", 'def g = "{T}"', "def raw = '''\n// {T}\n'''"]),
    "csharp": ([".cs"], C_LIKE_COMMENT,
               ["public sealed class Router { private readonly Dictionary<string, Handler> table = new(); }",
                "    var values = new int[count];"],
               ['var s = "{T}";', 'var v = @"C:\\{T}\\";', 'var raw = """\n    // {T}\n    """;',
                'var i = $"{{x}} {T}";']),
    "swift": ([".swift"], C_LIKE_COMMENT,
              ["func route(_ req: Request) -> Response? { table[req.path]?(req) }"],
              ['let s = "{T}"', 'let raw = """\n// {T}\n"""', 'let r = #"{T} "#']),
    "javascript": ([".js", ".ts", ".tsx", ".mjs"], C_LIKE_COMMENT,
                   ["export function route(req) { return table[req.path] ?? ((r) => notFound(r)); }",
                    "const squares = values.map((x) => x * x);"],
                   ['const s = "{T}";', "const t = '{T}';", "const u = `// {T} ${{x}}`;",
                    "const re = /\\[impl->REQ-X\\]/;"]),
    "dart": ([".dart"], C_LIKE_COMMENT,
             ["Response? route(Request req) => table[req.path]?.call(req);"],
             ["var s = '{T}';", 'var raw = r"{T}";', "var m = '''\n// {T}\n''';"]),
    "zig": ([".zig"], ("// {}",),
            ["pub fn main() !void { const values = [_]i32{ 1, 2, 3 }; _ = values; }"],
            ['const s = "{T}";', "const m =\n    \\\\// {T}\n;"]),
    "d": ([".d"], C_LIKE_COMMENT,
          ["int walk(Node* n) { return n.left ? walk(n.left) : 0; }"],
          ['string s = "{T}";', "string w = `// {T}`;", 'string r = r"{T}";']),
    "fsharp": ([".fs"], ("// {}", "(* {} *)"),
               ["let route (req: Request) = table |> Map.tryFind req.Path"],
               ['let s = "{T}"', 'let raw = """// {T}"""']),
    "css": ([".css", ".scss", ".less"], ("/* {} */",),
            [".button { color: #333; margin: 0 auto; }", "a[href] > span { display: none; }"],
            ['.a::before { content: "{T}"; }', ".b { background: url('https://x.org/{T}'); }"]),
    "php": ([".php"], ("// {}", "# {}", "/* {} */"),
            ["function route($req) { return $this->table[$req->path] ?? null; }"],
            ["$s = '{T}';", '$t = "{T}";', "$h = <<<EOT\n// {T}\nEOT;", "$n = <<<'EOT'\n# {T}\nEOT;"]),
    "shell": ([".sh", ".bash", ".zsh"], ("# {}",),
              ['for f in "$@"; do [ -f "$f" ] && cp "$f" "$dest/"; done', 'echo "${#files[@]} files"'],
              ['echo "{T}"', "echo '# {T}'", "cat <<'EOF'\n# {T}\nEOF", 'url="https://x.org/#{T}"']),
    "powershell": ([".ps1", ".psm1"], ("# {}", "<# {} #>"),
                   ['Get-ChildItem -Path $Root -Recurse | Where-Object { $_.Length -gt 0 }'],
                   ['$s = "{T}"', "$t = '# {T}'", '$h = @"\n# {T}\n"@', "$l = @'\n# {T}\n'@"]),
    "perl": ([".pl", ".pm"], ("# {}",),
             ["my @values = map { $_ * 2 } grep { defined } @items;"],
             ['my $s = "{T}";', "my $t = q{# {T}};", "print <<'EOT';\n# {T}\nEOT"]),
    "ruby": ([".rb"], ("# {}",),
             ["def route(req) = table.fetch(req.path) { |path| not_found(path) }"],
             ['s = "{T}"', "t = '# {T}'", "h = <<~EOT\n  # {T}\nEOT", 'u = "https://x.org/#{{x}}"']),
    "yaml": ([".yaml", ".yml"], ("# {}",),
             ["jobs:", "  build:", "    runs-on: ubuntu-latest"],
             ['key: "{T}"', "other: '# {T}'", "script: |\n  # {T}\n  make", "folded: >\n  # {T}"]),
    "toml": ([".toml"], ("# {}",),
             ['[package]', 'name = "example"', 'version = "1.0.0"'],
             ['s = "{T}"', "t = '# {T}'", "m = '''\n# {T}\n'''", 'b = """\n# {T}\n"""']),
    "r": ([".r"], ("# {}",),
          ["squares <- sapply(values, function(x) x * x)"],
          ['s <- "# {T}"', "t <- '{T}'", 'r <- r"(# {T})"']),
    "julia": ([".jl"], ("# {}",),
              ["squares = [x * x for x in values]"],
              ['s = "# {T}"', 'm = """\n# {T}\n"""']),
    "elixir": ([".ex", ".exs"], ("# {}",),
               ["def route(req), do: Map.get(table, req.path)"],
               ['s = "# {T}"', 'h = """\n# {T}\n"""', "c = ~s(# {T})"]),
    "nim": ([".nim"], ("# {}",),
            ["proc route(req: Request): Response = table[req.path](req)"],
            ['let s = "# {T}"', 'let m = """\n# {T}\n"""']),
    "tcl": ([".tcl"], ("# {}",),
            ["proc route {req} { return [dict get $::table $req] }"],
            ['set s "# {T}"', "set b {# {T}}"]),
    "cmake": ([".cmake"], ("# {}",),
              ["add_library(core STATIC a.cpp b.cpp)"],
              ['set(S "# {T}")', "set(B [[\n# {T}\n]])"]),
    "terraform": ([".tf"], ("# {}", "// {}"),
                  ['resource "aws_s3_bucket" "b" { bucket = "example" }'],
                  ['description = "# {T}"', "policy = <<EOT\n# {T}\nEOT"]),
    "nix": ([".nix"], ("# {}",),
            ["{ pkgs ? import <nixpkgs> {} }: pkgs.mkShell { buildInputs = [ pkgs.cmake ]; }"],
            ['s = "# {T}";', "m = ''\n  # {T}\n'';"]),
    "make": ([".mk"], ("# {}",),
             ["all: build", "\tcc -o $@ $^"],
             ["URL := https://x.org/{T}"]),
    "dockerfile": ([".dockerfile"], ("# {}",),
                   ["FROM debian:bookworm", "RUN apt-get update && apt-get install -y cmake"],
                   ['RUN echo "# {T}"', 'LABEL note="# {T}"']),
    "markdown": ([".md", ".markdown"], ("<!-- {} -->",),
                 ["## Design", "The parser reads tokens, then builds a tree; see the notes.", ""],
                 ["```\n<!-- {T} -->\n```", "Inline `<!-- {T} -->` code."]),
    "python": ([".py", ".pyi"], ("# {}",),
               ["def handle(self, event):", "    result = self.table[event.kind](event)",
                "    return [x for x in result if x]"],
               ['s = "# {T}"', "t = '{T}'", 'u = """\n# {T}\n"""', 'f = f"# {T} {{x}}"']),
    "tla": ([".tla"], ("\\* {}",),
            ["Next == \\/ x' = x + 1", "        \\/ UNCHANGED x"],
            ['Msg == "{T}"', "(* {T} *)"]),
    "jsonc": ([".jsonc"], C_LIKE_COMMENT,
              ['  "name": "example",', '  "values": [1, 2, 3],'],
              ['  "note": "// {T}",', '  "url": "https://x.org/{T}",']),
}


def tag(random_, kind, number):
    return f"[{random_.choice(STAGES)}->REQ-{kind}-{number:03}]"


def filler_block(lines, random_, size):
    out, total = [], 0
    while total < size:
        line = random_.choice(lines)
        out.append(line)
        total += len(line) + 1
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, mebibytes = sys.argv[1], int(sys.argv[2])
    files = max(1, mebibytes * 1024 * 1024 // FILE_BYTES)
    random_ = random.Random(13)
    names = sorted(LANGUAGES)
    expected, ids = [], set()
    os.makedirs(root, exist_ok=True)
    for index in range(files):
        language = names[index % len(names)]
        extensions, comments, code, traps = LANGUAGES[language]
        extension = extensions[(index // len(names)) % len(extensions)]
        folder = f"d{index // FILES_PER_DIRECTORY:04}/{language}"
        path = f"{folder}/f{index:06}{extension}"
        # Pieces of one or more lines, put in at piece boundaries so none lands in another.
        pieces = [[line] for line in filler_block(code, random_, FILE_BYTES)]
        if index % TRAP_EVERY == 0:
            for trap in traps:
                text = tag(random_, "S", random_.randrange(50))
                ids.add(text[1:-1].split("->")[1])
                piece = trap.replace("{T}", text).replace("{{", "{").replace("}}", "}")
                pieces.insert(random_.randrange(len(pieces) + 1), piece.split("\n"))
        tagged = None
        if index % TAG_EVERY == 0:
            text = tag(random_, "C", random_.randrange(200))
            tagged = [random_.choice(comments).format(text)]
            pieces.insert(random_.randrange(len(pieces) + 1), tagged)
            stage, requirement = text[1:-1].split("->")
            ids.add(requirement)
        lines = []
        for piece in pieces:
            if piece is tagged:
                expected.append({"id": requirement, "stage": stage, "path": path,
                                 "line": len(lines) + 1, "language": language})
            lines.extend(piece)
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
    with open(os.path.join(root, "quillmark.toml"), "w", encoding="utf-8") as out:
        for requirement in sorted(ids):
            out.write(f'[[requirements]]\nid = "{requirement}"\nrequired_stages = []\n\n')
    with open(root.rstrip("/") + ".expected.json", "w", encoding="utf-8") as out:
        json.dump(expected, out)
    print(f"{root}: {files} files, {len(expected)} tags in comments")


if __name__ == "__main__":
    main()
