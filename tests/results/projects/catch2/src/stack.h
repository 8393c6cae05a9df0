/*
 * Keeps integers last in, first out in a vector whose back is the top of the stack.
 */
#pragma once

#include <vector>

class Stack {
 public:
  // [impl->REQ-STACK-PUSH]
  void push(int value) { values_.push_back(value); }

  // [impl->REQ-STACK-POP]
  int pop() {
    const int top = values_.back();
    values_.pop_back();
    return top;
  }

  bool empty() const { return values_.empty(); }

 private:
  std::vector<int> values_;
};
