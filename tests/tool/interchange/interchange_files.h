#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tool_test {

// The folder of files other tools wrote (ReqIF exports, a needs.json) that CI keeps beside
// the clone; the tests that read them skip when it is absent.
std::filesystem::path interchange_dir();

// Whether interchange_dir() is there.
bool interchange_files_present();

// The bytes of `relative` under interchange_dir().
std::string read_interchange_file(std::string_view relative);

}  // namespace tool_test

// Skips the test, saying why, when the folder of other tools' files is absent.
#define SKIP_WITHOUT_INTERCHANGE_FILES()                                                        \
  if (!::tool_test::interchange_files_present()) {                                              \
    GTEST_SKIP() << "the files other tools wrote are not at " << ::tool_test::interchange_dir() \
                 << " (the shared interchange folder beside the clone)";                        \
  }
