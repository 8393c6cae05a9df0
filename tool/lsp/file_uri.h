#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tool::lsp {

// The path a "file:" URI names, percent-escapes decoded ("file:///src/a%20b.rs" gives
// "/src/a b.rs"), "file://localhost/" taken for "file:///", normalised lexically and without a
// final slash ("file:///proj/" gives "/proj", as a workspace folder is often sent); nothing for
// another scheme, a remote host or a bad escape.
std::optional<std::filesystem::path> path_of_uri(std::string_view uri);

// `path` normalised lexically, without a final slash unless it is the root: "/a/./b/" is "/a/b".
std::filesystem::path directory_path(const std::filesystem::path& path);

// The "file:" URI of an absolute path, every byte but the unreserved ones and '/' escaped.
std::string uri_of_path(const std::filesystem::path& path);

}  // namespace tool::lsp
