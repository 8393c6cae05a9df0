#pragma once

#include <string>
#include <string_view>

// The golden files of the report forms, in tests/tool/report/golden/. UPDATE_GOLDEN=1 makes
// the tests write them anew from the tool's output instead of comparing; the diff of the
// files is then the change as users see it.
namespace tool_test {

// Compares `actual` with the golden file `name` byte for byte, or writes the file when
// UPDATE_GOLDEN=1 is set. A gtest failure names the file and how to write it.
void expect_golden(std::string_view name, const std::string& actual);

}  // namespace tool_test
