#include "tool/manifest/extensions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include <fmt/format.h>

namespace tool {

namespace {

struct BuiltinExtension {
  std::string_view extension;
  Language language;
};

// Languages people keep requirements in. Markup and data formats without comments
// (.json, .txt) are left out on purpose: a tag there is only text.
constexpr BuiltinExtension kBuiltinExtensions[] = {
    {".jsonc", Language::kCLike},
    {".md", Language::kMarkdown},
    {".markdown", Language::kMarkdown},
    {".mdx", Language::kMarkdown},
    {".py", Language::kPython},
    {".pyi", Language::kPython},
    {".pyw", Language::kPython},
    {".tla", Language::kTla},
    {".c", Language::kC},
    {".h", Language::kC},
    {".cc", Language::kC},
    {".cpp", Language::kC},
    {".cxx", Language::kC},
    {".c++", Language::kC},
    {".hh", Language::kC},
    {".hpp", Language::kC},
    {".hxx", Language::kC},
    {".ipp", Language::kC},
    {".inl", Language::kC},
    {".m", Language::kC},
    {".mm", Language::kC},
    {".cu", Language::kC},
    {".cuh", Language::kC},
    {".glsl", Language::kC},
    {".hlsl", Language::kC},
    {".sol", Language::kC},
    {".proto", Language::kC},
    {".rs", Language::kRust},
    {".go", Language::kGo},
    {".java", Language::kJava},
    {".kt", Language::kKotlin},
    {".kts", Language::kKotlin},
    {".scala", Language::kScala},
    {".sc", Language::kScala},
    {".groovy", Language::kGroovy},
    {".gradle", Language::kGroovy},
    {".cs", Language::kCSharp},
    // Vala reads like C#: its """...""" verbatim strings span lines as C#'s raw strings do.
    {".vala", Language::kCSharp},
    {".swift", Language::kSwift},
    {".js", Language::kJavaScript},
    {".jsx", Language::kJavaScript},
    {".mjs", Language::kJavaScript},
    {".cjs", Language::kJavaScript},
    {".ts", Language::kJavaScript},
    {".tsx", Language::kJavaScript},
    {".mts", Language::kJavaScript},
    {".cts", Language::kJavaScript},
    {".dart", Language::kDart},
    {".zig", Language::kZig},
    {".d", Language::kD},
    {".fs", Language::kFSharp},
    {".css", Language::kCss},
    {".scss", Language::kCss},
    {".less", Language::kCss},
    {".php", Language::kPhp},
    {".sh", Language::kShell},
    {".bash", Language::kShell},
    {".zsh", Language::kShell},
    {".ksh", Language::kShell},
    {".fish", Language::kFish},
    {".ps1", Language::kPowerShell},
    {".psm1", Language::kPowerShell},
    {".psd1", Language::kPowerShell},
    {".pl", Language::kPerl},
    {".pm", Language::kPerl},
    {".t", Language::kPerl},
    {".pod", Language::kPerl},
    {".rb", Language::kRuby},
    {".rake", Language::kRuby},
    {".gemspec", Language::kRuby},
    {".yaml", Language::kYaml},
    {".yml", Language::kYaml},
    {".toml", Language::kToml},
    {".r", Language::kR},
    {".jl", Language::kJulia},
    {".ex", Language::kElixir},
    {".exs", Language::kElixir},
    {".nim", Language::kNim},
    {".nims", Language::kNim},
    {".nimble", Language::kNim},
    {".tcl", Language::kTcl},
    {".cmake", Language::kCMake},
    {".tf", Language::kTerraform},
    {".nix", Language::kNix},
    {".mk", Language::kMake},
    {".mak", Language::kMake},
    {".dockerfile", Language::kDockerfile},
};

struct BuiltinFileName {
  // Lowercase.
  std::string_view name;
  Language language;
};

// Files known by their whole name, which carries no telling extension. A name says more
// than an extension, so it wins over [scan.extensions] too.
constexpr BuiltinFileName kBuiltinFileNames[] = {
    {"makefile", Language::kMake},         {"gnumakefile", Language::kMake},
    {"dockerfile", Language::kDockerfile}, {"containerfile", Language::kDockerfile},
    {"cmakelists.txt", Language::kCMake},
};

std::string lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

constexpr std::size_t kLongestBuiltinFileName = std::string_view("cmakelists.txt").size();

}  // namespace

ExtensionMap::ExtensionMap() {
  for (const auto& entry : kBuiltinExtensions) {
    languages_.emplace(std::string(entry.extension), entry.language);
  }
}

void ExtensionMap::set(std::string_view extension, Family family) {
  languages_[lowercase(extension)] = generic_language(family);
}

std::optional<Language> ExtensionMap::language_for(std::string_view file_name) const {
  if (file_name.size() <= kLongestBuiltinFileName) {
    const std::string name = lowercase(file_name);
    for (const auto& entry : kBuiltinFileNames) {
      if (name == entry.name) {
        return entry.language;
      }
    }
  }
  const auto dot = file_name.rfind('.');
  // A leading dot names a hidden file (".bashrc"), not an extension.
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  const auto found = languages_.find(lowercase(file_name.substr(dot)));
  if (found == languages_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::string ExtensionMap::fingerprint() const {
  std::map<std::string_view, Language> sorted;
  for (const auto& [extension, language] : languages_) {
    sorted.emplace(extension, language);
  }
  std::string text;
  for (const auto& [extension, language] : sorted) {
    text += fmt::format("{}={};", extension, language_name(language));
  }
  return text;
}

}  // namespace tool
