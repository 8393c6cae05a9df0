/*
 * Tables for TOML that separate a # starting a comment from one in a key or value string.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// A literal string has no escapes, so 'c:\' is closed. One-line strings left open end with their
// line.
TEST(Toml, HashOutsideAStringIsAComment) {
  check_rows(Language::kToml,
             {
                 {"# [impl->REQ-1]\na = 1 # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"a = 1#[impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"[table]#[impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"a = \"# [impl->REQ-1]\"\n", ""},
                 {"a = '# [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"\"key # [impl->REQ-1]\" = 1\n", ""},
                 {"a = \"x \\\" # [impl->REQ-1]\"\n", ""},
                 {"a = 'c:\\' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"a = \"never closed\n# [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"a = 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

TEST(Toml, MultiLineStringsAreText) {
  check_rows(Language::kToml,
             {
                 {"a = \"\"\"\n# [impl->REQ-1]\n\"\"\" # [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"a = '''\n# [impl->REQ-1]\n''' # [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"a = \"\"\"quoted \"\"\"\"\" # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"a = '''two more ''''' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"a = \"\"\"x \\\"\"\" # [impl->REQ-1]\n\"\"\"\n", ""},
                 {"a = '''never closed\n# [impl->REQ-1]\n", ""},
             });
}

}  // namespace
}  // namespace tool
