#pragma once

// Every language quillmark reads, one row each, sorted by name. A row gives:
//   - the enumerator of Language;
//   - the name, for messages and tests;
//   - the lexer, defined in lex_*.cpp: it returns where tags count in a text;
//   - the comment family the language belongs to;
//   - its extensions and the whole file names it is known by (lowercase, blank-separated).
// The languages named after a family ("c_like", "hash", "markdown", "python", "roff", "tla") are
// the generic lexers the manifest's [scan.extensions] maps extensions to.
//
// Adding a language is its lexer, one row here, its test table and its README row. The rows
// are a macro because the enum, the lexers' declarations and the table are all made from
// them, and C++ has no other way to make an enum from a table.
//
// clang-format off
#define QUILLMARK_LANGUAGES(ROW)                                                                   \
  ROW(kC,          "c",          c_spans,          kCLike,    ".c .h .cc .cpp .cxx .c++ .hh .hpp .hxx .ipp .inl .m .mm .cu .cuh .glsl .hlsl .sol .proto", "") \
  ROW(kCLike,      "c_like",     c_like_spans,     kCLike,    ".jsonc", "")                        \
  ROW(kCMake,      "cmake",      cmake_spans,      kHash,     ".cmake", "cmakelists.txt")          \
  ROW(kCSharp,     "csharp",     csharp_spans,     kCLike,    ".cs .vala", "")                     \
  ROW(kCss,        "css",        css_spans,        kCLike,    ".css .scss .less", "")              \
  ROW(kD,          "d",          d_spans,          kCLike,    ".d", "")                            \
  ROW(kDart,       "dart",       dart_spans,       kCLike,    ".dart", "")                         \
  ROW(kDockerfile, "dockerfile", dockerfile_spans, kHash,     ".dockerfile", "dockerfile containerfile") \
  ROW(kElixir,     "elixir",     elixir_spans,     kHash,     ".ex .exs", "")                      \
  ROW(kFish,       "fish",       fish_spans,       kHash,     ".fish", "")                         \
  ROW(kFSharp,     "fsharp",     fsharp_spans,     kCLike,    ".fs", "")                           \
  ROW(kGo,         "go",         go_spans,         kCLike,    ".go", "")                           \
  ROW(kGroovy,     "groovy",     groovy_spans,     kCLike,    ".groovy .gradle", "")               \
  ROW(kHash,       "hash",       hash_spans,       kHash,     "", "")                              \
  ROW(kJava,       "java",       java_spans,       kCLike,    ".java", "")                         \
  ROW(kJavaScript, "javascript", javascript_spans, kCLike,    ".js .jsx .mjs .cjs .ts .tsx .mts .cts", "") \
  ROW(kJulia,      "julia",      julia_spans,      kHash,     ".jl", "")                           \
  ROW(kKotlin,     "kotlin",     kotlin_spans,     kCLike,    ".kt .kts", "")                      \
  ROW(kMake,       "make",       make_spans,       kHash,     ".mk .mak", "makefile gnumakefile")  \
  ROW(kMarkdown,   "markdown",   markdown_spans,   kMarkdown, ".md .markdown .mdx", "")            \
  ROW(kNim,        "nim",        nim_spans,        kHash,     ".nim .nims .nimble", "")            \
  ROW(kNix,        "nix",        nix_spans,        kHash,     ".nix", "")                          \
  ROW(kPerl,       "perl",       perl_spans,       kHash,     ".pl .pm .t .pod", "")               \
  ROW(kPhp,        "php",        php_spans,        kCLike,    ".php", "")                          \
  ROW(kPowerShell, "powershell", powershell_spans, kHash,     ".ps1 .psm1 .psd1", "")              \
  ROW(kPython,     "python",     python_spans,     kPython,   ".py .pyi .pyw", "")                 \
  ROW(kR,          "r",          r_spans,          kHash,     ".r", "")                            \
  ROW(kRoff,       "roff",       roff_spans,       kRoff,     ".1 .2 .3 .4 .5 .6 .7 .8 .9 .1p .3p .3pm .3perl .3t .3type .3const .3head .3readline .2type .5edit .7edit .1ssl .3ssl .5ssl .7ssl .man .roff .ms .me .tmac", "") \
  ROW(kRuby,       "ruby",       ruby_spans,       kHash,     ".rb .rake .gemspec", "")            \
  ROW(kRust,       "rust",       rust_spans,       kCLike,    ".rs", "")                           \
  ROW(kScala,      "scala",      scala_spans,      kCLike,    ".scala .sc", "")                    \
  ROW(kShell,      "shell",      shell_spans,      kHash,     ".sh .bash .zsh .ksh", "")           \
  ROW(kSwift,      "swift",      swift_spans,      kCLike,    ".swift", "")                        \
  ROW(kTcl,        "tcl",        tcl_spans,        kHash,     ".tcl", "")                          \
  ROW(kTerraform,  "terraform",  terraform_spans,  kHash,     ".tf", "")                           \
  ROW(kTla,        "tla",        tla_spans,        kTla,      ".tla", "")                          \
  ROW(kToml,       "toml",       toml_spans,       kHash,     ".toml", "")                         \
  ROW(kYaml,       "yaml",       yaml_spans,       kHash,     ".yaml .yml", "")                    \
  ROW(kZig,        "zig",        zig_spans,        kCLike,    ".zig", "")
// clang-format on
