#pragma once

#include <string>
#include <string_view>

// Golden files: what a form of the tool's output must be, byte for byte. UPDATE_GOLDEN=1 makes
// the tests write them anew from the tool's output instead of comparing; the diff of the
// files is then the change as users see it.
namespace tool_test {

// Compares `actual` with the golden file `name` in `directory` byte for byte, or writes the
// file when UPDATE_GOLDEN=1 is set. A gtest failure names the file and how to write it.
void expect_golden(std::string_view directory, std::string_view name, const std::string& actual);

}  // namespace tool_test
