/*
 * Gives the generic language that stands for a family, and the name of any language. Through
 * ExtensionMap::set() and fingerprint() the two meet: an extension ".foo" set to Family::kHash is
 * stored as Language::kHash and appears in the fingerprint as ".foo=hash;".
 */
#include "tool/manifest/language.h"

namespace tool {

Language generic_language(Family family) {
  // There is no default case, so compilers that check switches over enums can warn when a new
  // family is not handled.
  switch (family) {
    case Family::kCLike:
      return Language::kCLike;
    case Family::kHash:
      return Language::kHash;
    case Family::kMarkdown:
      return Language::kMarkdown;
    case Family::kPython:
      return Language::kPython;
    case Family::kTla:
      return Language::kTla;
  }
  // Reached for a value that is none of the enumerators.
  return Language::kCLike;
}

// These names are part of ExtensionMap's fingerprint, so changing one changes the key of any table
// that holds the language. Two languages must not share a name, or tables that differ in them
// would look the same.
std::string_view language_name(Language language) {
  switch (language) {
    case Language::kCLike:
      return "c_like";
    case Language::kHash:
      return "hash";
    case Language::kMarkdown:
      return "markdown";
    case Language::kPython:
      return "python";
    case Language::kTla:
      return "tla";
    // Distinct from "c_like": when the manifest moves an extension from this language to the
    // generic lexer, its entry goes from "=c;" to "=c_like;" and the fingerprint changes.
    case Language::kC:
      return "c";
    case Language::kRust:
      return "rust";
    case Language::kGo:
      return "go";
    case Language::kJava:
      return "java";
    case Language::kKotlin:
      return "kotlin";
    case Language::kScala:
      return "scala";
    case Language::kGroovy:
      return "groovy";
    case Language::kCSharp:
      return "csharp";
    case Language::kSwift:
      return "swift";
    case Language::kJavaScript:
      return "javascript";
    case Language::kDart:
      return "dart";
    case Language::kZig:
      return "zig";
    case Language::kD:
      return "d";
    case Language::kFSharp:
      return "fsharp";
    case Language::kCss:
      return "css";
    case Language::kPhp:
      return "php";
    case Language::kShell:
      return "shell";
    case Language::kFish:
      return "fish";
    case Language::kPowerShell:
      return "powershell";
    case Language::kPerl:
      return "perl";
    case Language::kRuby:
      return "ruby";
    case Language::kYaml:
      return "yaml";
    case Language::kToml:
      return "toml";
    case Language::kR:
      return "r";
    case Language::kJulia:
      return "julia";
    case Language::kElixir:
      return "elixir";
    case Language::kNim:
      return "nim";
    case Language::kTcl:
      return "tcl";
    case Language::kCMake:
      return "cmake";
    case Language::kTerraform:
      return "terraform";
    case Language::kNix:
      return "nix";
    case Language::kMake:
      return "make";
    case Language::kDockerfile:
      return "dockerfile";
  }
  return "unknown";
}

}  // namespace tool
