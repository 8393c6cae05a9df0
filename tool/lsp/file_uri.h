#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tool::lsp {

// The path a "file:" URI names, percent-escapes decoded ("file:///src/a%20b.rs" gives
// "/src/a b.rs"); nothing for another scheme, a remote host or a bad escape.
std::optional<std::filesystem::path> path_of_uri(std::string_view uri);

// The "file:" URI of an absolute path, every byte but the unreserved ones and '/' escaped.
std::string uri_of_path(const std::filesystem::path& path);

}  // namespace tool::lsp
