#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/workspace.h"

namespace support::test {

// The scripted stand-in for the tool (tests/fakes/fake_quillmark.cpp).
inline const std::string kFakeQuillmark = FAKE_QUILLMARK_PATH;

// Puts `script` into `workspace`, where the fake looks for it, and runs the fake
// there with `arguments`.
inline ToolOutput run_fake(const std::filesystem::path& workspace, std::string_view script,
                           const std::vector<std::string>& arguments = {}) {
  write_file(workspace, "fake_quillmark.json", script);
  return run_program(kFakeQuillmark, arguments, workspace);
}

}  // namespace support::test
