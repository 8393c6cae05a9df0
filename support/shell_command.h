#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace support {

// `word` as one word of a POSIX shell: unchanged when it holds only characters the
// shell reads literally, else in single quotes, a quote inside it written '\''.
std::string shell_quoted(std::string_view word);

// The line that runs `program` with `arguments` in `directory` again when pasted
// into a POSIX shell: "cd '{directory}' && '{program}' {arguments}". The two paths
// are always quoted, as they come from the environment; the arguments when needed.
std::string shell_command(const std::filesystem::path& directory, std::string_view program,
                          std::span<const std::string> arguments);

}  // namespace support
