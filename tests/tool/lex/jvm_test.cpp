#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {}  // namespace
}  // namespace tool
