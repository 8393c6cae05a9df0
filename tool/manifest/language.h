#pragma once

#include <cstddef>
#include <string_view>

#include "tool/manifest/family.h"

namespace tool {

// The language a file is read as, which decides where tags count in it. Each extension of
// the built-in table names its language; an extension the manifest maps to a family is read
// by that family's generic lexer (kCLike or kHash; the Markdown, Python and TLA+ families
// are one language each).
enum class Language {
  kCLike,
  kHash,
  kMarkdown,
  kPython,
  kTla,
  kC,
  kRust,
  kGo,
  kJava,
  kKotlin,
  kScala,
  kGroovy,
  kCSharp,
  kSwift,
  kJavaScript,
  kDart,
  kZig,
  kD,
  kFSharp,
  kCss,
  kPhp,
  kShell,
  kPowerShell,
  kPerl,
  kRuby,
  kYaml,
  kToml,
  kR,
  kJulia,
  kElixir,
  kNim,
  kTcl,
  kCMake,
  kTerraform,
  kNix,
  kMake,
  kDockerfile,
  // Added last, so that the values before it keep their numbers.
  kFish,
};

// How many languages there are: the values count from 0 without gaps, kFish last.
inline constexpr std::size_t kLanguageCount = static_cast<std::size_t>(Language::kFish) + 1;

// The lexer a file mapped to `family` by the manifest gets.
Language generic_language(Family family);

// A short lowercase name ("rust", "c_like"), for tests and messages.
std::string_view language_name(Language language);

}  // namespace tool
