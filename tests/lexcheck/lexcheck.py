#!/usr/bin/python3
"""Proof on real code: does quillmark find tags in comments, and only there?

Takes real source files of this machine (system headers, the Python and Perl libraries,
shell scripts, packaged Go, Rust, JavaScript, TypeScript, Java, Ruby sources, YAML, TOML,
Markdown, CMake, Tcl, PHP, CSS, Makefiles, PowerShell), places tags at seeded random spots inside comments and inside string literals,
as an independent lexer (pygments; Python's own tokenizer and parser for Python) sees them,
runs `quillmark check --json` over copies of the seeded files and counts per language:
comment tags placed and found, string tags placed and wrongly found. Every miss and every
false find is listed with the token as the independent lexer saw it, so that a human can
judge which of the two lexers is wrong.

Run `tests/lexcheck/lexcheck.py --help` for the options.
"""

import argparse
import ast
import dataclasses
import io
import json
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import tokenize
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent

COMMENT = "comment"
STRING = "string"

# A file larger than this is left out: the independent lexer is slow on large files.
MAX_FILE_BYTES = 96 * 1024
# And one smaller than this: packages hold many stubs of a line or two.
MIN_FILE_BYTES = 256


# ---------------------------------------------------------------------------------------
# Where the files come from


def walk(roots, accept):
    """Regular files under `roots` for which accept(path) holds, sorted, no links."""
    found = []
    for root in roots:
        root = Path(root)
        if not root.is_dir():
            continue
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            for name in filenames:
                path = Path(dirpath) / name
                if path.is_symlink() or not path.is_file():
                    continue
                try:
                    if not MIN_FILE_BYTES <= path.stat().st_size <= MAX_FILE_BYTES:
                        continue
                except OSError:
                    continue
                if accept(path):
                    found.append(path)
    return sorted(set(found))


def by_suffix(*suffixes, skip=()):
    def accept(path):
        text = str(path)
        return text.endswith(suffixes) and not any(part in text for part in skip)

    return accept


SHELL_SHEBANG = re.compile(rb"^#!\s*(/usr)?/bin/(env\s+)?(ba)?sh\b")


def is_shell_script(path):
    if path.suffix == ".sh":
        return True
    try:
        with open(path, "rb") as f:
            return SHELL_SHEBANG.match(f.readline(80)) is not None
    except OSError:
        return False


def is_cxx_header(path):
    # The C++ standard headers have no extension ("vector", "bits/..." have ".h" or ".tcc").
    return path.suffix in (".h", ".hpp", ".tcc") or ("/c++/" in str(path) and path.suffix == "")


def java_sources():
    """(name, text) of .java entries in the JDK's source archive that exists."""
    archives = sorted({p.resolve() for p in Path("/usr/lib/jvm").glob("*/lib/src.zip") if p.exists()})
    if not archives:
        return []
    # The Debian JDK's archive first, when it is there.
    archives.sort(key=lambda p: ("openjdk" not in str(p), str(p)))
    entries = []
    with zipfile.ZipFile(archives[0]) as archive:
        for info in archive.infolist():
            if info.filename.endswith(".java") and MIN_FILE_BYTES <= info.file_size <= MAX_FILE_BYTES:
                entries.append(f"{archives[0]}!{info.filename}")
    return sorted(entries)


def read_source(name):
    if "!" in name:
        archive, entry = name.split("!", 1)
        with zipfile.ZipFile(archive) as z:
            return z.read(entry)
    with open(name, "rb") as f:
        return f.read()


NODE = ["/usr/share/nodejs", "/usr/lib/nodejs", "/usr/lib/node_modules"]
CARGO = ["/usr/share/cargo/registry"]
GO_SRC = sorted(str(p) for p in Path("/usr/share").glob("go-*/src")) + sorted(
    str(p) for p in Path("/usr/lib").glob("go-*/src")
)


@dataclasses.dataclass
class Language:
    name: str
    # The extension the copy gets, when the original's is not one quillmark knows.
    extension: str
    # Lists the candidate files.
    sources: object
    # The pygments lexer class name; None for Python (its own tokenizer and parser decide)
    # and Markdown (a CommonMark parser decides).
    lexer: str | None
    # Token types that are comments / strings beyond the defaults.
    extra_comment: tuple = ()
    extra_string: tuple = ()
    # Comment token types that are not comments to quillmark's reading.
    not_comment: tuple = ()
    lexer_options: dict = dataclasses.field(default_factory=dict)
    keep_extension: tuple = ()


LANGUAGES = [
    Language("c", ".h", lambda: walk(["/usr/include"], is_cxx_header), "CppLexer",
             not_comment=("Comment",), keep_extension=(".h", ".hpp")),
    Language("python", ".py",
             lambda: walk(sorted(str(p) for p in Path("/usr/lib").glob("python3.*")),
                          by_suffix(".py", skip=("/site-packages/", "/dist-packages/"))),
             None),
    Language("perl", ".pm",
             lambda: walk(["/usr/share/perl", "/usr/share/perl5"]
                          + sorted(str(p) for p in Path("/usr/lib/x86_64-linux-gnu").glob("perl*")),
                          by_suffix(".pm", ".pl")),
             "PerlLexer", keep_extension=(".pm", ".pl")),
    Language("shell", ".sh", lambda: walk(["/usr/bin", "/usr/sbin", "/usr/share"], is_shell_script),
             "BashLexer"),
    Language("go", ".go", lambda: walk(GO_SRC, by_suffix(".go", skip=("/testdata/",))), "GoLexer"),
    Language("rust", ".rs", lambda: walk(CARGO, by_suffix(".rs")), "RustLexer"),
    Language("javascript", ".js", lambda: walk(NODE, by_suffix(".js", ".mjs", ".cjs", skip=(".min.",))),
             "JavascriptLexer", keep_extension=(".js", ".mjs", ".cjs")),
    Language("typescript", ".ts", lambda: walk(NODE, by_suffix(".ts")), "TypeScriptLexer"),
    Language("java", ".java", java_sources, "JavaLexer"),
    Language("ruby", ".rb", lambda: walk(["/usr/lib/ruby"], by_suffix(".rb")), "RubyLexer"),
    # A block scalar's content is a string to YAML, Name.Constant to pygments.
    Language("yaml", ".yaml", lambda: walk(["/usr/share", "/usr/lib", "/etc"], by_suffix(".yml", ".yaml")),
             "YamlLexer", extra_string=("Name.Constant",), keep_extension=(".yml", ".yaml")),
    Language("toml", ".toml", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".toml")), "TOMLLexer"),
    # Prose is where Markdown's tags count; code blocks and code spans are its strings.
    Language("markdown", ".md",
             lambda: walk(["/usr/share/doc"] + NODE + CARGO + GO_SRC, by_suffix(".md")), None),
    # CMake's own modules, Tcl/Tk's library, PHP and CSS where some package ships them.
    Language("cmake", ".cmake",
             lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".cmake", "/CMakeLists.txt")),
             "CMakeLexer"),
    Language("tcl", ".tcl", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".tcl")), "TclLexer"),
    Language("php", ".php", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".php")), "PhpLexer"),
    Language("css", ".css", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".css")), "CssLexer"),
    Language("make", ".mk", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".mk", "/Makefile")),
             "MakefileLexer"),
    Language("powershell", ".ps1", lambda: walk(["/usr/share", "/usr/lib"], by_suffix(".ps1", ".psm1")),
             "PowerShellLexer"),
]


# ---------------------------------------------------------------------------------------
# Regions: where the independent lexer sees comments and strings


_classes = {}


def token_class(language, tokentype):
    key = (language.name, tokentype)
    if key not in _classes:
        _classes[key] = classify(language, tokentype)
    return _classes[key]


def classify(language, tokentype):
    from pygments import token

    def is_in(names):
        return any(tokentype in token.string_to_tokentype(n) for n in names)

    def is_exactly(names):
        return any(tokentype is token.string_to_tokentype(n) for n in names)

    if is_exactly(language.not_comment):
        return None
    if tokentype in token.String.Doc or is_in(language.extra_comment):
        return COMMENT
    if tokentype in token.Comment:
        if tokentype in token.Comment.Preproc or tokentype in token.Comment.Hashbang:
            return None  # preprocessor lines, Perl's __END__ data, shebang lines
        return COMMENT
    if is_in(language.extra_string):
        return STRING
    if tokentype in token.String:
        skipped = (token.String.Escape, token.String.Interpol, token.String.Affix,
                   token.String.Delimiter, token.String.Char, token.String.Symbol)
        if any(tokentype in t for t in skipped):
            return None
        return STRING
    return None


def pygments_regions(language, text):
    """[(begin, end, class, pieces)] in text order. Neighbouring tokens of one class are
    merged, also across blanks that pygments gives another type (YAML does so inside
    quoted strings); `pieces` keeps each token as (begin, end, type)."""
    import pygments.lexers

    lexer = getattr(pygments.lexers, language.lexer)(**language.lexer_options)
    source = text if text.endswith("\n") else text + "\n"
    tokens = [(index, min(index + len(value), len(text)), token_class(language, tokentype), tokentype)
              for index, tokentype, value in lexer.get_tokens_unprocessed(source)]
    tokens = [t for t in tokens if t[0] < t[1]]
    regions = []
    for i, (begin, end, cls, tokentype) in enumerate(tokens):
        if cls is None and regions and regions[-1][1] == begin and not text[begin:end].strip() \
                and i + 1 < len(tokens) and tokens[i + 1][2] == regions[-1][2]:
            cls = regions[-1][2]
        if cls is None:
            continue
        piece = (begin, end, str(tokentype))
        if regions and regions[-1][2] == cls and regions[-1][1] == begin:
            regions[-1] = (regions[-1][0], end, cls, regions[-1][3] + [piece])
        else:
            regions.append((begin, end, cls, [piece]))
    return regions


def python_regions(text):
    """Comments and strings as Python's tokenizer sees them; a docstring (the first statement
    of a module, class or function body, any quote form) is a comment. f-strings are left out:
    their holes are code."""
    line_starts = [0]
    for line in io.StringIO(text):
        line_starts.append(line_starts[-1] + len(line))

    def offset(row, col):
        return line_starts[row - 1] + col

    lines = io.StringIO(text).readlines()  # as tokenize splits them: at "\n" only

    def char_column(row, byte_col):
        # ast counts columns in UTF-8 bytes, tokenize in characters.
        line = lines[row - 1].encode("utf-8", errors="surrogateescape")
        return len(line[:byte_col].decode("utf-8", errors="surrogateescape"))

    docstring_starts = set()
    for node in ast.walk(ast.parse(text)):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            first = node.body[0] if node.body else None
            if isinstance(first, ast.Expr) and isinstance(first.value, ast.Constant) \
                    and isinstance(first.value.value, str):
                docstring_starts.add((first.lineno, char_column(first.lineno, first.col_offset)))
    regions = []
    in_docstring = False  # inside a docstring statement, which may join several strings
    for tok in tokenize.generate_tokens(io.StringIO(text).readline):
        begin, end = offset(*tok.start), offset(*tok.end)
        if tok.type == tokenize.NEWLINE:
            in_docstring = False
        elif tok.type == tokenize.COMMENT:
            regions.append((begin, end, COMMENT, [(begin, end, "comment")]))
        elif tok.type == tokenize.STRING:
            in_docstring = in_docstring or tok.start in docstring_starts
            prefix = re.match(r"[A-Za-z]*", tok.string).group(0).lower()
            if "f" in prefix:
                continue
            cls, label = (COMMENT, "docstring") if in_docstring else (STRING, "string")
            regions.append((begin + len(prefix), end, cls, [(begin, end, label)]))
    return regions


def code_spans(text):
    """[(begin, end)] of the code spans in a paragraph's text, by CommonMark's rule: a run of
    n backticks opens one that the next run of exactly n backticks closes."""
    spans = []
    pos = 0
    while pos < len(text):
        if text[pos] == "\\":
            pos += 2
            continue
        if text[pos] != "`":
            pos += 1
            continue
        run = re.match(r"`+", text[pos:]).group(0)
        close = re.compile(r"(?<!`)" + run + r"(?!`)")
        found = close.search(text, pos + len(run))
        if found:
            spans.append((pos, found.end()))
            pos = found.end()
        else:
            pos += len(run)
    return spans


def markdown_regions(text):
    """Prose (paragraphs, headings) and HTML comments as comments; fenced and indented code
    blocks and code spans as strings, as a CommonMark parser sees them. Raw HTML is left out,
    and so is a paragraph where the code spans found here differ from the parser's."""
    from markdown_it import MarkdownIt

    line_starts = [0] + [m.end() for m in re.finditer(r"\r\n|\r|\n", text)]
    line_starts.append(len(text))

    def lines(first, last):  # [first, last) as offsets
        last = min(last, len(line_starts) - 1)
        return line_starts[first], line_starts[last]

    regions = []
    for tok in MarkdownIt("commonmark").parse(text):
        if tok.map is None:
            continue
        first, last = tok.map
        if tok.type == "fence":
            content_lines = tok.content.count("\n")
            regions.append((*lines(first + 1, first + 1 + content_lines), STRING, "fence"))
        elif tok.type == "code_block":
            regions.append((*lines(first, last), STRING, "code_block"))
        elif tok.type == "html_block" and tok.content.lstrip().startswith("<!--"):
            regions.append((*lines(first, last), COMMENT, "html_comment"))
        elif tok.type == "inline":
            begin, end = lines(first, last)
            spans = code_spans(text[begin:end])
            expected = sum(1 for child in tok.children or [] if child.type == "code_inline")
            if len(spans) != expected:
                continue
            at = begin
            for span_begin, span_end in spans:
                regions.append((at, begin + span_begin, COMMENT, "prose"))
                regions.append((begin + span_begin, begin + span_end, STRING, "code_span"))
                at = begin + span_end
            regions.append((at, end, COMMENT, "prose"))
    return sorted((b, e, cls, [(b, e, label)]) for b, e, cls, label in regions if b < e)


CMAKE_BRACKET_COMMENT = re.compile(r"#\[(=*)\[.*?\]\1\]", re.S)


def cmake_regions(language, text):
    """pygments' regions, but its CMake lexer does not know bracket comments
    ("#[==[ ... ]==]"), whose text it reads as code: those come from a pattern here, and
    replace whatever pygments saw over them."""
    brackets = [m.span() for m in CMAKE_BRACKET_COMMENT.finditer(text)]
    regions = [r for r in pygments_regions(language, text)
               if not any(r[0] < end and begin < r[1] for begin, end in brackets)]
    for m in CMAKE_BRACKET_COMMENT.finditer(text):
        body_begin, body_end = m.start() + len(m.group(1)) + 3, m.end() - len(m.group(1)) - 2
        if body_begin < body_end:
            regions.append((body_begin, body_end, COMMENT, [(body_begin, body_end, "bracket_comment")]))
    return sorted(regions)


def regions_of(language, text):
    if language.name == "python":
        return python_regions(text)
    if language.name == "markdown":
        return markdown_regions(text)
    if language.name == "cmake":
        return cmake_regions(language, text)
    return pygments_regions(language, text)


# ---------------------------------------------------------------------------------------
# Placing tags


HEREDOC_OPENER = re.compile(r"<<[~-]?[ \t]*$")


def insertion_points(text, region):
    """Offsets inside `region` where " [impl->ID]" can go without breaking the token: right
    after a word character and before a blank, or before the closing quote of a string, so
    never inside an escape or a delimiter, and never after a line comment's end."""
    begin, end, cls, _ = region
    points = [begin + m.start() for m in re.finditer(r"(?<=\w)[ \t]", text[begin:end])
              if begin + m.start() > begin]
    # A string of one word ("https://example.org/x", 'key') has no blank to use. A quoted
    # heredoc terminator (<<'EOF') is no place: a tag there changes where the heredoc ends.
    if cls == STRING and end - begin >= 3 and text[end - 1] in "\"'`" and text[end - 2].isalnum() \
            and not HEREDOC_OPENER.search(text, max(0, begin - 8), begin):
        points.append(end - 1)
    return points


@dataclasses.dataclass
class Placement:
    id: str
    cls: str
    source: str  # the original file
    copy: str  # project-relative path of the seeded copy
    line: int
    token: str  # the token as the independent lexer saw it: its type, first line, start
    context: str  # the seeded line, shortened


def line_number(text, offset):
    """1-based; "\n", "\r\n" and a lone "\r" each end a line."""
    head = text[:offset]
    return head.count("\n") + head.count("\r") - head.count("\r\n") + 1


def line_around(text, offset):
    start = max(text.rfind("\n", 0, offset), text.rfind("\r", 0, offset)) + 1
    ends = [e for e in (text.find("\n", offset), text.find("\r", offset)) if e != -1]
    end = min(ends) if ends else len(text)
    return text[start:end]


def describe_token(text, region, at):
    begin, end, kind = next(p for p in region[3] if p[0] <= at < p[1])
    return f"{kind} from line {line_number(text, begin)}: {shorten(text[begin:end], 100)}"


def shorten(text, width=160):
    text = repr(text)
    return text if len(text) <= width else text[: width - 3] + "..."


def seed_file(job):
    """Seeds one file; returns (copy name, seeded bytes, placements, unstable count) or None."""
    language_name, source, index, seed, per_file, prefix = job
    language = next(lang for lang in LANGUAGES if lang.name == language_name)
    try:
        raw = read_source(source)
        if b"\0" in raw[:8192]:
            return None
        text = raw.decode("utf-8", errors="surrogateescape")
        regions = regions_of(language, text)
    except Exception:  # a file the independent lexer cannot read is simply not sampled
        return None
    rng = random.Random(f"{seed}:{source}")
    chosen = []
    for cls in (COMMENT, STRING):
        candidates = [(at, r) for r in regions if r[2] == cls for at in insertion_points(text, r)]
        chosen += rng.sample(candidates, min(per_file, len(candidates)))
    if not chosen:
        return None
    chosen.sort(key=lambda c: c[0])
    # Insert from the back so that earlier offsets stay valid, then read the new offsets.
    seeded = text
    tags = []
    placed_at = {}
    for number, (at, region) in reversed(list(enumerate(chosen))):
        tag_id = f"{prefix}-{index}-{number}"
        placed_at[tag_id] = at
        seeded = seeded[:at] + f" [impl->{tag_id}]" + seeded[at:]
        tags.append((tag_id, region))
    name = Path(source.split("!")[-1]).name
    known = Path(name).suffix in (language.extension, *language.keep_extension)
    stem = name if known else name + language.extension
    copy = f"{language.name}/{index:04d}_{re.sub(r'[^A-Za-z0-9._-]', '_', stem)}"

    # The independent lexer reads the seeded text again: a tag it no longer sees whole in
    # a region of the class it was placed in is dropped from the count.
    try:
        seeded_regions = regions_of(language, seeded)
    except Exception:
        return None
    placements = []
    unstable = 0
    for tag_id, region in tags:
        tag_text = f"[impl->{tag_id}]"
        at = seeded.find(tag_text)
        inside = [r for r in seeded_regions if r[0] <= at and at + len(tag_text) <= r[1]]
        if not inside or inside[0][2] != region[2]:
            unstable += 1
            continue
        placements.append(Placement(
            id=tag_id, cls=region[2], source=source, copy=copy, line=line_number(seeded, at),
            token=describe_token(text, region, placed_at[tag_id]),
            context=shorten(line_around(seeded, at).strip())))
    if not placements:
        return None
    return copy, seeded.encode("utf-8", errors="surrogateescape"), placements, unstable


# ---------------------------------------------------------------------------------------
# The run


def install_packages(languages):
    wanted = [line.split("#")[0].strip() for line in (HERE / "packages.txt").read_text().splitlines()]
    wanted = [p for p in wanted if p]
    missing = []
    for package in wanted:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                                capture_output=True, text=True).stdout
        if "install ok installed" not in status:
            missing.append(package)
    if "java" in languages and not java_sources():
        missing.append("openjdk-17-source")
    if not missing:
        return
    command = ["apt-get", "install", "-y", "--no-install-recommends", *missing]
    if os.geteuid() != 0:
        sys.exit(f"lexcheck needs these Debian packages: {' '.join(missing)}; install them with: "
                 f"sudo {' '.join(command)} (or pass --no-install to use what is there)")
    print(f"installing {' '.join(missing)}", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(command, env=env).returncode != 0:
        subprocess.run(["apt-get", "update"], env=env, check=True)
        subprocess.run(command, env=env, check=True)


def write_manifest(project, placements):
    lines = []
    for p in placements:
        lines += ["[[requirements]]", f'id = "{p.id}"', "required_stages = []", ""]
    (project / "quillmark.toml").write_text("\n".join(lines))


def found_ids(tool, project):
    run = subprocess.run([str(tool), "check", "--json"], cwd=project, capture_output=True, text=True)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        sys.exit(f"quillmark printed no JSON report (exit {run.returncode}): {run.stderr.strip()}")
    if "error" in report:
        sys.exit(f"quillmark failed: {report['error'].get('message')}")
    found = {}
    for requirement in report["requirements"]:
        evidence = [e for stage in requirement["stages"].values() for e in stage["evidence"]]
        if evidence:
            found[requirement["id"]] = evidence
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", default=str(REPO / "build" / "quillmark"),
                        help="the quillmark to check (default: build/quillmark)")
    parser.add_argument("--files", type=int, default=200, help="files sampled per language (default 200)")
    parser.add_argument("--per-file", type=int, default=2,
                        help="comment tags and string tags placed per file, each (default 2)")
    parser.add_argument("--seed", default="1", help="the seed of the sampling and placing (default 1)")
    parser.add_argument("--languages", default=",".join(lang.name for lang in LANGUAGES),
                        help="comma-separated (default: all): " + ", ".join(lang.name for lang in LANGUAGES))
    parser.add_argument("--work-dir", help="where the seeded project goes (default: a temporary "
                        "directory, removed at the end); kept when given")
    parser.add_argument("--jobs", type=int, default=2, help="processes that lex and seed (default 2)")
    parser.add_argument("--no-install", action="store_true",
                        help="do not install the Debian packages that bring the sources")
    options = parser.parse_args()

    tool = Path(options.tool).resolve()
    if not os.access(tool, os.X_OK):
        sys.exit(f"no quillmark at {tool}; build it with: cmake --preset dev && "
                 f"cmake --build build --target quillmark, or pass --tool PATH")
    names = [n.strip() for n in options.languages.split(",") if n.strip()]
    known = {lang.name: lang for lang in LANGUAGES}
    unknown = [n for n in names if n not in known]
    if unknown:
        sys.exit(f"unknown language {', '.join(unknown)} (known: {', '.join(known)})")
    if not options.no_install:
        install_packages(names)

    work = Path(options.work_dir) if options.work_dir else Path(tempfile.mkdtemp(prefix="lexcheck-"))
    project = work / "project"
    if project.exists():
        shutil.rmtree(project)
    project.mkdir(parents=True)
    try:
        placements, unstable, sampled = [], {}, {}
        for name in names:
            language = known[name]
            sources = [str(s) for s in language.sources()]
            # In a seeded order; the first `files` that take tags count, so that files
            # without comments or strings are replaced.
            sample = sorted(sources)
            random.Random(f"{options.seed}:{name}").shuffle(sample)
            prefix = f"LX-{name.upper()}"
            jobs = [(name, s, i, options.seed, options.per_file, prefix) for i, s in enumerate(sample)]
            used = 0
            unstable[name] = 0
            with multiprocessing.Pool(options.jobs) as pool:
                for result in pool.imap(seed_file, jobs, chunksize=2):
                    if used >= options.files:
                        break
                    if result is None:
                        continue
                    copy, data, placed, dropped = result
                    (project / copy).parent.mkdir(parents=True, exist_ok=True)
                    (project / copy).write_bytes(data)
                    placements += placed
                    unstable[name] += dropped
                    used += 1
            sampled[name] = used
            print(f"{name}: {used} files of {len(sources)}", file=sys.stderr)
        write_manifest(project, placements)
        found = found_ids(tool, project)
        print_results(names, placements, found, unstable, sampled, options)
    finally:
        if not options.work_dir:
            shutil.rmtree(work, ignore_errors=True)


def print_results(names, placements, found, unstable, sampled, options):
    print(f"lexcheck: seed {options.seed}, up to {options.files} files and {options.per_file} tags "
          f"of each kind per file per language")
    header = f"{'language':<11} {'files':>5} {'comment tags':>12} {'found':>6} {'missed':>6}" \
             f" {'string tags':>11} {'wrongly found':>13} {'dropped':>7}"
    print(header)
    print("-" * len(header))
    for name in names:
        mine = [p for p in placements if p.id.startswith(f"LX-{name.upper()}-")]
        comments = [p for p in mine if p.cls == COMMENT]
        strings = [p for p in mine if p.cls == STRING]
        hit = sum(p.id in found for p in comments)
        wrong = sum(p.id in found for p in strings)
        print(f"{name:<11} {sampled[name]:>5} {len(comments):>12} {hit:>6} {len(comments) - hit:>6}"
              f" {len(strings):>11} {wrong:>13} {unstable[name]:>7}")
    print("(dropped: tags that the independent lexer no longer saw whole in their comment or string "
          "once placed; not counted)")
    misses = [p for p in placements if p.cls == COMMENT and p.id not in found]
    false_finds = [p for p in placements if p.cls == STRING and p.id in found]
    for title, listed in (("Comment tags missed", misses), ("String tags wrongly found", false_finds)):
        print(f"\n{title}: {len(listed)}")
        for p in listed:
            print(f"  {p.id}  {p.source}  (copy {p.copy}:{p.line})")
            print(f"      token:   {p.token}")
            print(f"      context: {p.context}")


if __name__ == "__main__":
    main()
