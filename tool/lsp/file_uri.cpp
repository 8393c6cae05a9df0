/*
 * Turns file URIs into normalised paths and back: path_of_uri decodes the URI and ends in
 * directory_path, so a folder sent with or without a final slash gives the same path.
 */
#include "tool/lsp/file_uri.h"

#include "tool/report/path_uri.h"

namespace tool::lsp {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) {
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  if (uri.starts_with("localhost/")) {
    uri.remove_prefix(9);
  }
  if (!uri.starts_with('/')) {
    return std::nullopt;
  }
  std::string path;
  for (std::size_t at = 0; at < uri.size(); ++at) {
    // Only a raw '?' or '#' ends the path; an escaped one such as "%23" is decoded below and stays
    // in the file name.
    if (uri[at] == '?' || uri[at] == '#') {
      break;
    }
    if (uri[at] != '%') {
      path += uri[at];
      continue;
    }
    // An escape cut short, such as "%4" at the end, counts as a bad digit and refuses the whole
    // URI.
    const int high = at + 2 < uri.size() ? hex_value(uri[at + 1]) : -1;
    const int low = at + 2 < uri.size() ? hex_value(uri[at + 2]) : -1;
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    path += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return directory_path(path);
}

std::filesystem::path directory_path(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  // "/proj/" has an empty file name, so its parent "/proj" is taken; "/" has no relative part and
  // stays.
  if (!normal.has_filename() && normal.has_relative_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

std::string uri_of_path(const std::filesystem::path& path) {
  return "file://" + path_uri(path.generic_string());
}

}  // namespace tool::lsp
