/*
 * Exercises Stack from the outside: a new one is empty, a push ends that, and pop returns the
 * value pushed last, also after a hundred pushes.
 */
#include <catch2/catch.hpp>

#include "../src/stack.h"

TEST_CASE("a new stack is empty") {
  // [unit->REQ-STACK-EMPTY]
  Stack stack;
  REQUIRE(stack.empty());
}

TEST_CASE("push puts a value on top") {
  // [unit->REQ-STACK-PUSH]
  Stack stack;
  stack.push(7);
  REQUIRE_FALSE(stack.empty());
}

TEST_CASE("pop returns the last value pushed") {
  // [unit->REQ-STACK-POP]
  // [unit->REQ-STACK-PUSH]
  Stack stack;
  stack.push(1);
  stack.push(2);
  REQUIRE(stack.pop() == 2);  // FLIP
}

TEST_CASE("a stack holds many values") {
  Stack stack;
  for (int i = 0; i < 100; ++i) {
    stack.push(i);
  }
  REQUIRE(stack.pop() == 99);
}
