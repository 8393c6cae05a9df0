#pragma once

#include <string_view>
#include <vector>

#include "tool/lex/comment_spans.h"

// The lexers behind comment_spans. Each returns the spans where tags count, ascending and
// disjoint, for any bytes: an unclosed comment or literal ends where the language's own
// compiler would end it, never past the text.
namespace tool {

// The families' generic lexers.
std::vector<Span> c_like_spans(std::string_view text);
std::vector<Span> hash_spans(std::string_view text);

// One lexer per language; a file may hold a few close relatives.
std::vector<Span> markdown_spans(std::string_view text);
std::vector<Span> python_spans(std::string_view text);
std::vector<Span> tla_spans(std::string_view text);
std::vector<Span> c_spans(std::string_view text);
std::vector<Span> rust_spans(std::string_view text);
std::vector<Span> go_spans(std::string_view text);
std::vector<Span> java_spans(std::string_view text);
std::vector<Span> kotlin_spans(std::string_view text);
std::vector<Span> scala_spans(std::string_view text);
std::vector<Span> groovy_spans(std::string_view text);
std::vector<Span> csharp_spans(std::string_view text);
std::vector<Span> swift_spans(std::string_view text);
std::vector<Span> javascript_spans(std::string_view text);
std::vector<Span> dart_spans(std::string_view text);
std::vector<Span> zig_spans(std::string_view text);
std::vector<Span> d_spans(std::string_view text);
std::vector<Span> fsharp_spans(std::string_view text);
std::vector<Span> css_spans(std::string_view text);
std::vector<Span> php_spans(std::string_view text);
std::vector<Span> shell_spans(std::string_view text);
std::vector<Span> fish_spans(std::string_view text);
std::vector<Span> powershell_spans(std::string_view text);
std::vector<Span> perl_spans(std::string_view text);
std::vector<Span> ruby_spans(std::string_view text);
std::vector<Span> yaml_spans(std::string_view text);
std::vector<Span> toml_spans(std::string_view text);
std::vector<Span> r_spans(std::string_view text);
std::vector<Span> julia_spans(std::string_view text);
std::vector<Span> elixir_spans(std::string_view text);
std::vector<Span> nim_spans(std::string_view text);
std::vector<Span> tcl_spans(std::string_view text);
std::vector<Span> cmake_spans(std::string_view text);
std::vector<Span> terraform_spans(std::string_view text);
std::vector<Span> nix_spans(std::string_view text);
std::vector<Span> make_spans(std::string_view text);
std::vector<Span> dockerfile_spans(std::string_view text);

}  // namespace tool
