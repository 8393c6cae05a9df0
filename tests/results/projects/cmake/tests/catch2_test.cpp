/*
 * Checks the three shape formulas with Catch2. The rectangle test case runs once per section, so
 * each run checks one orientation of the sides.
 */
#include <catch2/catch.hpp>

#include "../src/shapes.h"

// [unit->REQ-C-ABOVE]
TEST_CASE("a square's area is its side squared") {
  REQUIRE(square_area(4) == 16);  // FLIP-ABOVE
}

TEST_CASE("a rectangle's area is width times height") {
  // [unit->REQ-C-BODY]
  SECTION("wide") { REQUIRE(rect_area(5, 2) == 10); }
  SECTION("tall") { REQUIRE(rect_area(2, 5) == 10); }  // FLIP-BODY
}

// [unit->REQ-C-BETWEEN]
TEST_CASE("a perimeter counts each side twice", "[perimeter]") {
  REQUIRE(perimeter(1, 2) == 6);  // FLIP-BETWEEN
}
