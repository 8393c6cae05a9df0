#include "tool/manifest/extensions.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tool {

namespace {

struct BuiltinExtension {
  std::string_view extension;
  Family family;
};

// Languages people keep requirements in. Markup and data formats without comments
// (.json, .txt) are left out on purpose: a tag there is only text.
constexpr BuiltinExtension kBuiltinExtensions[] = {
    // C family and other languages with "//" and "/* */".
    {".c", Family::kCLike},
    {".h", Family::kCLike},
    {".cc", Family::kCLike},
    {".cpp", Family::kCLike},
    {".cxx", Family::kCLike},
    {".c++", Family::kCLike},
    {".hh", Family::kCLike},
    {".hpp", Family::kCLike},
    {".hxx", Family::kCLike},
    {".ipp", Family::kCLike},
    {".inl", Family::kCLike},
    {".m", Family::kCLike},
    {".mm", Family::kCLike},
    {".cu", Family::kCLike},
    {".cuh", Family::kCLike},
    {".rs", Family::kCLike},
    {".go", Family::kCLike},
    {".java", Family::kCLike},
    {".kt", Family::kCLike},
    {".kts", Family::kCLike},
    {".scala", Family::kCLike},
    {".sc", Family::kCLike},
    {".groovy", Family::kCLike},
    {".gradle", Family::kCLike},
    {".swift", Family::kCLike},
    {".cs", Family::kCLike},
    {".fs", Family::kCLike},
    {".dart", Family::kCLike},
    {".js", Family::kCLike},
    {".jsx", Family::kCLike},
    {".mjs", Family::kCLike},
    {".cjs", Family::kCLike},
    {".ts", Family::kCLike},
    {".tsx", Family::kCLike},
    {".mts", Family::kCLike},
    {".cts", Family::kCLike},
    {".zig", Family::kCLike},
    {".d", Family::kCLike},
    {".sol", Family::kCLike},
    {".proto", Family::kCLike},
    {".php", Family::kCLike},
    {".css", Family::kCLike},
    {".scss", Family::kCLike},
    {".less", Family::kCLike},
    {".glsl", Family::kCLike},
    {".hlsl", Family::kCLike},
    {".vala", Family::kCLike},
    {".jsonc", Family::kCLike},
    // Shells, scripting languages and configuration with "#".
    {".sh", Family::kHash},
    {".bash", Family::kHash},
    {".zsh", Family::kHash},
    {".ksh", Family::kHash},
    {".fish", Family::kHash},
    {".ps1", Family::kHash},
    {".psm1", Family::kHash},
    {".psd1", Family::kHash},
    {".rb", Family::kHash},
    {".pl", Family::kHash},
    {".pm", Family::kHash},
    {".r", Family::kHash},
    {".jl", Family::kHash},
    {".ex", Family::kHash},
    {".exs", Family::kHash},
    {".nim", Family::kHash},
    {".tcl", Family::kHash},
    {".cmake", Family::kHash},
    {".yaml", Family::kHash},
    {".yml", Family::kHash},
    {".toml", Family::kHash},
    {".tf", Family::kHash},
    {".nix", Family::kHash},
    {".mk", Family::kHash},
    {".dockerfile", Family::kHash},
    // Python.
    {".py", Family::kPython},
    {".pyi", Family::kPython},
    {".pyw", Family::kPython},
    // TLA+.
    {".tla", Family::kTla},
    // Markdown.
    {".md", Family::kMarkdown},
    {".markdown", Family::kMarkdown},
    {".mdx", Family::kMarkdown},
};

std::string lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

ExtensionMap::ExtensionMap() {
  for (const auto& entry : kBuiltinExtensions) {
    families_.emplace(std::string(entry.extension), entry.family);
  }
}

void ExtensionMap::set(std::string_view extension, Family family) {
  families_[lowercase(extension)] = family;
}

std::optional<Family> ExtensionMap::family_for(std::string_view file_name) const {
  const auto dot = file_name.rfind('.');
  // A leading dot names a hidden file (".bashrc"), not an extension.
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  const auto found = families_.find(lowercase(file_name.substr(dot)));
  if (found == families_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace tool
