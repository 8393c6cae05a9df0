#include <gtest/gtest.h>

#include "../src/shapes.h"

// Every test of the fixture runs its set-up: the fixture's tag is evidence of each of them.
class RectTest : public testing::Test {
 protected:
  // [unit->REQ-G-FIXTURE]
  int width_ = 3;  // FLIP-FIXTURE
  int height_ = 4;
};

// [unit->REQ-G-ABOVE]
TEST_F(RectTest, Area) {
  EXPECT_EQ(rect_area(width_, height_), 12);  // FLIP-ABOVE
}

TEST_F(RectTest, Perimeter) {
  // [unit->REQ-G-BODY]
  EXPECT_EQ(perimeter(width_, height_), 14);  // FLIP-BODY
}

// [unit->REQ-G-BETWEEN]

TEST(Square, Area) {
  EXPECT_EQ(square_area(3), 9);  // FLIP-BETWEEN
}

class Sides : public testing::TestWithParam<int> {};

// [unit->REQ-G-PARAM]
TEST_P(Sides, SquareIsRectangle) {
  EXPECT_EQ(square_area(GetParam()), rect_area(GetParam(), GetParam()));  // FLIP-PARAM
}

INSTANTIATE_TEST_SUITE_P(Small, Sides, testing::Values(1, 2, 3));

template <class T>
class Typed : public testing::Test {};

using Numbers = testing::Types<int, long>;
TYPED_TEST_SUITE(Typed, Numbers);

TYPED_TEST(Typed, ZeroSide) {
  // [unit->REQ-G-TYPED]
  EXPECT_EQ(square_area(static_cast<int>(TypeParam(0))), 0);  // FLIP-TYPED
}
