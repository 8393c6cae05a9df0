#include <gtest/gtest.h>

#include "../src/calc.h"

namespace {

// A helper outside any test case: its tag is evidence that no test ran.
// [unit->REQ-CALC-ADD]
int twice(int a) { return add(a, a); }

}  // namespace

TEST(Calc, Adds) {
  // [unit->REQ-CALC-ADD]
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(twice(2), 4);
}

TEST(Calc, Subtracts) {
  // [unit->REQ-CALC-SUB]
  EXPECT_EQ(subtract(5, 3), 2);  // FLIP
}

TEST(Calc, Combines) {
  // [unit->REQ-CALC-MIX]
  EXPECT_EQ(subtract(add(1, 2), 3), 0);
}

TEST(Calc, HasNoTag) {
  EXPECT_EQ(add(0, 0), 0);
}
