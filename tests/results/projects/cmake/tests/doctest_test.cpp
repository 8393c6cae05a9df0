/*
 * Checks the shape formulas with doctest. The define has to precede the include, because it makes
 * this file supply the runner's main.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "../src/shapes.h"

// [unit->REQ-D-ABOVE]
TEST_CASE("square area") {
  CHECK(square_area(5) == 25);  // FLIP-ABOVE
}

TEST_SUITE("rectangles") {
  TEST_CASE("rectangle area") {
    // [unit->REQ-D-BODY]
    CHECK(rect_area(2, 3) == 6);  // FLIP-BODY
  }

  // [unit->REQ-D-BETWEEN]
  TEST_CASE("perimeter") {
    CHECK(perimeter(2, 3) == 10);  // FLIP-BETWEEN
  }
}
